// The shared style table.
//
// Threads: see qv_style.h.
#include "lv_ctl/qv_style.h"

#include "uilt/log.h"

// Fills one array of shared styles from two constant tables and hands out pointers into it by
// number. qv_style_init empties the whole array, writes background and border for the ids named in
// k_rows through the two setters, then adds the shadows from k_shadows. Widgets get an entry's
// address from qv_style_of, so the array has to be initialised before a looked-up style is used.
// qv_style_deinit frees what the styles hold.
lv_style_t g_lv_style[k_qv_style_count];

namespace
{

// Marks an unused slot in a row's ids. The slot is skipped rather than ending the row, and the
// value is negative so that it cannot equal a real id, which is why ids are signed.
const int16_t k_end = -1;

// One row gives the same look to up to three ids. Colours RRGGBB.
struct style_row {
    int16_t ids[3];
    uint16_t radius;
    uint16_t bg_opa;
    // The fill runs from bg_color at the top to grad_color at the bottom; equal values give a flat
    // colour, as for id 109 with 0x405999 twice.
    uint32_t bg_color;
    uint32_t grad_color;
    uint16_t border_opa;
    uint16_t border_width;
    uint32_t border_color;
};

// clang-format off
const style_row k_rows[] = {
    //  ids                    radius  bg opa  bg        gradient  border opa  width  border
    {{0, k_end, k_end},        14,     255,    0xFFFFFF, 0xE9EBF3, 255,        1,     0xBBBBBB},
    {{1, k_end, k_end},        14,     255,    0xE8E8E8, 0xE8E8E8, 255,        1,     0x17418D},
    {{100, 103, 110},          0,      255,    0xCFD4E3, 0xCFD4E3, 0,          0,     0xCFD4E3},
    {{101, 105, 108},          0,      255,    0x4D6AB2, 0x4D6AB2, 0,          0,     0x4D6AB2},
    {{102, 104, k_end},        0,      255,    0xFFFFFF, 0xFFFFFF, 0,          0,     0xFFFFFF},
    {{106, k_end, k_end},      0,      255,    0xFFFFFF, 0xFFFFFF, 255,        1,     0xCFD4E3},
    {{107, k_end, k_end},      0,      255,    0x4D6AB2, 0x4D6AB2, 255,        1,     0x4D6AB2},
    {{109, k_end, k_end},      0,      255,    0x405999, 0x405999, 0,          0,     0x405999},
    {{111, k_end, k_end},      0,      255,    0xFFFFFF, 0xFFFFFF, 255,        2,     0xCFD4E3},
    {{112, k_end, k_end},      0,      255,    0xFFFFFF, 0xFFFFFF, 255,        2,     0x4D6AB2},
    {{113, k_end, k_end},      0,      0,      0x333333, 0x333333, 0,          0,     0xCFD4E3},
    {{114, k_end, k_end},      0,      255,    0xFFFFFF, 0xFFFFFF, 0,          0,     0xBBBBBB},
    {{115, k_end, k_end},      0,      255,    0x17418D, 0x17418D, 0,          0,     0xBBBBBB},
    {{116, k_end, k_end},      0,      255,    0xF0F0F0, 0xF0F0F0, 0,          0,     0xBBBBBB},
    {{117, k_end, k_end},      0,      255,    0xCFD4E3, 0xCFD4E3, 0,          0,     0xBBBBBB},
    {{118, k_end, k_end},      0,      255,    0xF8F8F8, 0xF8F8F8, 0,          0,     0xBBBBBB},
    {{119, k_end, k_end},      0,      255,    0xF1F3F9, 0xF1F3F9, 0,          0,     0xBBBBBB},
    {{120, k_end, k_end},      6,      255,    0x4D6AB2, 0x4D6AB2, 0,          0,     0x4D6AB2},
    {{121, k_end, k_end},      0,      255,    0x8599CA, 0x8599CA, 0,          0,     0x8599CA},
    {{122, k_end, k_end},      80,     255,    0xCFD4E3, 0xFFFFFF, 0,          0,     0x8599CA},
    {{198, 199, 302},          0,      0,      0xFFFFFF, 0xFFFFFF, 0,          0,     0xFFFFFF},
    {{202, 203, k_end},        0,      125,    0x000000, 0x000000, 0,          0,     0x999999},
    {{204, k_end, k_end},      0,      255,    0xFDF5E6, 0xFDF5E6, 0,          0,     0x999999},
    {{205, k_end, k_end},      0,      255,    0xFFE7BA, 0xFFE7BA, 0,          0,     0x999999},
    {{206, k_end, k_end},      0,      255,    0xF1F3F9, 0xF1F3F9, 0,          0,     0x999999},
    {{207, k_end, k_end},      0,      255,    0xCFD4E3, 0xCFD4E3, 0,          0,     0xCFD4E3},
    {{208, k_end, k_end},      0,      0,      0x000000, 0x000000, 0,          0,     0x000000},
    {{209, k_end, k_end},      0,      125,    0xCFD4E3, 0xCFD4E3, 0,          0,     0xBBBBBB},
    {{210, k_end, k_end},      0,      255,    0xFFF2F2, 0xFFF2F2, 0,          0,     0x999999},
    {{211, k_end, k_end},      0,      255,    0xF0D2D2, 0xF0D2D2, 0,          0,     0x999999},
    {{220, k_end, k_end},      0,      255,    0xFFFFFF, 0xFFFFFF, 0,          0,     0xCFD4E3},
    {{221, k_end, k_end},      0,      255,    0xCFD4E3, 0xCFD4E3, 0,          0,     0xCFD4E3},
    {{222, k_end, k_end},      0,      255,    0xD2D7E7, 0xD2D7E7, 255,        1,     0xCFD4E3},
    {{223, k_end, k_end},      0,      255,    0xD9D9D9, 0xD9D9D9, 0,          0,     0xD9D9D9},
    {{300, k_end, k_end},      8,      200,    0xF5F5F5, 0xEEEEEE, 60,         1,     0xD0D0D0},
    {{301, k_end, k_end},      8,      230,    0xE0E0E0, 0xD5D5D5, 80,         1,     0xBBBBBB},
};

// Shadow settings for ids that k_rows also fills. The ids index the array without a range check,
// so they must stay below k_qv_style_count.
struct shadow_row {
    uint16_t id;
    int16_t width;
    int16_t ofs_x;
    int16_t ofs_y;
    uint32_t color;
    lv_opa_t opa;
};

const shadow_row k_shadows[] = {
    // id   width  ofs x  ofs y  colour    opa
    {300,   4,     0,     2,     0x000000, 30},
    {301,   2,     0,     1,     0x000000, 15},
};
// clang-format on

bool valid(uint16_t id)
{
    return id < k_qv_style_count;
}

}  // namespace

