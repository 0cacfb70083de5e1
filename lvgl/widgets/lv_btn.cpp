// Button widget.
//
// Threads: the toolkit's thread only.
#include "lv_btn.h"

// Makes a box that fits its content and leaves events and drawing to the base class; the
// constructor turns scrolling off and lets focus scroll the button into view.
static void btn_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

static lv_obj_t* btn_alloc()
{
    return new lv_btn_t;
}

const lv_obj_class_t lv_btn_class = {
    &lv_obj_class,    btn_constructor, nullptr, nullptr, nullptr, LV_SIZE_CONTENT, LV_SIZE_CONTENT, 0, 0,
    sizeof(lv_btn_t), btn_alloc,
};

lv_obj_t* lv_btn_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_btn_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}
