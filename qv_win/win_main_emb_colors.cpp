// The colours page: binding, showing and hiding, the paint pass, the keys
// of the page (tabs, save, back, laser), the blink of the selected segment
// and what the colour preview job asks of the screen.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_emb_colors.h"

#include <cstring>
#include <string>

#include "design/qv_color_preview.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// The page object for the hooks and timer callbacks below, which find it here. OnInit sets it and
// the destructor clears it, so a call outside that span does nothing.
win_main_emb_colors* pthis = nullptr;
constexpr uint16_t k_laser_limit = 1000;

// Drives the waiting preview work while the page is wanted. Once sub_view names another page, the
// tick deletes its own timer, which LVGL allows from inside the callback.
void initmem_timer_cb(lv_timer_t*)
{
    if (!pthis)
        return;
    if (win_main_base::sub_view == VIEW_EMB_COLORS)
        pthis->flush_pending_initmem_if_needed();
    else
        pthis->stop_initmem_timer();
}

void blink_timer_cb(lv_timer_t*)
{
    if (pthis)
        pthis->blink_tick();
}

}  // namespace

// Stops the timer but leaves the overlay as it stands, shown or hidden.
extern "C" void win_main_emb_colors_blink_pause()
{
    if (pthis)
        pthis->stop_color_blink();
}

// Starts from the selection at the time of the call, which need not be the one that was blinking
// at the pause; with no valid selection the blink stays off.
extern "C" void win_main_emb_colors_blink_resume()
{
    if (pthis)
        pthis->start_color_blink(pthis->selection());
}

win_main_emb_colors::~win_main_emb_colors()
{
    // The pointer and the hooks are cleared only if they belong to this object, not if a later
    // page has taken them over.
    if (pthis == this) {
        pthis = nullptr;
        g_laser_send_ui.blink_pause = nullptr;
        g_laser_send_ui.blink_resume = nullptr;
    }
    // LVGL keeps running a timer until it is deleted, so both have to go together with the page.
    if (m_blink_timer)
        lv_timer_del(m_blink_timer);
    if (m_initmem_timer)
        lv_timer_del(m_initmem_timer);
}

// ---- initialisation -----------------------------------------------------------------

void win_main_emb_colors::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    pthis = this;
    g_color_preview_touched = touchpad_is_pressed;
    g_laser_send_ui.blink_pause = win_main_emb_colors_blink_pause;
    g_laser_send_ui.blink_resume = win_main_emb_colors_blink_resume;
    // Equal values mean that paint_views leaves the two containers alone until a tab is really
    // changed.
    set_color_view = old_set_color_view = MAIN_SET_COLOR_SELECT;
    map_color_view_buffers();
    // The input pointers begin at the page's own working arrays.
    m_set_color_in = m_set_color;
    m_needle_color_in = m_needle_color;
    sub_set_colors = find_widget<xsub>(p_ui, "sub_set_colors");
    sub_attribute_colors = find_widget<xsub>(p_ui, "sub_attribute_colors");
    btn_select_color = find_widget<qvbtn2>(p_ui, "btn_select_color");
    btn_needle_attribute = find_widget<qvbtn2>(p_ui, "btn_needle_attribute");
    txt_set_color_colors = find_widget<xtxt>(p_ui, "txt_set_color_colors");
    btn_set_color_back = find_widget<qvbtn2>(p_ui, "btn_set_color_back");
    btn_set_color_save = find_widget<qvbtn2>(p_ui, "btn_set_color_save");
    bind_select_view(p_ui);
    bind_attribute_view(p_ui);
    create_dropdowns();
    m_blink_target_index = -1;
    m_blink_visible = true;
    m_blink_counter = 0;
    m_pending_initmem = m_pending_initmem_blink_light = false;
    initmem_job_reset();
}

