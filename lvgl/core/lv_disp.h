// Displays: the driver record, the draw buffer, screens and the top and
// system layers, invalidated areas and the refresh that renders them and
// hands them to flush_cb.
//
// Threads: the toolkit's thread only; lv_disp_flush_ready() may be called
// from the thread or interrupt that completes a flush.
#pragma once

#include "../draw/lv_draw.h"
#include "../misc/lv_timer.h"
#include "lv_obj.h"

#define LV_DISP_DEF_REFR_PERIOD 30
#define LV_INV_BUF_SIZE 32

typedef enum {
    LV_DISP_ROT_NONE = 0,
    LV_DISP_ROT_90,
    LV_DISP_ROT_180,
    LV_DISP_ROT_270,
} lv_disp_rot_t;

typedef struct _lv_disp_draw_buf_t {
    void* buf1;
    void* buf2;
    void* buf_act;
    uint32_t size;  // in pixels
    volatile int flushing;
    volatile int flushing_last;
    volatile uint32_t last_area : 1;
    volatile uint32_t last_part : 1;
} lv_disp_draw_buf_t;

struct _lv_disp_t;

typedef struct _lv_disp_drv_t {
    lv_coord_t hor_res;
    lv_coord_t ver_res;
    lv_coord_t physical_hor_res;
    lv_coord_t physical_ver_res;
    lv_coord_t offset_x;
    lv_coord_t offset_y;
    lv_disp_draw_buf_t* draw_buf;
    uint32_t direct_mode : 1;
    uint32_t full_refresh : 1;
    uint32_t sw_rotate : 1;
    uint32_t antialiasing : 1;
    uint32_t rotated : 2;
    uint32_t screen_transp : 1;
    uint32_t dpi : 10;
    void (*flush_cb)(struct _lv_disp_drv_t* disp_drv, const lv_area_t* area, lv_color_t* color_p);
    void (*rounder_cb)(struct _lv_disp_drv_t* disp_drv, lv_area_t* area);
    void (*set_px_cb)(struct _lv_disp_drv_t* disp_drv, uint8_t* buf, lv_coord_t buf_w, lv_coord_t x,
                      lv_coord_t y, lv_color_t color, lv_opa_t opa);
    void (*clear_cb)(struct _lv_disp_drv_t* disp_drv, uint8_t* buf, uint32_t size);
    void (*monitor_cb)(struct _lv_disp_drv_t* disp_drv, uint32_t time, uint32_t px);
    void (*wait_cb)(struct _lv_disp_drv_t* disp_drv);
    void (*clean_dcache_cb)(struct _lv_disp_drv_t* disp_drv);
    void (*drv_update_cb)(struct _lv_disp_drv_t* disp_drv);
    lv_color_t color_chroma_key;
    void* user_data;
} lv_disp_drv_t;

typedef struct _lv_disp_t {
    lv_disp_drv_t* driver;
    lv_timer_t* refr_timer;
    struct _lv_theme_t* theme;
    std::vector<lv_obj_t*> screens;
    lv_obj_t* act_scr;
    lv_obj_t* prev_scr;
    lv_obj_t* scr_to_load;
    lv_obj_t* top_layer;
    lv_obj_t* sys_layer;
    uint8_t del_prev : 1;
    lv_opa_t bg_opa;
    lv_color_t bg_color;
    const void* bg_img;
    lv_area_t inv_areas[LV_INV_BUF_SIZE];
    uint8_t inv_area_joined[LV_INV_BUF_SIZE];
    uint16_t inv_p;
    uint32_t last_activity_time;
    uint8_t rendering;
    lv_area_t flush_area;             // the area handed to flush_cb, kept until the flush is done
    std::vector<lv_color_t> rot_buf;  // software-rotated pixels of the area being flushed
} lv_disp_t;

void lv_disp_draw_buf_init(lv_disp_draw_buf_t* draw_buf, void* buf1, void* buf2, uint32_t size_in_px_cnt);
void lv_disp_drv_init(lv_disp_drv_t* driver);
lv_disp_t* lv_disp_drv_register(lv_disp_drv_t* driver);
void lv_disp_drv_update(lv_disp_t* disp, lv_disp_drv_t* new_drv);
void lv_disp_remove(lv_disp_t* disp);
void lv_disp_flush_ready(lv_disp_drv_t* disp_drv);
bool lv_disp_flush_is_last(lv_disp_drv_t* disp_drv);
void lv_disp_set_default(lv_disp_t* disp);
lv_disp_t* lv_disp_get_default(void);
lv_disp_t* lv_disp_get_next(lv_disp_t* disp);
lv_coord_t lv_disp_get_hor_res(lv_disp_t* disp);
lv_coord_t lv_disp_get_ver_res(lv_disp_t* disp);
lv_coord_t lv_disp_get_dpi(const lv_disp_t* disp);
lv_disp_draw_buf_t* lv_disp_get_draw_buf(lv_disp_t* disp);
void lv_disp_set_rotation(lv_disp_t* disp, lv_disp_rot_t rotation);
lv_disp_rot_t lv_disp_get_rotation(lv_disp_t* disp);
void lv_disp_set_bg_color(lv_disp_t* disp, lv_color_t color);
void lv_disp_set_bg_opa(lv_disp_t* disp, lv_opa_t opa);
uint32_t lv_disp_get_inactive_time(const lv_disp_t* disp);
void lv_disp_trig_activity(lv_disp_t* disp);
lv_timer_t* _lv_disp_get_refr_timer(lv_disp_t* disp);

lv_obj_t* lv_disp_get_scr_act(lv_disp_t* disp);
lv_obj_t* lv_disp_get_layer_top(lv_disp_t* disp);
lv_obj_t* lv_disp_get_layer_sys(lv_disp_t* disp);
void lv_disp_load_scr(lv_obj_t* scr);
static inline lv_obj_t* lv_scr_act(void)
{
    return lv_disp_get_scr_act(lv_disp_get_default());
}
static inline lv_obj_t* lv_layer_top(void)
{
    return lv_disp_get_layer_top(lv_disp_get_default());
}
static inline lv_obj_t* lv_layer_sys(void)
{
    return lv_disp_get_layer_sys(lv_disp_get_default());
}
static inline void lv_scr_load(lv_obj_t* scr)
{
    lv_disp_load_scr(scr);
}

static inline lv_coord_t lv_dpx(lv_coord_t n)
{
    return (lv_coord_t)((lv_disp_get_dpi(NULL) * n + 80) / 160);
}
#define LV_DPX(n) lv_dpx(n)

// Marks an area of the display (absolute coordinates) for redrawing;
// NULL forgets every marked area.
void _lv_inv_area(lv_disp_t* disp, const lv_area_t* area_p);
// Renders everything invalid on disp (NULL: every display) at once. Safe
// from inside a timer callback; a call from inside a refresh does nothing.
void lv_refr_now(lv_disp_t* disp);
void _lv_disp_refr_timer(lv_timer_t* timer);
lv_disp_t* _lv_refr_get_disp_refreshing(void);
void _lv_disp_core_deinit(void);
