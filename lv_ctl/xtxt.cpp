// General texts.
//
// Threads: main-loop thread only.
#include "lv_ctl/xtxt.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"
#include "uilt/log.h"

// Shows a text in a label inside a container, with font, alignment and colour taken from a shared
// style. At load the text comes from a database entry or from the element itself, and apply_source
// builds the label from either. Later texts take one of two ways: set_txt and set_txt_static drop
// the entry, while set_db_id, set_db_pattern and set_p_db_id keep it, so that update_language can
// fetch the text again. m_txt holds the current text and is compared first, to spare the toolkit
// needless work.
QV_REGISTER_WIDGET(xtxt);

namespace
{

const long k_default_size = 22;
const lv_coord_t k_wrap_w = 800;  // get_str_wh(s): the screen's width

}  // namespace

xtxt::xtxt(xobj* parent) : xobj(parent)
{
    m_type = "xtxt";
    // Called for its effect: s_lang_id is read on first use, so it is set before load picks a
    // record.
    lang_id();
    bind(lv_obj_create(lv_parent_of(parent)));
}

xtxt::~xtxt()
{
    exit();
}

xtxt* xtxt::CreateSlef(xobj* parent)
{
    return new xtxt(parent);
}

bool xtxt::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    txt_source src;
    // This key lasts only when db_id is 1 or more but yields no record. Below 1 the element's font
    // attributes replace it, and a record replaces the whole source.
    src.key = qv_font_key(k_default_size, 0, 0);
    const TXT_INF* rec = nullptr;
    int db_id = xattr_int(node, "db_id");
    if (db_id < 1) {
        src.key = txt_font_key_of(node, "0");
    } else if (DB_ID* e = qv_find_db_id(db_id)) {
        m_p_db_id = e;
        rec = txt_record_or_first(e, "Warning: s_lang_id=%d invalid/over size. Fallback to 0.");
        if (!rec) {
            m_p_db_id = nullptr;
            log::d("Error: DB entry %d is empty!", db_id);
        }
    } else {
        log::d("db_id=%d,error", db_id);
    }
    if (rec) {
        src = txt_source_of(*rec);
    } else {
        src.font = create_lv_font(&src.key);
        src.txt = xattr(node, "txt");
    }
    apply_source(src, txt_align_of(xattr(node, "align", "center")),
                 to_color(xattr(node, "up_txt_color", "000000")));
    return true;
}

void xtxt::apply_source(const txt_source& src, lv_text_align_t align, uint32_t colour)
{
    // Kept even without a toolkit object, so that txt() still answers.
    m_txt = src.txt;
    if (!p_lv_self)
        return;
    m_p_lv_lable = lv_label_create(p_lv_self);
    txt_style_inf key(src.key, align, colour, src.font);
    // The style belongs to the cache and may serve other texts too, so it must not be changed or
    // freed through this pointer.
    m_p_style_inf = create_style(&key);
    lv_label_set_long_mode(m_p_lv_lable, LV_LABEL_LONG_WRAP);
    lv_obj_add_style(m_p_lv_lable, &m_p_style_inf->style, LV_PART_MAIN);
    lv_obj_set_size(m_p_lv_lable, (lv_coord_t)w(), (lv_coord_t)h());
    lv_obj_clear_flag(m_p_lv_lable, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_CLICKABLE);
    // Centres the first line, not the whole block: height 40 and line height 24 give an offset of
    // 8. A font taller than the widget gives a negative one, such as (20 - 26) / 2 = -3, and the
    // label starts above the container.
    int32_t offset = (h() - lv_font_get_line_height(m_p_style_inf->lv_font())) / 2;
    lv_obj_set_pos(m_p_lv_lable, 0, (lv_coord_t)offset);
    lv_label_set_text(m_p_lv_lable, m_txt.c_str());
}

void xtxt::exit()
{
    m_txt.clear();
    m_p_db_id = nullptr;
    m_b_pattern = false;
    m_fill.clear();
    // Only the pointer is dropped; the cache owns the style.
    m_p_style_inf = nullptr;
    // The label is deleted while its container still exists, and the pointer is then cleared, so a
    // second exit from the destructor finds nothing to delete.
    if (m_p_lv_lable && p_lv_self)
        lv_obj_del(m_p_lv_lable);
    m_p_lv_lable = nullptr;
    xobj::exit();
}

void xtxt::update_language(uint8_t lang)
{
    if (!m_p_db_id || !m_p_style_inf || lang >= m_p_db_id->langs())
        return;
    const TXT_INF* rec = m_p_db_id->at(lang);
    // The style is followed separately from the text, because put_text returns early when both
    // languages share the same wording.
    m_p_style_inf = txt_follow_record(m_p_lv_lable, m_p_style_inf, rec);
    show_entry_text(rec->txt);
}

void xtxt::update_language_ex(uint8_t, std::string text)
{
    // a label showing m_txt in place takes its own copy first
    if (m_b_static && m_p_lv_lable)
        lv_label_set_text(m_p_lv_lable, m_txt.c_str());
    m_b_static = false;
    m_txt = text;
}

