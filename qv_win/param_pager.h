// Pages of the parameter windows: a tab whose rows do not fit one screen
// spreads them over page containers of which one shows, with a page
// counter ("page/pages"), a page bar (the share of the pages seen so far),
// page arrows that wrap and, on a capacitive panel, swipes that do not.
//
// A window makes one param_pager in OnInit (init: the bar on its root),
// opens a tab's pages on each tab change (open: the tab's page counter set
// to 1), and hands its page arrows and swipes to arrow() and swipe(). Swipe
// paging is installed page by page with param_swipe_install; the window's
// callback reads the direction with param_swipe_dir and reaches the window
// through a pointer of its own file:
//
//   void win_x::turn_page(lv_event_t* e) { s_self->m_pager.swipe(param_swipe_dir(e)); }
//
// Threads: main-loop thread only (the swipe callback runs in the toolkit's
// timers on that thread).
#pragma once

#include <vector>

#include "lvgl/lvgl.h"

class xobj;
class xtxt;

// The page bar: 760 x 5 at (20, 1063) of the window, range 0..100.
constexpr lv_coord_t PAGE_BAR_X = 20, PAGE_BAR_Y = 1063, PAGE_BAR_W = 760, PAGE_BAR_H = 5;
constexpr uint32_t PAGE_BAR_BG = 0xCFD4E3, PAGE_BAR_INDICATOR = 0x4D6AB2;
constexpr uint32_t PAGE_BAR_ANIM_MS = 500;

class param_pager
{
public:
    // The page bar on the window's root object and the counter text.
    void init(xobj* root, xtxt* counter);
    lv_obj_t* bar() const { return m_bar; }

    // Shows the first of the tab's page containers (its other containers
    // hidden) and sets *page to 1; the counter and the bar, made visible,
    // follow. The pages and the counter stay the window's.
    void open(const std::vector<xobj*>* pages, int* page);
    // The page arrows: one page on, the last page back to the first (and
    // the other way); nothing on a one-page tab. True when the page changed.
    bool arrow(bool right);
    // A swipe: LV_DIR_LEFT the next page, LV_DIR_RIGHT the previous one,
    // never past the ends. True when the page changed.
    bool swipe(lv_dir_t dir);

    int page() const { return m_page ? *m_page : 1; }
    int pages() const { return m_pages ? static_cast<int>(m_pages->size()) : 0; }
    // The bar of page of pages: 100 x page / pages, rounded down.
    static int32_t bar_value(int page, int pages);

private:
    void go(int page);

    lv_obj_t* m_bar = nullptr;
    xtxt* m_counter = nullptr;
    const std::vector<xobj*>* m_pages = nullptr;
    int* m_page = nullptr;
};

// A page bar of that look on the window's root object, at (PAGE_BAR_X, y),
// range 0..100, its value animated; null without a root.
lv_obj_t* param_page_bar(xobj* root, lv_coord_t y);

// The touch panel is capacitive (it can swipe).
bool param_panel_capacitive();
// Swipe paging on a page container: cb for LV_EVENT_GESTURE, the gesture
// no longer handed to the parent, presses taken. Only on a capacitive
// panel; false (nothing installed) on a resistive one.
bool param_swipe_install(xobj* page, lv_event_cb_t cb);
// In the gesture callback: nothing more for this touch until the finger
// lifts, and the direction of the swipe.
lv_dir_t param_swipe_dir(lv_event_t* e);
