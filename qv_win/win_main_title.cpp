// The main window's title bar: its keys, the network picture and the clock.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_title.h"

#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xinclude.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// Minutes since 1970 of a time (whole minutes before it for a time before 1970).
long long minute_of(time_t t)
{
    return t >= 0 ? (long long)t / 60 : ((long long)t - 59) / 60;
}

// The day and month words of the operator's language ("%s" the day of the
// month), the English ones when the text table lacks them.
constexpr int TEXT_WEEKDAY_FIRST = 63000;  // + day of the week, 0 Sunday
constexpr int TEXT_MONTH_FIRST = 63010;    // + month, 0 January

}  // namespace

void main_title_bar::bind(xobj* root)
{
    m_include = find_widget<xinclude>(root, "include_title");
    btn_wifiQR = find_widget<qvbtn2>(root, "btn_wifiQR");
    img_mult_signal = find_widget<ximg_mult>(root, "img_mult_signal");
    btn_scr = find_widget<qvbtn2>(root, "btn_scr");
    btn_menu = find_widget<qvbtn2>(root, "btn_menu");
    img_mult_menu = find_widget<ximg_mult>(root, "img_mult_menu");
    txt_month = find_widget<xtxt>(root, "txt_month");
    txt_year = find_widget<xtxt>(root, "txt_year");
    txt_time = find_widget<xtxt>(root, "txt_time");
    txt_week = find_widget<xtxt>(root, "txt_week");
}

bool main_title_bar::is_menu_key(const xobj* btn) const
{
    return btn && btn == btn_menu;
}

bool main_title_bar::is_qr_key(const xobj* btn) const
{
    return btn && btn == btn_wifiQR;
}

void main_title_bar::show_clock(time_t t)
{
    const clock_texts c = clock_texts_of(t);
    tm u;
    gmtime_r(&t, &u);
    m_lang = xtxt::lang_id();
    m_minute = minute_of(t);
    set_widget_text(txt_year, c.year);
    set_widget_text(txt_time, c.time);
    if (!show_db_pattern(txt_month, TEXT_MONTH_FIRST + u.tm_mon % 12, tprintf("%02d", u.tm_mday)))
        set_widget_text(txt_month, c.month);
    if (!show_db_pattern(txt_week, TEXT_WEEKDAY_FIRST + u.tm_wday % 7, ""))
        set_widget_text(txt_week, c.week);
}

void main_title_bar::paint_clock()
{
    const time_t now = ui_utc_now();
    if (minute_of(now) != m_minute || m_lang != xtxt::lang_id())
        show_clock(now);
}

void main_title_bar::set_menu_picture(int id)
{
    if (img_mult_menu)
        img_mult_menu->set_img_id(id);
}

void main_title_bar::sync_float_keys(const _MAC_STATE& st)
{
    const bool floating = st.emb_method == 1 || st.emb_method == 2;
    for (qvbtn2* b : {btn_menu, btn_wifiQR}) {
        if (!b)
            continue;
        if (floating && b->get_state() != QV_STATE_DISABLE) {
            b->set_state(QV_STATE_DISABLE);
            if (b == btn_menu)
                log::d("[FLOAT_PREVIEW] menu_btn disable emb_method=%u", st.emb_method);
        } else if (!floating && b->get_state() == QV_STATE_DISABLE) {
            b->set_state(QV_STATE_DEFAULT);
            if (b == btn_menu)
                log::d("[FLOAT_PREVIEW] menu_btn enable emb_method=%u", st.emb_method);
        }
    }
}
