// Start and end of the toolkit. It knows every part of the toolkit, so it
// sits above them all: it hands the default theme to the displays.
//
// Threads: the toolkit's thread.
#include "lv_init.h"

#include "core/lv_disp.h"
#include "core/lv_indev.h"
#include "draw/lv_draw_aa.h"
#include "draw/lv_draw_shadow.h"
#include "draw/lv_img_decoder.h"
#include "font/lv_font.h"
#include "font/lv_font_ft.h"
#include "misc/lv_anim.h"
#include "misc/lv_fs.h"
#include "misc/lv_timer.h"
#include "themes/lv_theme_default.h"

static bool s_inited = false;

void lv_init(void)
{
    if (s_inited)
        return;
    _lv_timer_core_init();
    _lv_anim_core_init();
    lv_fs_stdio_init();
    _lv_font_builtin_init();
    _lv_theme_set_disp_init_cb(_lv_theme_default_for_disp);
    s_inited = true;
}

bool lv_is_initialized(void)
{
    return s_inited;
}

void lv_deinit(void)
{
    if (!s_inited)
        return;
    _lv_indev_core_deinit();
    _lv_disp_core_deinit();
    _lv_anim_core_deinit();
    _lv_timer_core_deinit();
    _lv_img_cache_deinit();
    _lv_draw_shadow_cache_clear();
    _lv_aa_cache_clear();
    _lv_draw_arc_cache_clear();
    _lv_theme_set_disp_init_cb(nullptr);
    _lv_theme_default_deinit();
    _lv_font_builtin_deinit();
    _lv_ft_deinit_all();
    _lv_fs_deinit();
    s_inited = false;
}
