// Shared text styles and fonts.
//
// Threads: main-loop thread only.
#include "lv_ctl/txt_style.h"

#include <map>
#include <memory>
#include <tuple>

#include "lv_ctl/xattr.h"
#include "uilt/log.h"

namespace
{

typedef std::tuple<const lv_font_t*, lv_text_align_t, uint32_t> style_key;

std::map<style_key, std::unique_ptr<txt_style_inf>>& cache()
{
    static std::map<style_key, std::unique_ptr<txt_style_inf>> s_map_style;
    return s_map_style;
}

// clang-format off
const struct {
    int size;
    const lv_font_t* font;
} k_builtin[] = {
    {14, &lv_font_montserrat_14},
    {16, &lv_font_montserrat_16},
    {18, &lv_font_montserrat_18},
    {22, &lv_font_montserrat_22},
};
// clang-format on

}  // namespace

txt_style_inf* txt_style_create(const lv_font_t* font, lv_text_align_t align, uint32_t color)
{
    std::unique_ptr<txt_style_inf>& slot = cache()[style_key(font, align, color)];
    if (!slot) {
        slot.reset(new txt_style_inf{font, align, color, {}});
        lv_style_init(&slot->style);
        lv_style_set_text_align(&slot->style, align);
        lv_style_set_text_color(&slot->style, lv_color_hex(color));
        lv_style_set_text_font(&slot->style, font);
    }
    return slot.get();
}

const lv_font_t* txt_font_of(const xml_node& node, const char* def_size)
{
    int size = xattr_int(node, "ttf_size", def_size) & 0xFF;
    for (const auto& b : k_builtin) {
        if (b.size == size)
            return b.font;
    }
    return lv_font_default();
}

lv_text_align_t txt_align_of(const std::string& text)
{
    if (text == "left")
        return LV_TEXT_ALIGN_LEFT;
    if (text == "right")
        return LV_TEXT_ALIGN_RIGHT;
    if (text == "auto")
        return LV_TEXT_ALIGN_AUTO;
    return LV_TEXT_ALIGN_CENTER;
}

bool txt_db_id_usable(const xml_node& node)
{
    int db_id = xattr_int(node, "db_id");
    if (db_id <= 0)
        return true;
    // no text database behind the widget layer yet: no entry can be found
    log::d("db_id=%d,error", db_id);
    return false;
}
