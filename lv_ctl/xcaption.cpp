// Button captions.
//
// Threads: main-loop thread only.
#include "lv_ctl/xcaption.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xtxt.h"

namespace
{

// Finds a button's caption text and applies it to a label. caption_source comes first and may fail
// before a label exists; caption_apply then uses the source it filled.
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

bool caption_source(const xml_node& node, txt_source* src, DB_ID** entry)
{
    int db_id = xattr_int(node, "db_id");
    // A missing or non-numeric db_id reads as 0, so the text comes from the element and *entry is
    // left untouched.
    if (db_id <= 0) {
        *src = txt_source_of(node, "0");
        return true;
    }
    const TXT_INF* rec = nullptr;
    if (!txt_strict_entry(db_id, entry, &rec))
        return false;
    *src = txt_source_of(*rec);
    return true;
}

txt_style_inf* caption_apply(const xml_node& node, lv_obj_t* label, const txt_source& src, std::string* txt)
{
    lv_text_align_t align = txt_align_of(xattr(node, "align", "center"));
    // This places the label within its parent; the alignment of lines inside the label comes from
    // the style below.
    lv_obj_align(label, placement_of(align), (lv_coord_t)xattr_int(node, "ofs_x", "0"),
                 (lv_coord_t)xattr_int(node, "ofs_y", "0"));
    uint32_t colour = to_color(xattr(node, "up_txt_color", "000000"));
    *txt = src.txt;
    txt_style_inf key(src.key, align, colour, src.font);
    txt_style_inf* style = xtxt::create_style(&key);
    lv_label_set_long_mode(label, LV_LABEL_LONG_WRAP);
    // LVGL keeps a pointer to the style, not a copy, so it must live as long as the label uses it.
    lv_obj_add_style(label, &style->style, LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_label_set_text(label, txt->c_str());
    return style;
}
