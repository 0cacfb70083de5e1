// Pages, the page bar and swipe paging of the parameter windows.
//
// Threads: main-loop thread only.
#include "qv_win/param_pager.h"

#include "drivers/qv_touch.h"
#include "lv_ctl/xobj.h"
#include "lv_ctl/xtxt.h"
#include "uilt/tstr.h"

lv_obj_t* param_page_bar(xobj* root, lv_coord_t y)
{
    if (!root || !root->lv_obj())
        return nullptr;
    lv_obj_t* bar = lv_bar_create(root->lv_obj());
    lv_obj_set_size(bar, PAGE_BAR_W, PAGE_BAR_H);
    lv_obj_align(bar, LV_ALIGN_TOP_LEFT, PAGE_BAR_X, y);
    lv_obj_set_style_bg_opa(bar, LV_OPA_COVER, LV_PART_MAIN);
    lv_obj_set_style_bg_color(bar, lv_color_hex(PAGE_BAR_BG), LV_PART_MAIN);
    lv_obj_set_style_bg_color(bar, lv_color_hex(PAGE_BAR_INDICATOR), LV_PART_INDICATOR);
    lv_obj_set_style_border_width(bar, 1, LV_PART_MAIN);
    lv_obj_set_style_border_opa(bar, LV_OPA_COVER, LV_PART_MAIN);
    lv_obj_set_style_border_color(bar, lv_color_hex(PAGE_BAR_INDICATOR), LV_PART_MAIN);
    lv_bar_set_range(bar, 0, 100);
    lv_bar_set_mode(bar, LV_BAR_MODE_RANGE);
    lv_obj_set_style_anim_time(bar, PAGE_BAR_ANIM_MS, LV_PART_MAIN);
    return bar;
}

void param_pager::init(xobj* root, xtxt* counter)
{
    m_counter = counter;
    m_bar = param_page_bar(root, PAGE_BAR_Y);
}

int32_t param_pager::bar_value(int page, int pages)
{
    return pages > 0 ? 100 * page / pages : 100;
}

void param_pager::open(const std::vector<xobj*>* pages, int* page)
{
    m_pages = pages;
    m_page = page;
    // The bar may be null when init had no root object, so each use of it is guarded.
    if (m_bar)
        lv_obj_clear_flag(m_bar, LV_OBJ_FLAG_HIDDEN);
    // Page 1 is skipped here because go(1) shows it. Only the pages of this tab are hidden, and
    // the pointers kept above mean both the vector and the counter must outlive their use by the
    // pager.
    for (size_t i = 1; pages && i < pages->size(); i++)
        if ((*pages)[i])
            (*pages)[i]->hide();
    go(1);
}

void param_pager::go(int page)
{
    const int n = pages();
    // The old page is hidden before the counter is overwritten, since the counter is the only
    // record of which page shows. A stale counter outside 1..n or a null container is skipped.
    if (m_pages && m_page && *m_page != page && *m_page >= 1 && *m_page <= n && (*m_pages)[*m_page - 1])
        (*m_pages)[*m_page - 1]->hide();
    if (m_page)
        *m_page = page;
    if (m_pages && page >= 1 && page <= n && (*m_pages)[page - 1])
        (*m_pages)[page - 1]->show();
    // A tab with no pages counts as one, giving "1/1" and a full bar.
    if (m_counter)
        m_counter->set_txt(tprintf("%d/%d", page, n > 0 ? n : 1));
    if (m_bar)
        lv_bar_set_value(m_bar, bar_value(page, n > 0 ? n : 1), LV_ANIM_ON);
}

bool param_pager::arrow(bool right)
{
    const int n = pages();
    if (n <= 1)
        return false;
    const int p = page();
    // With three pages, right from 3 gives 1 and left from 1 gives 3; a counter beyond either end
    // wraps the same way.
    go(right ? (p >= n ? 1 : p + 1) : (p <= 1 ? n : p - 1));
    return true;
}

bool param_pager::swipe(lv_dir_t dir)
{
    const int n = pages(), p = page();
    if (dir == LV_DIR_LEFT && p < n) {
        go(p + 1);
        return true;
    }
    if (dir == LV_DIR_RIGHT && p > 1 && n > 1) {
        go(p - 1);
        return true;
    }
    return false;
}

bool param_panel_capacitive()
{
    return (tp_dev.touchtype & TP_CAPACITIVE) != 0;
}

bool param_swipe_install(xobj* page, lv_event_cb_t cb)
{
    if (!page || !page->lv_obj() || !param_panel_capacitive())
        return false;
    lv_obj_add_event_cb(page->lv_obj(), cb, LV_EVENT_GESTURE, nullptr);
    // LVGL passes a gesture up to the first ancestor without the bubble flag, so clearing it makes
    // the event stop at this page, where the callback sits. The page must also be clickable, or a
    // touch on its empty area would not find it.
    lv_obj_clear_flag(page->lv_obj(), LV_OBJ_FLAG_GESTURE_BUBBLE);
    lv_obj_add_flag(page->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    return true;
}

lv_dir_t param_swipe_dir(lv_event_t*)
{
    lv_indev_t* indev = lv_indev_get_act();
    // Waiting for release keeps the widget under the finger from also taking the swipe as a click.
    // The direction stays readable afterwards.
    lv_indev_wait_release(indev);
    return lv_indev_get_gesture_dir(indev);
}
