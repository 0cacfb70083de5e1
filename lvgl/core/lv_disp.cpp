// Display registration, screens and layers.
//
// Threads: the toolkit's thread only; lv_disp_flush_ready() from any thread.
#include "lv_disp.h"

#include <algorithm>

#include "lv_theme.h"

// Keeps the list of registered displays and the default one that many getters fall back on when
// given null. Registration builds a display's refresh timer, theme, first screen and two layers.
// Later calls swap the driver record, rotation, background or active screen, then invalidate the
// screen so that the next refresh redraws it. Removal deletes the screens before the timer and the
// record, and deinit repeats it until the list is empty. A display stores the caller's driver
// pointer, so that record must outlive it.
static std::vector<lv_disp_t*> s_disps;
static lv_disp_t* s_disp_def = nullptr;

void lv_disp_draw_buf_init(lv_disp_draw_buf_t* draw_buf, void* buf1, void* buf2, uint32_t size_in_px_cnt)
{
    *draw_buf = lv_disp_draw_buf_t{};
    draw_buf->buf1 = buf1;
    draw_buf->buf2 = buf2;
    draw_buf->buf_act = buf1;
    draw_buf->size = size_in_px_cnt;
}

// Overwrites the whole record, so callers set their own resolution, buffer and callbacks after
// this call; values set before it are lost.
void lv_disp_drv_init(lv_disp_drv_t* driver)
{
    *driver = lv_disp_drv_t{};
    driver->hor_res = 320;
    driver->ver_res = 240;
    driver->physical_hor_res = -1;
    driver->physical_ver_res = -1;
    driver->antialiasing = 1;
    driver->dpi = LV_DPI_DEF;
    driver->color_chroma_key = LV_COLOR_CHROMA_KEY;
}