void win_main_emb_colors::bind_select_view(xsub* p_ui)
{
    btn_set_color_float = find_widget<qvbtn2>(p_ui, "btn_set_color_float");
    btn_set_color_low = find_widget<qvbtn2>(p_ui, "btn_set_color_low");
    btn_set_color_replace = find_widget<qvbtn2>(p_ui, "btn_set_color_replace");
    btn_set_color_delete = find_widget<qvbtn2>(p_ui, "btn_set_color_delete");
    btn_set_color_laser = find_widget<qvbtn2>(p_ui, "btn_set_color_laser");
    // The four widgets of one needle key share the index i, so a key's index also finds its
    // marker, swatch and text.
    for (int i = 0; i < COLORS_NEEDLE_KEYS; i++) {
        btn_set_color_needle[i] = find_widget_at<qvbtn2>(p_ui, "btn_set_color_needle", i);
        img_mult_set_color_needle[i] = find_widget_at<ximg_mult>(p_ui, "img_mult_set_color_needle", i);
        txt_set_color_needle_bg[i] = find_widget_at<xtxt>(p_ui, "txt_set_color_needle_bg", i);
        txt_set_color_needle[i] = find_widget_at<xtxt>(p_ui, "txt_set_color_needle", i);
    }
    // A list row is six widgets under one index, from the key down to the laser picture.
    for (int i = 0; i < COLORS_LIST_ROWS; i++) {
        btn_list_row[i] = find_widget_at<qvbtn2>(p_ui, "btn_list_row", i);
        txt_list_row_val[i] = find_widget_at<xtxt>(p_ui, "txt_list_row_val", i);
        txt_list_row_bg[i] = find_widget_at<xtxt>(p_ui, "txt_list_row_bg", i);
        txt_list_row_mode[i] = find_widget_at<xtxt>(p_ui, "txt_list_row_mode", i);
        txt_list_row_stitch[i] = find_widget_at<xtxt>(p_ui, "txt_list_row_stitch", i);
        img_list_row_laser[i] = find_widget_at<ximg>(p_ui, "img_list_row_laser", i);
    }
    btn_set_color_list_pre = find_widget<qvbtn2>(p_ui, "btn_set_color_list_pre");
    btn_set_color_list_bck = find_widget<qvbtn2>(p_ui, "btn_set_color_list_bck");
    txt_set_color_cur_page = find_widget<xtxt>(p_ui, "txt_set_color_cur_page");
    txt_set_color_all_page = find_widget<xtxt>(p_ui, "txt_set_color_all_page");
}

void win_main_emb_colors::bind_attribute_view(xsub* p_ui)
{
    cont_attribute_needle = find_widget<xcont>(p_ui, "cont_attribute_needle");
    cont_attribute_color_mode = find_widget<xcont>(p_ui, "cont_attribute_color_mode");
    txt_attribute_needle_bg = find_widget<xtxt>(p_ui, "txt_attribute_needle_bg");
    txt_attribute_needle_info = find_widget<xtxt>(p_ui, "txt_attribute_needle_info");
    // A palette cell is a key, a text and a swatch under the same index.
    for (int i = 0; i < COLORS_PALETTE_CELLS; i++) {
        btn_needle_attribute_list[i] = find_widget_at<qvbtn2>(p_ui, "btn_needle_attribute_list", i);
        txt_needle_attribute_list[i] = find_widget_at<xtxt>(p_ui, "txt_needle_attribute_list", i);
        txt_needle_attribute_bg_list[i] = find_widget_at<xtxt>(p_ui, "txt_needle_attribute_bg_list", i);
    }
    btn_needle_attribute_list_pre = find_widget<qvbtn2>(p_ui, "btn_needle_attribute_list_pre");
    btn_needle_attribute_list_bck = find_widget<qvbtn2>(p_ui, "btn_needle_attribute_list_bck");
    txt_needle_attribute_cur_page = find_widget<xtxt>(p_ui, "txt_needle_attribute_cur_page");
    txt_needle_attribute_all_page = find_widget<xtxt>(p_ui, "txt_needle_attribute_all_page");
}

// ---- showing and hiding -------------------------------------------------------------

void win_main_emb_colors::OnShow(win*)
{
    // The old colour buffers and the overlay are cleared away before the work image is redrawn, so
    // nothing of an earlier visit to the page stays on screen.
    clear_color_view_front_buffers();
    set_color_active_overlay_visible(false);
    preview_invalidate_work();
    GetLaserParam(&g_laser_param);
    // The session's defaults come from the parameters just read. The two light values are capped
    // at 1000, so 1200 becomes 1000 and 800 stays; the speeds are taken as they are.
    m_session_laser_default = {
        .lasermaxlight = g_laser_param.maxlight < k_laser_limit ? g_laser_param.maxlight : k_laser_limit,
        .laserminlight = g_laser_param.minlight < k_laser_limit ? g_laser_param.minlight : k_laser_limit,
        .lasermaxspeed = g_laser_param.maxspeed,
        .laserminspeed = g_laser_param.minspeed,
    };
    show_win_main_set_colors();
    // Comes after the colour view is shown, because selection() reads the view's list.
    start_color_blink(selection());
}

// Ends everything that could still act on the screen after the page is gone: the blink with its
// overlay, the preview timer and the waiting job. The flags are cleared as well, so no old request
// is carried into the next visit.
void win_main_emb_colors::OnHide(win*)
{
    m_session_laser_default = {};
    stop_blink_timer_cb();
    stop_initmem_timer();
    m_pending_initmem = m_pending_initmem_blink_light = false;
    initmem_job_reset();
}

