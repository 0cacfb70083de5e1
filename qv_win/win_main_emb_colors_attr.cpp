// The colours page's needle colours: the needle chooser, the palette of
// 216 colours and the dropdowns of the view.
//
// Threads: main-loop thread only.
#include <cstring>
#include <string>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_emb_colors.h"
#include "qv_win/win_main_parts.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// draw_cell drops the rectangle it is handed, because the palette cells are ready-made widgets
// that set_needle_attribute_draw finds by index.
constexpr RECT k_palette_rect = {8, 900, 791, 1170};
constexpr uint32_t k_list_text = 0x333333;
constexpr uint32_t k_list_scrollbar = 0x4D6AB2;
constexpr lv_coord_t k_list_max_h = 200;
const char* const k_first_needle = "#01";
const char* const k_colour_mode = "RGB 216 Colors";

// The callbacks below are plain functions, so they reach the page through this pointer. It is
// private to this file; the colour order code keeps one of its own.
win_main_emb_colors* s_page = nullptr;

void draw_cell(void*, RECT, uint16_t index, uint16_t)
{
    if (s_page)
        s_page->set_needle_attribute_draw(index);
}

// The page is taken from s_page and not from the event's user data. Entering the view does not
// depend on this event: show_win_main_needle_attribute sets the index and the label itself.
void on_dropdown_needle(lv_event_t* e)
{
    if (lv_event_get_code(e) == LV_EVENT_VALUE_CHANGED && s_page)
        s_page->on_needle_chosen();
}

lv_obj_t* dropdown(xcont* host, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t radius)
{
    lv_obj_t* d = lv_dropdown_create(host ? host->lv_obj() : nullptr);
    lv_obj_set_pos(d, x, y);
    lv_obj_set_size(d, w, 46);
    lv_obj_set_style_text_font(d, &lv_font_montserrat_18, 0);
    lv_dropdown_set_selected_highlight(d, false);
    lv_obj_set_style_radius(d, radius, 0);
    lv_obj_set_style_border_opa(d, LV_OPA_TRANSP, 0);
    lv_dropdown_set_dir(d, LV_DIR_BOTTOM);
    // LVGL keeps the opened list as an object separate from the button, so font, radius and border
    // have to be set a second time on it.
    lv_obj_t* list = lv_dropdown_get_list(d);
    if (list) {
        lv_obj_set_style_max_height(list, k_list_max_h, 0);
        lv_obj_set_style_text_font(list, &lv_font_montserrat_18, 0);
        lv_obj_set_style_text_color(list, lv_color_hex(k_list_text), 0);
        lv_obj_set_style_text_align(list, LV_TEXT_ALIGN_CENTER, 0);
        lv_obj_set_style_bg_color(list, lv_color_hex(k_list_scrollbar), LV_PART_SCROLLBAR);
        lv_obj_set_style_border_opa(list, LV_OPA_TRANSP, 0);
        lv_obj_set_style_radius(list, radius, 0);
    }
    return d;
}

}  // namespace

void win_main_emb_colors::create_dropdowns()
{
    s_page = this;
    dropdown_needle = dropdown(cont_attribute_needle, 54, 5, 100, 0);
    // A new LVGL dropdown comes with sample options; they are removed here, and the needles are
    // filled in when the view is shown.
    lv_dropdown_clear_options(dropdown_needle);
    lv_obj_add_event_cb(dropdown_needle, on_dropdown_needle, LV_EVENT_VALUE_CHANGED, this);
    dropdown_color_mode = dropdown(cont_attribute_color_mode, 10, 5, 348, 2);
    lv_obj_set_style_text_align(dropdown_color_mode, LV_TEXT_ALIGN_CENTER, 0);
    lv_dropdown_set_options(dropdown_color_mode, k_colour_mode);
    if (lv_obj_t* list = lv_dropdown_get_list(dropdown_color_mode))
        lv_obj_set_pos(list, 0, 36);
}

// The chosen needle's colour and its "RGB/%03d" label.
void win_main_emb_colors::show_attribute_needle()
{
    // The stored colour counts from 0 and the label from 1: index 215 is shown as "RGB/216". A
    // colour picked from the palette fits in the eight bits of the cast.
    const uint16_t n = m_needle_color[attribute_needle_index];
    show_swatch(txt_attribute_needle_bg, Get216Color(static_cast<uint8_t>(n)) & 0xFFFFFF);
    set_widget_text(txt_attribute_needle_info, tprintf("RGB/%03d", n + 1));
}

