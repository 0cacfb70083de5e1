// Button captions.
//
// Threads: main-loop thread only.
#include "lv_ctl/xcaption.h"

#include "lv_ctl/txt_style.h"
#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"

namespace
{

lv_align_t placement_of(lv_text_align_t a)
{
    switch (a) {
    case LV_TEXT_ALIGN_LEFT: return LV_ALIGN_LEFT_MID;
    case LV_TEXT_ALIGN_RIGHT: return LV_ALIGN_RIGHT_MID;
    case LV_TEXT_ALIGN_AUTO: return LV_ALIGN_DEFAULT;
    default: return LV_ALIGN_CENTER;
    }
}

}  // namespace

txt_style_inf* caption_apply(const xml_node& node, lv_obj_t* label, std::string* txt)
{
    const lv_font_t* font = txt_font_of(node, "22");
    lv_text_align_t align = txt_align_of(xattr(node, "align", "center"));
    lv_obj_align(label, placement_of(align), (lv_coord_t)xattr_int(node, "ofs_x", "0"),
                 (lv_coord_t)xattr_int(node, "ofs_y", "0"));
    uint32_t colour = to_color(xattr(node, "up_txt_color", "000000"));
    *txt = xattr(node, "txt");
    txt_style_inf* style = txt_style_create(font, align, colour);
    lv_label_set_long_mode(label, LV_LABEL_LONG_WRAP);
    lv_obj_add_style(label, &style->style, LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_label_set_text(label, txt->c_str());
    return style;
}
