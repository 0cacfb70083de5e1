// The device identity window: the seven fields, the window's own keyboard,
// confirm (the device code) and save (both records, checked).
//
// Threads: main-loop thread only.
#include "qv_win/win_factory.h"

#include <cstdio>
#include <cstdlib>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xsub.h"
#include "machine/qv_beep.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_kb_base.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

// Collects the device's identity from an on-screen keyboard and stores it as two records. Choosing
// a field makes it the target of the keys, which build up one shared text buffer that is copied to
// that field after each key. Confirm checks the field texts, fills both in-memory records and
// shows the resulting code; save writes those records, not the screen. The shown code is the gate
// between the two: choosing a field blanks it, so save does nothing until the next successful
// confirm.
QV_REGISTER_WIN(win_factory);

namespace
{

const int k_year_first = 2000;  // the year index counts from here
const unsigned k_base36 = 36;

// The largest value of a number field; its text becomes this beyond it.
struct number_rule {
    e_val_type field;
    long max;
    // Must be the decimal text of max, so that the replaced text passes the same limit when the
    // next key is added.
    const char* max_text;
};
// clang-format off
const number_rule k_number_rules[] = {
    {e_year,  9999, "9999"},
    {e_month, 12,   "12"},
    {e_day,   31,   "31"},
    {e_id,    255,  "255"},
};
// clang-format on

template <class T>
T* bind(xobj* root, const char* name)
{
    // A widget of another type fails the cast and counts as missing, just like an unknown name or
    // a null root. The pointer then stays null, which text_of and set_text accept.
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("win_factory: no widget %s", name);
    return w;
}

bool type_field(e_val_type v)
{
    return v == e_fac || v == e_mac || v == e_sm;
}

// Needs v below 36: 9 gives '9', 10 gives 'A', 35 gives 'Z'. The caller wraps the year index, and
// the typing limits keep month and day within 12 and 31.
char base36(unsigned v)
{
    return v < 10 ? static_cast<char>('0' + v) : static_cast<char>('A' + v - 10);
}

std::string text_of(const qvbtn2* b)
{
    // A missing widget reads as empty, so confirm refuses the entry and save returns without
    // writing.
    return b ? b->txt() : std::string();
}

void set_text(qvbtn2* b, const std::string& t)
{
    if (b)
        b->set_txt(t);
}

}  // namespace

// ---- initialisation and showing ---------------------------------------------------------

void win_factory::OnInit()
{
    btn_factory = bind<qvbtn2>(p_xwin, "btn_factory");
    btn_mac = bind<qvbtn2>(p_xwin, "btn_mac");
    btn_small = bind<qvbtn2>(p_xwin, "btn_small");
    btn_year = bind<qvbtn2>(p_xwin, "btn_year");
    btn_month = bind<qvbtn2>(p_xwin, "btn_month");
    btn_day = bind<qvbtn2>(p_xwin, "btn_day");
    btn_num = bind<qvbtn2>(p_xwin, "btn_num");
    btn_save = bind<qvbtn2>(p_xwin, "btn_save");
    sub_kb = bind<xsub>(p_xwin, "sub_kb");
    cont_kb = bind<xcont>(p_xwin, "cont_kb");
    cont_abc = bind<xcont>(p_xwin, "cont_abc");
    cont_num = bind<xcont>(p_xwin, "cont_num");
    btn_yes = bind<qvbtn2>(p_xwin, "btn_yes");
    txt_utf8 = bind<qvbtn2>(p_xwin, "txt_utf8");
    // The keys are looked up inside their own page, so a missing page leaves all of its keys null.
    btn_abc_case = bind<qvbtn2>(cont_abc, "btn_abc_case");
    btn_abc_num = bind<qvbtn2>(cont_abc, "btn_abc_num");
    btn_abc_space = bind<qvbtn2>(cont_abc, "btn_abc_space");
    btn_abc_delete = bind<qvbtn2>(cont_abc, "btn_abc_delete");
    for (int i = 0; i < 26; i++)
        btn_26_[i] = bind<qvbtn2>(cont_abc, ("btn_26_" + std::to_string(i)).c_str());
    btn_num_abc = bind<qvbtn2>(cont_num, "btn_num_abc");
    btn_123_space = bind<qvbtn2>(cont_num, "btn_123_space");
    btn_123_delete = bind<qvbtn2>(cont_num, "btn_123_delete");
    for (int i = 0; i < 10; i++)
        btn_123_[i] = bind<qvbtn2>(cont_num, ("btn_123_" + std::to_string(i)).c_str());
    kb_case_key_look(btn_abc_case);
}