void setstylerbase(uint16_t id, uint16_t radius, uint16_t opa, uint32_t color, uint32_t grad_color)
{
    if (!valid(id))
        return;
    lv_style_t* s = &g_lv_style[id];
    lv_style_set_radius(s, radius);
    // The cast keeps the low 8 bits: 255 stays opaque, but 256 would become 0 and hide the
    // background.
    lv_style_set_bg_opa(s, (lv_opa_t)opa);
    lv_style_set_bg_color(s, lv_color_hex(color));
    lv_style_set_bg_grad_color(s, lv_color_hex(grad_color));
    // Without a direction the toolkit does not draw the gradient colour.
    lv_style_set_bg_grad_dir(s, LV_GRAD_DIR_VER);
    // Clears any shadow, so a shadow for this id has to be set after this call.
    lv_style_set_shadow_width(s, 0);
}

void setstylerborder(uint16_t id, uint16_t opa, uint16_t wide, uint32_t color)
{
    if (!valid(id))
        return;
    lv_style_t* s = &g_lv_style[id];
    lv_style_set_border_opa(s, (lv_opa_t)opa);
    lv_style_set_border_width(s, wide);
    lv_style_set_border_color(s, lv_color_hex(color));
}

void qv_style_init()
{
    // lv_style_init wipes an entry without freeing its properties, so a second qv_style_init needs
    // qv_style_deinit before it. All 400 entries are initialised, which makes an id without a row
    // a valid empty style.
    for (lv_style_t& s : g_lv_style)
        lv_style_init(&s);
    for (const style_row& r : k_rows) {
        for (int16_t id : r.ids) {
            if (id == k_end)
                continue;
            setstylerbase((uint16_t)id, r.radius, r.bg_opa, r.bg_color, r.grad_color);
            setstylerborder((uint16_t)id, r.border_opa, r.border_width, r.border_color);
        }
    }
    // Runs after the rows because setstylerbase sets the shadow width to 0. Style 300, for
    // example, ends with width 4, moved 2 pixels down, at opacity 30 of 255.
    for (const shadow_row& r : k_shadows) {
        lv_style_t* s = &g_lv_style[r.id];
        lv_style_set_shadow_width(s, r.width);
        lv_style_set_shadow_ofs_x(s, r.ofs_x);
        lv_style_set_shadow_ofs_y(s, r.ofs_y);
        lv_style_set_shadow_color(s, lv_color_hex(r.color));
        lv_style_set_shadow_opa(s, r.opa);
    }
}

void qv_style_deinit()
{
    // Frees each style's property memory. Widgets hold pointers to these styles, not copies, so
    // none should still be using them.
    for (lv_style_t& s : g_lv_style)
        lv_style_reset(&s);
}

lv_style_t* qv_style_of(long id, const std::string& who)
{
    // The id is checked as a long before anything narrows it: 65536 cast to uint16_t would be 0
    // and pass as a real style.
    if (id < 0 || id >= k_qv_style_count) {
        log::d("style id=%ld of %s is outside 0..%d, ignored", id, who.c_str(), k_qv_style_count - 1);
        return nullptr;
    }
    return &g_lv_style[id];
}
