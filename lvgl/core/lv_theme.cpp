// Themes applied to new objects.
//
// Threads: the toolkit's thread only.
#include "lv_theme.h"

#include "lv_disp.h"

// Finds the theme of an object's display and runs its callback on the object; a missing display,
// theme or callback means nothing is applied, and one stored initialiser supplies themes for
// displays.
static lv_theme_disp_init_cb_t s_disp_init_cb = nullptr;

lv_theme_t* lv_theme_get_from_obj(lv_obj_t* obj)
{
    lv_disp_t* d = obj ? lv_obj_get_disp(obj) : lv_disp_get_default();
    return d ? d->theme : nullptr;
}

void lv_theme_apply(lv_obj_t* obj)
{
    lv_theme_t* th = lv_theme_get_from_obj(obj);
    if (th && th->apply_cb)
        th->apply_cb(th, obj);
}

void _lv_theme_set_disp_init_cb(lv_theme_disp_init_cb_t cb)
{
    s_disp_init_cb = cb;
}

lv_theme_t* _lv_theme_init_for_disp(lv_disp_t* disp)
{
    return s_disp_init_cb ? s_disp_init_cb(disp) : nullptr;
}