static lv_obj_t* create_layer()
{
    lv_obj_t* layer = lv_obj_create(nullptr);
    // Without styles the layer paints no background over the screen below it, and without the
    // clickable flag it does not take presses meant for that screen.
    lv_obj_remove_style_all(layer);
    lv_obj_clear_flag(layer, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_set_scrollbar_mode(layer, LV_SCROLLBAR_MODE_OFF);
    return layer;
}

lv_disp_t* lv_disp_drv_register(lv_disp_drv_t* driver)
{
    auto* disp = new lv_disp_t{};
    disp->driver = driver;
    disp->bg_color = lv_color_white();
    disp->bg_opa = LV_OPA_COVER;
    disp->last_activity_time = lv_tick_get();
    s_disps.push_back(disp);
    // lv_obj_create(nullptr) is told no display, so the new one stands in as the default while its
    // screen and layers are made.
    lv_disp_t* def_tmp = s_disp_def;
    s_disp_def = disp;
    disp->refr_timer = lv_timer_create(_lv_disp_refr_timer, LV_DISP_DEF_REFR_PERIOD, disp);
    disp->theme = _lv_theme_init_for_disp(disp);
    disp->act_scr = lv_obj_create(nullptr);
    disp->top_layer = create_layer();
    disp->sys_layer = create_layer();
    lv_obj_invalidate(disp->act_scr);
    // The former default comes back; the first display registered has none to restore and stays
    // the default.
    s_disp_def = def_tmp ? def_tmp : disp;
    return disp;
}

void lv_disp_drv_update(lv_disp_t* disp, lv_disp_drv_t* new_drv)
{
    disp->driver = new_drv;
    // Resolution or rotation may differ under the new record, so inactive screens are recomputed
    // too, while only the active one needs redrawing.
    for (lv_obj_t* scr : disp->screens)
        lv_obj_refr_geom(scr);
    lv_obj_invalidate(disp->act_scr);
}

void lv_disp_remove(lv_disp_t* disp)
{
    auto it = std::find(s_disps.begin(), s_disps.end(), disp);
    if (it == s_disps.end())
        return;
    // Ends only because lv_obj_del takes the screen out of disp->screens. It runs while the
    // display is still registered and whole, since deletion can reach back to it.
    while (!disp->screens.empty())
        lv_obj_del(disp->screens.back());
    if (disp->refr_timer)
        lv_timer_del(disp->refr_timer);
    // Searched afresh because deleting objects can run callbacks that change s_disps, which would
    // leave the earlier iterator stale.
    s_disps.erase(std::find(s_disps.begin(), s_disps.end(), disp));
    if (s_disp_def == disp)
        s_disp_def = s_disps.empty() ? nullptr : s_disps.front();
    delete disp;
}

void lv_disp_flush_ready(lv_disp_drv_t* disp_drv)
{
    // May come from the thread that completed the flush.
    __atomic_store_n(&disp_drv->draw_buf->flushing_last, 0, __ATOMIC_RELAXED);
    // The release store comes last: a thread that reads 0 here with acquire order also sees
    // flushing_last cleared and everything written before this call.
    __atomic_store_n(&disp_drv->draw_buf->flushing, 0, __ATOMIC_RELEASE);
}

bool lv_disp_flush_is_last(lv_disp_drv_t* disp_drv)
{
    return __atomic_load_n(&disp_drv->draw_buf->flushing_last, __ATOMIC_RELAXED) != 0;
}

void lv_disp_set_default(lv_disp_t* disp)
{
    s_disp_def = disp;
}
lv_disp_t* lv_disp_get_default(void)
{
    return s_disp_def;
}

lv_disp_t* lv_disp_get_next(lv_disp_t* disp)
{
    // Null starts a walk over the displays; the last display, or one not registered, ends it with
    // null.
    if (!disp)
        return s_disps.empty() ? nullptr : s_disps.front();
    auto it = std::find(s_disps.begin(), s_disps.end(), disp);
    if (it == s_disps.end() || ++it == s_disps.end())
        return nullptr;
    return *it;
}

// The driver's width (across) or height as the screen shows it: a quarter
// turn swaps them. 0 without a display.
static lv_coord_t shown_res(lv_disp_t* disp, bool across)
{
    if (!disp)
        disp = s_disp_def;
    if (!disp)
        return 0;
    const bool sideways = disp->driver->rotated == LV_DISP_ROT_90 || disp->driver->rotated == LV_DISP_ROT_270;
    // With hor_res 800, ver_res 1280 and a 90 degree turn, across and sideways are both true, so
    // the width is ver_res, 1280; the height is then 800.
    return across != sideways ? disp->driver->hor_res : disp->driver->ver_res;
}

lv_coord_t lv_disp_get_hor_res(lv_disp_t* disp)
{
    return shown_res(disp, true);
}

lv_coord_t lv_disp_get_ver_res(lv_disp_t* disp)
{
    return shown_res(disp, false);
}

lv_coord_t lv_disp_get_dpi(const lv_disp_t* disp)
{
    if (!disp)
        disp = s_disp_def;
    if (!disp)
        return LV_DPI_DEF;
    return (lv_coord_t)disp->driver->dpi;
}

lv_disp_draw_buf_t* lv_disp_get_draw_buf(lv_disp_t* disp)
{
    return disp->driver->draw_buf;
}

void lv_disp_set_rotation(lv_disp_t* disp, lv_disp_rot_t rotation)
{
    disp->driver->rotated = rotation;
    // Handing back the same driver recomputes every screen's geometry for the new rotation.
    lv_disp_drv_update(disp, disp->driver);
}

lv_disp_rot_t lv_disp_get_rotation(lv_disp_t* disp)
{
    return (lv_disp_rot_t)disp->driver->rotated;
}

void lv_disp_set_bg_color(lv_disp_t* disp, lv_color_t color)
{
    disp->bg_color = color;
    lv_obj_invalidate(disp->act_scr);
}

void lv_disp_set_bg_opa(lv_disp_t* disp, lv_opa_t opa)
{
    disp->bg_opa = opa;
    lv_obj_invalidate(disp->act_scr);
}

uint32_t lv_disp_get_inactive_time(const lv_disp_t* disp)
{
    if (disp)
        return lv_tick_elaps(disp->last_activity_time);
    // For null the answer is the shortest idle time of all displays, that is, of the one used
    // last; UINT32_MAX when there are none.
    uint32_t t = UINT32_MAX;
    for (lv_disp_t* d : s_disps)
        t = std::min(t, lv_tick_elaps(d->last_activity_time));
    return t;
}

void lv_disp_trig_activity(lv_disp_t* disp)
{
    if (!disp)
        disp = s_disp_def;
    if (disp)
        disp->last_activity_time = lv_tick_get();
}

lv_timer_t* _lv_disp_get_refr_timer(lv_disp_t* disp)
{
    return disp->refr_timer;
}

lv_obj_t* lv_disp_get_scr_act(lv_disp_t* disp)
{
    if (!disp)
        disp = s_disp_def;
    return disp ? disp->act_scr : nullptr;
}

lv_obj_t* lv_disp_get_layer_top(lv_disp_t* disp)
{
    if (!disp)
        disp = s_disp_def;
    return disp ? disp->top_layer : nullptr;
}

lv_obj_t* lv_disp_get_layer_sys(lv_disp_t* disp)
{
    if (!disp)
        disp = s_disp_def;
    return disp ? disp->sys_layer : nullptr;
}

void lv_disp_load_scr(lv_obj_t* scr)
{
    lv_disp_t* d = lv_obj_get_disp(scr);
    // Loading the screen that is already active sends no events and redraws nothing.
    if (!d || d->act_scr == scr)
        return;
    lv_obj_t* old = d->act_scr;
    if (old)
        lv_event_send(old, LV_EVENT_SCREEN_UNLOAD_START, nullptr);
    lv_event_send(scr, LV_EVENT_SCREEN_LOAD_START, nullptr);
    // The two START events go out while the old screen is still active; LOADED and UNLOADED follow
    // the switch, so their handlers already see scr as the active screen.
    d->act_scr = scr;
    lv_obj_invalidate(scr);
    lv_event_send(scr, LV_EVENT_SCREEN_LOADED, nullptr);
    if (old)
        lv_event_send(old, LV_EVENT_SCREEN_UNLOADED, nullptr);
}

void _lv_disp_core_deinit(void)
{
    while (!s_disps.empty())
        lv_disp_remove(s_disps.back());
    s_disp_def = nullptr;
}