void win_factory::OnShow()
{
    m_qv_factory = _qv_factory();
    read_qv_factory(&m_qv_factory);
    m_id = ID();
    // Without a stored production record the four number fields start blank.
    if (!read_qv_factory_id(&m_id))
        for (qvbtn2* b : {btn_year, btn_month, btn_day, btn_num})
            set_text(b, "");
    // No field is the target yet: keys typed now reach the buffer but no widget, and choosing a
    // field discards them.
    m_val_type = e_null;
    m_type = e_big;
    kb_set_state(btn_abc_case, QV_STATE_PRESSED);
    for (qvbtn2* b : {btn_num_abc, btn_123_space, txt_utf8})
        kb_set_state(b, QV_STATE_DISABLE);
    show_ui(e_big);
}

// Switches the visible page only; callers keep m_type in step themselves. Both letter cases share
// the same 26 keys, which are relabelled here, so a key's text is always the character it types.
void win_factory::show_ui(e_ui_type type)
{
    if (type == e_num) {
        kb_show(cont_abc, false);
        kb_show(cont_num, true);
        return;
    }
    kb_label_letters(std::vector<qvbtn2*>(btn_26_, btn_26_ + 26), type == e_big ? 'A' : 'a');
    kb_show(cont_abc, true);
    kb_show(cont_num, false);
    kb_set_state(btn_abc_case, type == e_big ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

// ---- keys ---------------------------------------------------------------------------------

qvbtn2* win_factory::field(e_val_type v) const
{
    switch (v) {
    case e_fac: return btn_factory;
    case e_mac: return btn_mac;
    case e_sm: return btn_small;
    case e_year: return btn_year;
    case e_month: return btn_month;
    case e_day: return btn_day;
    case e_id: return btn_num;
    default: return nullptr;
    }
}

void win_factory::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    log::d("win_factory::OnClicked() -> name=" + p_xbtn->name());
    // Relies on e_fac to e_id being consecutive values. A field or key that was not bound is null
    // and can't match, since the clicked object is known not to be null here.
    for (int v = e_fac; v <= e_id; v++)
        if (p_xbtn == field(static_cast<e_val_type>(v)))
            return select_field(static_cast<e_val_type>(v));
    if (p_xbtn == btn_abc_case) {
        m_type = m_type == e_small ? e_big : e_small;
        show_ui(m_type);
    } else if (p_xbtn == btn_abc_num || p_xbtn == btn_num_abc) {
        // Coming back from the digits always lands on lower case, whichever case was shown before.
        m_type = m_type == e_num ? e_small : e_num;
        show_ui(m_type);
    } else if (p_xbtn == btn_abc_delete || p_xbtn == btn_123_delete) {
        delete_key();
    } else if (p_xbtn == btn_yes) {
        confirm();
    } else if (p_xbtn == btn_save) {
        save();
    } else {
        for (qvbtn2* k : btn_26_)
            if (p_xbtn == k)
                return type_key(k->txt());
        for (qvbtn2* k : btn_123_)
            if (p_xbtn == k)
                return type_key(k->txt());
    }
    // the space keys do nothing
}

// A new field starts empty and discards an earlier confirmation.
void win_factory::select_field(e_val_type v)
{
    m_type = type_field(v) ? e_big : e_num;
    show_ui(m_type);
    // The buffer is shared by all fields, so without this the previous field's text would run on
    // into the new one.
    s_utf8.clear();
    set_text(field(v), "");
    set_text(txt_utf8, "");
    m_val_type = v;
    for (int o = e_fac; o <= e_id; o++)
        if (o != v)
            kb_set_state(field(static_cast<e_val_type>(o)), QV_STATE_DEFAULT);
    if (type_field(v)) {
        kb_set_state(btn_num_abc, QV_STATE_DEFAULT);
        kb_set_state(btn_abc_case, QV_STATE_PRESSED);
    } else {
        // A number field stays on the digit page, so the key back to the letters is disabled.
        kb_set_state(btn_num_abc, QV_STATE_DISABLE);
    }
}

void win_factory::type_key(const std::string& label)
{
    // A type field holds two characters and ignores further keys; number fields are bounded by
    // value instead.
    if (type_field(m_val_type) && s_utf8.size() >= 2)
        return;
    s_utf8 += label;
    // The limit applies after each key: in the month field, "1" then "3" makes 13, which becomes
    // "12". Leading zeros don't raise the value, so the text can grow longer than the limit's own
    // digits.
    for (const number_rule& r : k_number_rules)
        if (r.field == m_val_type && strtol(s_utf8.c_str(), nullptr, 10) > r.max)
            s_utf8 = r.max_text;
    set_text(field(m_val_type), s_utf8);
}

void win_factory::delete_key()
{
    if (!s_utf8.empty())
        s_utf8.pop_back();
    set_text(field(m_val_type), s_utf8);
}

// ---- confirm and save ---------------------------------------------------------------------

void win_factory::confirm()
{
    const std::string fac = text_of(btn_factory), mac = text_of(btn_mac), sm = text_of(btn_small);
    const std::string year = text_of(btn_year), month = text_of(btn_month), day = text_of(btn_day),
                      num = text_of(btn_num);
    // The exact sizes also make the indexed reads of fac, mac and sm below valid. A refusal here
    // or at the date check leaves the records and all fields as they were.
    if (fac.size() != 2 || mac.size() != 2 || sm.size() != 2 || year.size() != 4 || month.empty() ||
        day.empty() || num.empty()) {
        app->show_pop(e_string, FACTORY_LENGTH_TEXT);
        return;
    }
    const long y = strtol(year.c_str(), nullptr, 10), m = strtol(month.c_str(), nullptr, 10),
               d = strtol(day.c_str(), nullptr, 10), n = strtol(num.c_str(), nullptr, 10);
    // a record with a month but no day, or a day but no month, is no date
    // (both 0 is the record's own "no date", which the save refuses); the
    // year index counts from 2000
    if (y < k_year_first || (m == 0) != (d == 0)) {
        app->show_pop(e_err, TEXT_FACTORY_DATE);
        return;
    }
    m_val_type = e_null;
    for (qvbtn2* b : {btn_year, btn_month, btn_day, btn_num})
        kb_set_state(b, QV_STATE_DEFAULT);
    kb_set_state(txt_utf8, QV_STATE_DISABLE);
    log::d("win_factory: " + year + month + day + num);
    // The date check guarantees y is at least 2000, so the cast can't wrap. The index repeats
    // every 36 years: 2024 gives 24, while 2036 gives 0 again, like 2000.
    const unsigned year_index = static_cast<unsigned>(y - k_year_first) % k_base36;
    m_qv_factory = {{fac[0], fac[1]}, {mac[0], mac[1]}, {sm[0], sm[1]}};
    // Nine single characters and a number padded to three digits: AB, CD, EF with 2024, 3, 15 and
    // 7 becomes "ABCDEFO3F007". The number is at most 255, so the code is always 12 characters.
    char code[32];
    snprintf(code, sizeof(code), "%c%c%c%c%c%c%c%c%c%03ld", fac[0], fac[1], mac[0], mac[1], sm[0], sm[1],
             base36(year_index), base36(static_cast<unsigned>(m)), base36(static_cast<unsigned>(d)), n);
    set_text(txt_utf8, code);
    uint32_t year_f, month_f, day_f, number_f;
    // Packs the date and number and unpacks them again, so the record holds the values as they
    // come back from the packed form. The year goes in as the wrapped index, not the calendar
    // year.
    id_to_str(
        str_to_id(year_index, static_cast<uint32_t>(m), static_cast<uint32_t>(d), static_cast<uint32_t>(n)),
        &year_f, &month_f, &day_f, &number_f);
    m_id = ID();
    m_id.year = static_cast<uint16_t>(year_f);
    m_id.month = static_cast<uint16_t>(month_f);
    m_id.day = static_cast<uint16_t>(day_f);
    m_id.number = static_cast<uint8_t>(number_f);
    s_utf8.clear();
    // Only the inputs are emptied; the code stays visible and lets save proceed. Pressing confirm
    // again now fails the length check.
    for (int v = e_fac; v <= e_id; v++)
        set_text(field(static_cast<e_val_type>(v)), "");
}

// Both records written and checked, the type record first: a record that
// could not be written keeps the window, so that the operator sees it, and
// without the production record the window comes again at the next start.
void win_factory::save()
{
    if (text_of(txt_utf8).empty())
        return;
    if (!write_qv_factory(&m_qv_factory)) {
        log::d("win_factory: the type record was not written");
        app->show_pop(e_err, TEXT_FACTORY_NOT_SAVED);
        return;
    }
    // If this write fails, the type record is already stored. Both in-memory records are
    // unchanged, so pressing save again repeats both writes.
    if (!write_qv_factory_id(&m_id)) {
        log::d("win_factory: the production record was refused or not written");
        app->show_pop(e_err, TEXT_FACTORY_NOT_SAVED);
        return;
    }
    OpenSpeaker(2, 6, 8);
    app->show_win("win_main");
}
