// main_title_bar: the main window's title bar, the include block the main
// window builds and moves into every window that shows it: the menu key
// with its picture, the QR key, the screenshot spot, the Wi-Fi signal
// picture (set by the application on network messages, found by name) and
// the clock in UTC, turned at each minute, under popups and overlays too.
// While the frame floats the menu and QR keys are locked, so the operator
// cannot leave the main window.
//
// What the keys do belongs to the main window; the bar only tells which key
// was pressed.
//
// Threads: main-loop thread only.
#pragma once

#include <ctime>

#include "machine/qv_macstate.h"

class qvbtn2;
class xinclude;
class ximg_mult;
class xobj;
class xtxt;

class main_title_bar
{
public:
    // Finds the bar's widgets under the window's root.
    void bind(xobj* root);

    bool holds(const xinclude* inc) const { return inc && inc == m_include; }
    bool is_menu_key(const xobj* btn) const;
    bool is_qr_key(const xobj* btn) const;

    // The clock of the time t (UTC): year, day and month, day of the week, time.
    void show_clock(time_t t);
    // The clock of now as soon as the wall clock's minute is another than
    // the one shown (so it turns at the minute), or at once in another
    // language.
    void paint_clock();
    // The menu key's picture: 0 the menu, 1 the way home.
    void set_menu_picture(int id);
    // The floating methods (1 and 2) lock the menu and QR keys; any other
    // method unlocks them.
    void sync_float_keys(const _MAC_STATE& st);

private:
    xinclude* m_include = nullptr;
    qvbtn2* btn_menu = nullptr;
    qvbtn2* btn_wifiQR = nullptr;
    qvbtn2* btn_scr = nullptr;
    ximg_mult* img_mult_menu = nullptr;
    ximg_mult* img_mult_signal = nullptr;
    xtxt* txt_year = nullptr;
    xtxt* txt_month = nullptr;
    xtxt* txt_week = nullptr;
    xtxt* txt_time = nullptr;
    long long m_minute = -1;  // the minute shown, in minutes since 1970
    int m_lang = -1;          // the language the clock was shown in
};