// Starts the view on needle 1 and the first palette page. It does not load m_needle_color but
// shows what is already there, so the array has to be filled beforehand, as
// show_win_main_set_colors does.
void win_main_emb_colors::show_win_main_needle_attribute()
{
    set_color_view = MAIN_SET_COLOR_ATTRIBUTE;
    log::d("g_emb_param.stitchnumber = %d", g_emb_param.stitchnumber);
    std::string options;
    // stitchnumber is the index of the last needle, hence the inclusive test: a value of 2 gives
    // "#01\n#02\n#03". The second test keeps every option within the needle keys.
    for (int i = 0; i <= g_emb_param.stitchnumber && i < COLORS_NEEDLE_KEYS; i++)
        options += tprintf(i ? "\n#%02d" : "#%02d", i + 1);
    if (dropdown_needle) {
        // LVGL copies this option string, so the local one may go out of scope afterwards.
        lv_dropdown_set_options(dropdown_needle, options.c_str());
        lv_dropdown_set_selected(dropdown_needle, 0);
        // A text set this way replaces the selected option on the button, and LVGL keeps only the
        // pointer. It therefore has to outlive the call and be set again after each choice.
        lv_dropdown_set_text(dropdown_needle, k_first_needle);
    }
    attribute_needle_index = 0;
    show_attribute_needle();
    // Set before List_Draw, since draw_cell does nothing without a page.
    s_page = this;
    InitList(&set_needle_attribute_list, k_palette_rect, COLORS_PALETTE_ROWS, COLORS_PALETTE_COLUMNS,
             COLORS_PALETTE_SIZE, draw_cell);
    List_Draw(&set_needle_attribute_list);
}

void win_main_emb_colors::set_needle_attribute_draw(uint16_t index)
{
    // Turns a palette index into a cell of the current page: with the page starting at 40, index
    // 43 goes to cell 3. An index outside the page is dropped, as it would run past the widget
    // arrays.
    const int r = index - set_needle_attribute_list.cur_first_data_id;
    if (r < 0 || r >= COLORS_PALETTE_CELLS)
        return;
    show_swatch(txt_needle_attribute_bg_list[r], Get216Color(static_cast<uint8_t>(index)) & 0xFFFFFF);
    set_widget_text(txt_needle_attribute_list[r], tprintf("%03d", index + 1));
    set_widget_text(txt_needle_attribute_cur_page,
                    tprintf("%d", set_needle_attribute_list.cur_first_data_id / COLORS_PALETTE_CELLS + 1));
    // The division does not round up, so the total is right as long as the palette fills whole
    // pages.
    set_widget_text(txt_needle_attribute_all_page, tprintf("%d", COLORS_PALETTE_SIZE / COLORS_PALETTE_CELLS));
}

void win_main_emb_colors::click_win_main_needle_attribute(xobj* btn)
{
    if (set_color_view != MAIN_SET_COLOR_ATTRIBUTE || !btn)
        return;
    if (page_key(btn, btn_needle_attribute_list_pre, btn_needle_attribute_list_bck,
                 &set_needle_attribute_list))
        return;
    for (int r = 0; r < COLORS_PALETTE_CELLS; r++) {
        if (!btn_needle_attribute_list[r] || btn != btn_needle_attribute_list[r])
            continue;
        // The reverse of the step in set_needle_attribute_draw: first index of the page plus the
        // cell gives the palette index.
        const int colour = set_needle_attribute_list.cur_first_data_id + r;
        if (colour >= COLORS_PALETTE_SIZE)
            return;
        // Only the page's copy changes. Segments sewn with this needle now have another colour, so
        // the preview is scheduled for a rebuild as well.
        m_needle_color[attribute_needle_index] = static_cast<uint16_t>(colour);
        show_attribute_needle();
        schedule_initmem_refresh("needle_palette_pick");
        invalidate_color_sub_views_for_feedback();
        return;
    }
}

void win_main_emb_colors::on_needle_chosen()
{
    if (!dropdown_needle)
        return;
    const uint16_t sel = lv_dropdown_get_selected(dropdown_needle);
    // attribute_needle_index addresses m_needle_color without a further check, so a selection
    // beyond the needle keys is refused here.
    if (sel >= COLORS_NEEDLE_KEYS)
        return;
    attribute_needle_index = static_cast<uint8_t>(sel);
    // The text goes to a member and not to a local buffer because the dropdown keeps the pointer.
    // An option such as "#16" takes four of its ten bytes, the end mark included.
    lv_dropdown_get_selected_str(dropdown_needle, char_attribute_needle, sizeof(char_attribute_needle));
    lv_dropdown_set_text(dropdown_needle, char_attribute_needle);
    show_attribute_needle();
}