// Runs in every paint pass, so it compares before it changes anything: the containers are swapped
// only when the view differs from the last pass, and a key's state is set only when it is wrong.
void win_main_emb_colors::paint_views()
{
    if (set_color_view != old_set_color_view) {
        show_widget(set_color_view == MAIN_SET_COLOR_SELECT ? sub_attribute_colors : sub_set_colors, false);
        show_widget(set_color_view == MAIN_SET_COLOR_SELECT ? sub_set_colors : sub_attribute_colors, true);
        old_set_color_view = set_color_view;
    }
    // The tab of the open view is held disabled and the other is released. With the colour view
    // open, btn_select_color is disabled and btn_needle_attribute is not.
    qvbtn2* on = set_color_view == MAIN_SET_COLOR_SELECT ? btn_select_color : btn_needle_attribute;
    qvbtn2* off = set_color_view == MAIN_SET_COLOR_SELECT ? btn_needle_attribute : btn_select_color;
    if (on && on->get_state() != QV_STATE_DISABLE)
        on->set_state(QV_STATE_DISABLE);
    // Only the disabled state is undone, so any other state of the key is left alone.
    if (off && off->get_state() == QV_STATE_DISABLE)
        off->set_state(QV_STATE_DEFAULT);
    // The laser key belongs to the colour view and appears only when a laser needle is set.
    const bool laser = set_color_view == MAIN_SET_COLOR_SELECT && g_laser_param.laserneedle != 0;
    show_widget(btn_set_color_laser, laser);
    if (laser && btn_set_color_laser && btn_set_color_laser->get_state() == QV_STATE_DISABLE)
        btn_set_color_laser->set_state(QV_STATE_DEFAULT);
}

void win_main_emb_colors::OnPaint(win*)
{
    paint_views();
    flush_pending_initmem_if_needed();
}

// ---- page keys ----------------------------------------------------------------------

void win_main_emb_colors::OnClicked(win*, xobj* btn, uint32_t)
{
    // Widgets that were not found are null as well, so a null btn would match one of them in the
    // comparisons below.
    if (!btn)
        return;
    if (btn == btn_select_color) {
        show_win_main_set_colors();
        start_color_blink(selection());
    } else if (btn == btn_needle_attribute) {
        show_win_main_needle_attribute();
    } else if (btn == btn_set_color_back) {
        on_back();
    } else if (btn == btn_set_color_save) {
        on_save();
    } else if (btn == btn_set_color_laser) {
        on_laser();
    }
    // Both view handlers get every click that has a button, including one on a page key already
    // handled above.
    click_win_main_set_colors(btn);
    click_win_main_needle_attribute(btn);
}

// Nothing the page changed goes anywhere.
void win_main_emb_colors::on_back()
{
    sub_view = VIEW_EMB_MAIN;
    // The blink ends at once and does not wait for OnHide, which runs only when the page switch is
    // carried out.
    stop_blink_timer_cb();
    PostMsgToWin("win_main", MSG_MAIN_SHOW_STATUS, 0, nullptr);
}

void win_main_emb_colors::on_save()
{
    lv_refr_now(nullptr);  // the key drawn up before the files are written and synced
    // Only the open view is saved: the attribute view stores the needle colours in the machine
    // parameters, the colour view stores the design's colours and laser settings. Changes in the
    // other view are not written by this press.
    if (set_color_view == MAIN_SET_COLOR_ATTRIBUTE) {
        memcpy(g_emb_param.change_color, m_needle_color, sizeof(m_needle_color));
        SetEmbParam(&g_emb_param);
    } else {
        // The sizes are those of the page's arrays, so the global arrays must be at least as
        // large. The copy comes first because the file and the board are both given g_emb_info's
        // data.
        memcpy(g_emb_info.color, m_set_color, sizeof(m_set_color));
        memcpy(g_laser_color_info, m_laser_color, sizeof(m_laser_color));
        std::string first;
        // Two hexadecimal digits per entry, so a colour number 10 appears as "0A".
        for (int i = 0; i < 20; i++)
            first += tprintf("%02X ", m_set_color[i]);
        log::d("[LASER_DBG] page SAVE: first 20 color[] = %s", first.c_str());
        win_pattern_udisk::writeembinfo(g_emb_info.filepath, g_emb_info.filename, &g_emb_info);
        SendEmbColorParamToBoard(g_emb_info.color, false);
        if (g_laser_param.laserneedle != 0)
            SendLaserColorParam();
    }
    if (app)
        app->open_speaker(2, 6, 8);
}

// ---- blink --------------------------------------------------------------------------

bool win_main_emb_colors::in_colour_page() const
{
    return sub_view == VIEW_EMB_COLORS;
}

