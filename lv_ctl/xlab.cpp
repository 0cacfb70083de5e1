// State-coloured labels.
//
// Threads: main-loop thread only.
#include "lv_ctl/xlab.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xtxt.h"
#include "uilt/log.h"

// Shows one text in one colour per state. m_p_db_id tells where the text came from: while it is
// set, update_language() follows the entry, and set_txt() clears it to keep a caller's text. Text
// from either source goes through put_text(), which keeps m_txt and the toolkit label equal.
// load() adds a style for font, alignment and up colour, and set_state() lays the state's colour
// over it.
QV_REGISTER_WIDGET(xlab);

xlab::xlab(xobj* parent) : xobj(parent)
{
    m_type = "xlab";
    xtxt::lang_id();
    bind(lv_label_create(lv_parent_of(parent)));
    if (p_lv_self)
        lv_label_set_long_mode(p_lv_self, LV_LABEL_LONG_WRAP);
}

xlab::~xlab()
{
    exit();
}

xlab* xlab::CreateSlef(xobj* parent)
{
    return new xlab(parent);
}

bool xlab::load(xml_node node, void*)
{
    obj_init(node);
    Rect area = m_rect;
    if (!xattr_given(node, "rect") && p_parent)
        area = p_parent->rect();
    txt_source src;
    int db_id = xattr_int(node, "db_id");
    if (db_id > 0) {
        const TXT_INF* rec = nullptr;
        if (!txt_strict_entry(db_id, &m_p_db_id, &rec))
            return false;
        src = txt_source_of(*rec);
    } else {
        src = txt_source_of(node, "63");
    }
    std::string align_text = xattr(node, "align");
    lv_text_align_t align = align_text == "left"    ? LV_TEXT_ALIGN_LEFT
                            : align_text == "right" ? LV_TEXT_ALIGN_RIGHT
                                                    : LV_TEXT_ALIGN_CENTER;
    const char* colour_attr[3] = {"up_txt_color", "down_txt_color", "dis_txt_color"};
    for (int i = 0; i < 3; i++) {
        if (xattr_given(node, colour_attr[i])) {
            m_txt_color[i] = to_color(xattr(node, colour_attr[i]));
            m_b_txt_color[i] = true;
        }
    }
    m_txt = src.txt;
    // Needs the colour loop above to have run: the style carries the up colour, 0 when the layout
    // gave none. The other two colours reach the label only through set_state().
    txt_style_inf key(src.key, align, m_txt_color[0], src.font);
    m_p_style_inf = xtxt::create_style(&key);
    if (p_lv_self)
        lv_obj_add_style(p_lv_self, &m_p_style_inf->style, LV_PART_MAIN);
    // With a height of 60 and a line height of 24 the offset is 18, and the area moves down by 17.
    // A line taller than the area gives a negative offset and moves it up.
    int32_t offset = (area.h() - lv_font_get_line_height(m_p_style_inf->lv_font())) / 2;
    area.translate(0, offset - 1);
    set_rect(area);
    put_text(m_txt);
    set_state(QV_STATE_DEFAULT);
    return true;
}

void xlab::set_state(_QV_STATE s)
{
    m_state = s;
    // The range test comes first because it guards the index. A state without a colour of its own
    // keeps the one last applied, so a disabled label may still show its down colour.
    if (s <= QV_STATE_DISABLE && m_b_txt_color[s])
        set_style_text_color(lv_color_hex(m_txt_color[s]));
}

void xlab::update_language(uint8_t lang)
{
    if (!m_p_db_id || !m_p_style_inf || lang >= m_p_db_id->langs())
        return;
    m_p_style_inf = txt_follow_record(p_lv_self, m_p_style_inf, m_p_db_id->at(lang));
    put_text(m_p_db_id->at(lang)->txt);
}

void xlab::set_txt(const std::string& t)
{
    m_p_db_id = nullptr;
    put_text(t);
}

void xlab::put_text(const std::string& t)
{
    // load() passes m_txt itself, a self-assignment that std::string allows.
    m_txt = t;
    if (p_lv_self)
        lv_label_set_text(p_lv_self, m_txt.c_str());
}

bool xlab::set_db_id(int id)
{
    DB_ID* e = qv_find_db_id(id);
    const TXT_INF* rec = e ? txt_record_or_first(e, nullptr) : nullptr;
    // Checked before any member changes, so a missing id leaves the shown text, its entry and its
    // style as they were.
    if (!rec) {
        log::d("xlab::set_db_id db_id=%d,fail ", id);
        return false;
    }
    m_p_db_id = e;
    // A record without a font changes only the text and keeps the current style.
    if (rec->p_lv_ft_inf)
        m_p_style_inf = txt_follow_record(p_lv_self, m_p_style_inf, rec);
    put_text(rec->txt);
    return true;
}

void xlab::set_style_text_color(lv_color_t c)
{
    // A local style outranks an added one, so this overrides the text colour of m_p_style_inf
    // without changing that style.
    if (p_lv_self)
        lv_obj_set_style_text_color(p_lv_self, c, 0);
}

void xlab::set_style_text_font(const lv_font_t* f)
{
    if (p_lv_self)
        lv_obj_set_style_text_font(p_lv_self, f, 0);
}