void xtxt::set_txt(const std::string& t)
{
    m_p_db_id = nullptr;
    m_b_pattern = false;
    put_text(t);
}

void xtxt::show_entry_text(const std::string& t)
{
    if (!m_b_pattern)
        return put_text(t);
    std::string s = t;
    // Only the first "%s" is replaced, and the fill goes in literally: "Temp %s" with "25" gives
    // "Temp 25". A text without "%s" is shown as it is.
    const size_t at = s.find("%s");
    if (at != std::string::npos)
        s.replace(at, 2, m_fill);
    put_text(s);
}

void xtxt::put_text(const std::string& t)
{
    if (t == m_txt)
        return;
    // After a static text the label still points at the old buffer of m_txt, which this assignment
    // may free; lv_label_set_text below gives it a copy before the next drawing.
    m_txt = t;
    m_b_static = false;
    if (m_p_lv_lable)
        lv_label_set_text(m_p_lv_lable, m_txt.c_str());
}

void xtxt::set_txt_static(const std::string& t)
{
    m_p_db_id = nullptr;
    m_b_pattern = false;
    if (t == m_txt)
        return;
    m_txt = t;
    if (m_p_lv_lable) {
        // From here on the label reads the buffer of m_txt itself. Code that changes m_txt must
        // then hand the label its text anew, as put_text does, or first give it a copy, as
        // update_language_ex does.
        lv_label_set_text_static(m_p_lv_lable, m_txt.c_str());
        m_b_static = true;
    }
}

bool xtxt::set_db_id(int id)
{
    DB_ID* e = qv_find_db_id(id);
    if (!e) {
        log::d("xtxt::set_db_id db_id=%d,fail ", id);
        return false;
    }
    return set_p_db_id(e);
}

bool xtxt::set_db_pattern(int id, const std::string& fill)
{
    DB_ID* e = qv_find_db_id(id);
    if (!e) {
        log::d("xtxt::set_db_id db_id=%d,fail ", id);
        return false;
    }
    // Stored before take_entry, which already fills the text with it. A missing id has returned by
    // now and leaves the old fill and text alone.
    m_fill = fill;
    return take_entry(e, true);
}

bool xtxt::set_p_db_id(DB_ID* e)
{
    return take_entry(e, false);
}

bool xtxt::take_entry(DB_ID* e, bool pattern)
{
    if (!e)
        return false;
    m_p_db_id = e;
    m_b_pattern = pattern;
    const TXT_INF* rec = txt_record_or_first(e, "set_p_db_id: lang_id=%d invalid, fallback to 0");
    if (!rec)
        return false;
    // A record without a font keeps the present style and brings only its text.
    if (rec->p_lv_ft_inf)
        m_p_style_inf = txt_follow_record(m_p_lv_lable, m_p_style_inf, rec);
    show_entry_text(rec->txt);
    return true;
}

void xtxt::set_txt_color(lv_color_t c)
{
    if (m_b_txt_color && c.full == m_txt_color.full)
        return;
    set_style_text_color(c);
    m_txt_color = c;
    m_b_txt_color = true;
}

void xtxt::set_w(int32_t w)
{
    // The label has a fixed width of its own and does not follow the container, so both are set.
    xobj::set_w(w);
    if (m_p_lv_lable)
        lv_obj_set_width(m_p_lv_lable, (lv_coord_t)w);
}

lv_point_t xtxt::get_str_wh()
{
    // Stays 0 by 0 while there is no style, that is before load has built the label and after
    // exit.
    lv_point_t size = {0, 0};
    if (m_p_style_inf)
        lv_txt_get_size(&size, m_txt.c_str(), m_p_style_inf->lv_font(), 0, 0, (lv_coord_t)w(),
                        LV_TEXT_FLAG_NONE);
    return size;
}

lv_point_t xtxt::get_str_wh(const char* s)
{
    lv_point_t size = {0, 0};
    if (m_p_style_inf && s)
        lv_txt_get_size(&size, s, m_p_style_inf->lv_font(), 0, 0, k_wrap_w, LV_TEXT_FLAG_NONE);
    return size;
}

int xtxt::get_str_w()
{
    return get_str_wh().x;
}

int xtxt::get_str_h()
{
    return get_str_wh().y;
}

void xtxt::set_style_text_color(lv_color_t c)
{
    // A local style on the label takes precedence over the shared one and leaves other texts using
    // that style untouched.
    if (m_p_lv_lable)
        lv_obj_set_style_text_color(m_p_lv_lable, c, 0);
}

void xtxt::set_style_text_font(const lv_font_t* f)
{
    if (m_p_lv_lable)
        lv_obj_set_style_text_font(m_p_lv_lable, f, 0);
}

void xtxt::set_style_text_align(lv_text_align_t a)
{
    if (m_p_lv_lable)
        lv_obj_set_style_text_align(m_p_lv_lable, a, 0);
}