// An index left over from a longer list counts as no selection: with 5 entries, 4 is returned as
// it is and 5 gives COLORS_NO_SELECTION.
int win_main_emb_colors::selection() const
{
    const uint16_t s = set_color_list.selitem;
    return s == k_list_no_item || s >= set_color_list.total_data ? COLORS_NO_SELECTION : s;
}

// The selected segment blinks; the preview separates its pixels into the
// overlay first.
void win_main_emb_colors::start_color_blink(int index)
{
    // An index outside the list, including a negative one, ends any running blink instead of
    // starting a new one.
    if (index < 0 || index >= set_color_list.total_data) {
        stop_color_blink();
        return;
    }
    // The same segment chosen again keeps its timer and shows the overlay at once. The flag is
    // false, so the next tick turns it true and the overlay stays on; the tick after that hides
    // it.
    if (m_blink_timer && index == m_blink_target_index) {
        m_blink_visible = false;
        set_color_active_overlay_visible(true);
        return;
    }
    // Must come before the new values are set, because it resets the target to -1 and deletes the
    // timer of the former segment.
    stop_color_blink();
    m_blink_target_index = index;
    m_blink_visible = false;
    m_blink_counter = 0;
    preview_invalidate_work();
    m_blink_timer = lv_timer_create(blink_timer_cb, COLOR_BLINK_MS, this);
    // Asks for the preview to be rendered again for the new target, since the overlay still holds
    // the pixels of whatever was separated before.
    schedule_initmem_refresh("start_color_blink");
}

void win_main_emb_colors::blink_tick()
{
    // The timer may fire once more after another page was asked for; it then removes itself and
    // hides the overlay.
    if (!in_colour_page()) {
        stop_blink_timer_cb();
        return;
    }
    // After a fresh start the flag is false, so the first tick shows the overlay and the second
    // hides it: one full blink takes two timer periods.
    m_blink_visible = !m_blink_visible;
    m_blink_counter++;
    set_color_active_overlay_visible(m_blink_target_index >= 0 && m_blink_visible);
}

void win_main_emb_colors::stop_color_blink()
{
    if (m_blink_timer)
        lv_timer_del(m_blink_timer);
    // Cleared after the deletion, so that a second stop or the destructor does not delete the
    // timer again.
    m_blink_timer = nullptr;
    m_blink_target_index = -1;
    m_blink_visible = false;
}

// The full stop for leaving the page: unlike stop_color_blink alone, it also hides the overlay.
void win_main_emb_colors::stop_blink_timer_cb()
{
    stop_color_blink();
    set_color_active_overlay_visible(false);
}

// ---- the preview job's screen -------------------------------------------------------

void win_main_emb_colors::start_initmem_timer_if_needed()
{
    if (!m_initmem_timer)
        m_initmem_timer = lv_timer_create(initmem_timer_cb, INITMEM_TICK_MS, this);
}

void win_main_emb_colors::stop_initmem_timer()
{
    if (m_initmem_timer)
        lv_timer_del(m_initmem_timer);
    m_initmem_timer = nullptr;
}

void win_main_emb_colors::stop_initmem_timer_if_background_tab()
{
    if (!in_colour_page())
        stop_initmem_timer();
}

void win_main_emb_colors::preview_overlay_visible(bool visible)
{
    set_color_active_overlay_visible(visible);
}

void win_main_emb_colors::preview_invalidate_work()
{
    if (mp_img_work)
        mp_img_work->invalidate();
}

void win_main_emb_colors::preview_refresh_now()
{
    // Draws the invalidated areas immediately instead of waiting for LVGL's next refresh, so
    // progress can be seen while a long job holds the main loop.
    lv_refr_now(nullptr);
}

void win_main_emb_colors::show_swatch(xtxt* t, uint32_t rgb)
{
    if (!t)
        return;
    t->set_style_bg_color(lv_color_hex(rgb));
    // The gradient's end colour is set to the same value, so the swatch is one even colour even if
    // its style has a gradient.
    t->set_style_bg_grad_color(lv_color_hex(rgb));
}

// True means that btn was one of the two paging keys, not that the page number changed. The check
// on btn keeps a null click from matching a key that was not bound.
bool win_main_emb_colors::page_key(xobj* btn, xobj* pre, xobj* bck, CList* list)
{
    if (btn && btn == pre)
        List_UpPage(list);
    else if (btn && btn == bck)
        List_DownPage(list);
    else
        return false;
    return true;
}

// Both views are marked, so the caller need not know which one is open.
void win_main_emb_colors::invalidate_color_sub_views_for_feedback()
{
    if (sub_set_colors)
        sub_set_colors->invalidate();
    if (sub_attribute_colors)
        sub_attribute_colors->invalidate();
}
