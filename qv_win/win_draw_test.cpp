// The drawing board: building the window, the palette and the pen preview,
// the density list, the paint and stitch views, saving and the clicks.
//
// Threads: main-loop thread only.
#include "qv_win/win_draw_test.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "design/qv_emb_store.h"
#include "design/qv_render.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xswitch.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(win_draw_test);

namespace
{

// the list of densities over the tool row
const lv_coord_t k_list_x = 280, k_list_y = 15, k_list_w = 150, k_list_h = 50, k_list_max_h = 400;
constexpr float k_density_min = 0.3f, k_density_max = 1.2f, k_density_default = 0.6f;
// the pen preview, the width slider and the separator on the palette panel
const lv_coord_t k_pen_x = 200, k_pen_y = 200;
const lv_coord_t k_slider_x = 310, k_slider_y = 222, k_slider_w = 280, k_slider_h = 24;
const lv_coord_t k_sep_x = 121, k_sep_y = 195, k_sep_w = 567, k_sep_h = 1;
const uint32_t k_sep_color = 0x8FAFCF;
const uint32_t k_outline_color = 0x4D6AB2;
const uint32_t k_ring_color = 0xFF333333;
constexpr int k_outline_on = 3;
const lv_coord_t k_swatch_margin = 6;
constexpr uint32_t k_opaque = 0xFF000000;
// the display of the millimetre scale when its dpi is not believable
constexpr float k_diagonal_mm = 254.0f;
const lv_coord_t k_default_hor = 800, k_default_ver = 1280;
constexpr const char* k_drawing_pattern = "paintview%u.dst";

// The drawing board shown (the toolkit's plain callbacks reach it so).
win_draw_test* p_this = nullptr;

template <class T>
T* widget(xobj* root, const char* name)
{
    // A missing name and a widget of another type both end as null, so callers test the pointer
    // before use; the log line is the only trace of a layout that does not match.
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("drawing board: no widget %s", name);
    return w;
}

// The canvas's events go to its window at once.
void canvas_draw_event_cb(lv_event_t* e)
{
    // The user data is the canvas given at registration in create_canvas; without a window or a
    // handler on it the event is dropped.
    xobj* w = static_cast<xobj*>(lv_event_get_user_data(e));
    xwin* root = w ? w->get_xwin() : nullptr;
    if (root && root->p_call)
        root->p_call->OnLvEvent(w, e);
}

float clamp_density(float d)
{
    return d < k_density_min ? k_density_min : d > k_density_max ? k_density_max : d;
}

int density_index_of(float d)
{
    // The 0.5 rounds to the nearest step. For 0.6 the product is about 3, and plain truncation
    // could turn a float just under 3 into option 2. The clamp before it and the bounds after it
    // keep the index within 0 to 9.
    int i = (int)((clamp_density(d) - k_density_min) * 10 + 0.5f);
    return i < 0 ? 0 : i >= DRAW_DENSITY_OPTIONS ? DRAW_DENSITY_OPTIONS - 1 : i;
}

}  // namespace

win_draw_test::~win_draw_test()
{
    // OnExit sets the pointers it frees to null, so these deletes do nothing after it and only
    // matter when the window is destroyed without that call.
    delete[] m_draw_buf;
    delete[] m_stitch_buf;
    delete m_canvas_pen;
    delete m_slider;
    if (p_this == this)
        p_this = nullptr;
}

// ---- building -------------------------------------------------------------------------------

void win_draw_test::OnInit()
{
    p_this = this;
    // The lookup comes first because everything below works through the widget pointers it fills.
    find_widgets();
    // The visible key of each pair must agree with the initial flags: paint view, eraser off,
    // SIGNATURE pen, palette open. The switch handlers later flip flag and keys together.
    show_widget(btn_fab_pv, true);
    show_widget(btn_fab_st, false);
    show_widget(btn_toggle_ui_off, false);
    show_widget(btn_eraser_on, false);
    show_widget(btn_pen_mode_doodle, false);
    create_density_list();
    create_pen_preview();
    // Set before set_color below, which draws the preview at this width, and equal to the slider's
    // starting value, so that OnPaint sees a change only when the slider moves.
    m_pen_width = g_pen_width;
    if (palette_panel && palette_panel->lv_obj()) {
        m_slider = new xslider(palette_panel);
        m_slider->set_range(DRAW_PEN_MIN, DRAW_PEN_MAX);
        m_slider->set_value(g_pen_width, LV_ANIM_OFF);
        lv_obj_set_pos(m_slider->lv_obj(), k_slider_x, k_slider_y);
        lv_obj_set_size(m_slider->lv_obj(), k_slider_w, k_slider_h);
        m_slider->show();
        m_separator = lv_obj_create(palette_panel->lv_obj());
        lv_obj_set_pos(m_separator, k_sep_x, k_sep_y);
        lv_obj_set_size(m_separator, k_sep_w, k_sep_h);
        lv_obj_set_style_bg_color(m_separator, lv_color_hex(k_sep_color), 0);
        lv_obj_set_style_bg_opa(m_separator, LV_OPA_COVER, 0);
        lv_obj_set_style_border_width(m_separator, 0, 0);
        lv_obj_set_style_radius(m_separator, 0, 0);
        // a touch on the panel stays on it and does not draw beneath
        lv_obj_add_flag(palette_panel->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    }
    for (int i = 0; i < DRAW_PALETTE; i++) {
        if (!btn_color[i] || !btn_color[i]->lv_obj())
            continue;
        lv_obj_t* o = btn_color[i]->lv_obj();
        // the colour as a swatch on the key, which keeps its own looks
        lv_obj_t* swatch = lv_obj_create(o);
        lv_obj_set_pos(swatch, k_swatch_margin, k_swatch_margin);
        // The margin is taken off both sides: a key 60 pixels wide gets a swatch of 48.
        lv_obj_set_size(swatch, (lv_coord_t)(btn_color[i]->w() - 2 * k_swatch_margin),
                        (lv_coord_t)(btn_color[i]->h() - 2 * k_swatch_margin));
        lv_obj_set_style_bg_color(swatch, lv_color_hex(getPaletteColor(i) & 0xFFFFFF), 0);
        lv_obj_set_style_bg_opa(swatch, LV_OPA_COVER, 0);
        // The last palette entry is the white one; the thin border keeps its edge visible on a
        // light key.
        lv_obj_set_style_border_width(swatch, i == DRAW_PALETTE - 1 ? 1 : 0, 0);
        lv_obj_set_style_border_color(swatch, lv_color_hex(k_sep_color), 0);
        lv_obj_set_style_radius(swatch, 0, 0);
        // A clickable child would take the touch for itself; without the flag the press reaches
        // the colour key.
        lv_obj_clear_flag(swatch, LV_OBJ_FLAG_CLICKABLE);
        lv_obj_set_style_outline_color(o, lv_color_hex(k_outline_color), 0);
        lv_obj_set_style_outline_opa(o, LV_OPA_COVER, 0);
        lv_obj_set_style_outline_pad(o, 0, 0);
        // The outline is prepared here but has no width yet; set_color widens it on the chosen
        // key.
        lv_obj_set_style_outline_width(o, 0, 0);
    }
    m_stroke_color_index = g_pen_color_index;
    set_color(g_pen_color_index);
    show_widget(eraser_cursor, false);
    // create_canvas sets m_cw and m_ch, which the view size and the stitch buffer below depend on.
    create_canvas();
    reset_stroke_engine();
    m_pathInfo.setViewSize(m_cw, m_ch);
    m_stitch_buf = new uint32_t[(size_t)m_cw * m_ch]();
    // The stitch buffer holds only zeros so far; the flag makes the first switch to the stitch
    // view render it.
    m_stitch_dirty = true;
    log::d("OnInit: complete");
}

void win_draw_test::find_widgets()
{
    xobj* r = p_xwin;
    btn_back = widget<qvbtn2>(r, "btn_back");
    btn_save = widget<qvbtn2>(r, "btn_save");
    btn_clean = widget<qvbtn2>(r, "btn_clean");
    btn_density = widget<qvbtn2>(r, "btn_density");
    btn_fab_pv = widget<qvbtn2>(r, "btn_fab_pv");
    btn_fab_st = widget<qvbtn2>(r, "btn_fab_st");
    btn_eraser_pen = widget<qvbtn2>(r, "btn_eraser_pen");
    btn_eraser_on = widget<qvbtn2>(r, "btn_eraser_on");
    btn_pen_mode_sig = widget<qvbtn2>(r, "btn_pen_mode_sig");
    btn_pen_mode_doodle = widget<qvbtn2>(r, "btn_pen_mode_doodle");
    btn_fill_page = widget<qvbtn2>(r, "btn_fill_page");
    btn_stroke_color = widget<qvbtn2>(r, "btn_stroke_color");
    btn_toggle_ui = widget<qvbtn2>(r, "btn_toggle_ui");
    btn_toggle_ui_off = widget<qvbtn2>(r, "btn_toggle_ui_off");
    palette_panel = widget<xcont>(r, "palette_panel");
    toolbar_bottom = widget<xcont>(r, "toolbar_bottom");
    // The names carry two digits, from btn_color_00 to btn_color_15, and the number is the palette
    // index.
    for (int i = 0; i < DRAW_PALETTE; i++)
        btn_color[i] = widget<qvbtn2>(r, tprintf("btn_color_%02d", i).c_str());
    eraser_cursor = widget<ximg>(r, "eraser_cursor");
    canvas_draw = widget<xcanvas>(r, "canvas_draw");
}

void win_draw_test::create_density_list()
{
    if (!toolbar_bottom || !toolbar_bottom->lv_obj())
        return;
    // The closed box is made invisible and untouchable: btn_density lies over it, shows the value
    // and opens it from OnClicked. Only the drop-down's popup list is meant to be seen.
    lv_obj_t* dd = lv_dropdown_create(toolbar_bottom->lv_obj());
    m_density_list = dd;
    lv_obj_set_pos(dd, k_list_x, k_list_y);
    lv_obj_set_size(dd, k_list_w, k_list_h);
    // The tool row is at the bottom, so the list opens upwards.
    lv_dropdown_set_dir(dd, LV_DIR_TOP);
    lv_obj_set_style_bg_opa(dd, LV_OPA_TRANSP, 0);
    lv_obj_set_style_border_opa(dd, LV_OPA_TRANSP, 0);
    lv_obj_set_style_text_opa(dd, LV_OPA_TRANSP, 0);
    lv_dropdown_set_symbol(dd, nullptr);
    lv_obj_clear_flag(dd, LV_OBJ_FLAG_CLICKABLE);
    rebuild_density_options();
    // The popup is an object of its own beside the box, so the transparent styles above do not
    // reach it and its looks are set separately.
    if (lv_obj_t* list = lv_dropdown_get_list(dd)) {
        lv_obj_set_scrollbar_mode(list, LV_SCROLLBAR_MODE_OFF);
        lv_obj_set_style_bg_opa(list, LV_OPA_TRANSP, LV_PART_SCROLLBAR);
        lv_obj_set_style_text_font(list, &lv_font_montserrat_18, 0);
        lv_obj_set_style_text_align(list, LV_TEXT_ALIGN_CENTER, 0);
        lv_obj_set_style_radius(list, 0, 0);
        lv_obj_set_style_border_width(list, 0, 0);
        lv_obj_set_style_max_height(list, k_list_max_h, 0);
    }
    // Registered after the first filling; later refills are kept from the handler by
    // m_rebuilding_options.
    lv_obj_add_event_cb(dd, lv_event_dropdown_density, LV_EVENT_VALUE_CHANGED, this);
    if (btn_density && btn_density->lv_obj()) {
        // The key must lie above the box created after it, or the box would cover it.
        lv_obj_move_foreground(btn_density->lv_obj());
        if (btn_density->get_xlab())
            btn_density->get_xlab()->show();
    }
}

void win_draw_test::create_pen_preview()
{
    if (!palette_panel || !palette_panel->lv_obj())
        return;
    m_canvas_pen = new xcanvas(palette_panel);
    // The canvas shows m_cvs_buf itself, so redraw_pen_size only writes pixels and invalidates.
    // The array is a member, and both OnExit and the destructor delete the canvas before it goes.
    m_canvas_pen->set_raw_buffer(m_cvs_buf, DRAW_PEN_PREVIEW, DRAW_PEN_PREVIEW, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_obj_set_pos(m_canvas_pen->lv_obj(), k_pen_x, k_pen_y);
    lv_obj_set_style_bg_opa(m_canvas_pen->lv_obj(), LV_OPA_TRANSP, 0);
}

void win_draw_test::create_canvas()
{
    m_cw = DRAW_CANVAS_W;
    m_ch = DRAW_CANVAS_H;
    // Allocated and filled even when the canvas widget is missing, so that page fills have a
    // buffer to work on. At 760 x 1100 it holds 836000 pixels, about 3.3 MB. new[] leaves them
    // unset, hence the fill before the canvas gets the buffer.
    m_draw_buf = new uint32_t[(size_t)m_cw * m_ch];
    m_canvas_bg_color = DRAW_PAGE_WHITE;
    fill_canvas(m_canvas_bg_color);
    if (!canvas_draw || !canvas_draw->lv_obj())
        return;
    canvas_draw->set_raw_buffer(m_draw_buf, m_cw, m_ch, LV_IMG_CF_TRUE_COLOR);
    lv_obj_add_flag(canvas_draw->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    // With the press locked, a finger sliding off the edge keeps sending its events to the canvas
    // and the stroke goes on; canvas_point then clamps the point to the border.
    lv_obj_add_flag(canvas_draw->lv_obj(), LV_OBJ_FLAG_PRESS_LOCK);
    lv_obj_add_event_cb(canvas_draw->lv_obj(), canvas_draw_event_cb, LV_EVENT_ALL, canvas_draw);
}

void win_draw_test::fill_canvas(uint32_t rgb)
{
    if (!m_draw_buf)
        return;
    // The alpha byte is forced to opaque whatever the caller passes, so 0xFFFFFF becomes
    // 0xFFFFFFFF. The fill also wipes strokes already drawn and does not invalidate; both are left
    // to the caller.
    const uint32_t px = k_opaque | (rgb & 0xFFFFFF);
    for (size_t i = 0, n = (size_t)m_cw * m_ch; i < n; i++)
        m_draw_buf[i] = px;
}

void win_draw_test::OnExit()
{
    delete[] m_draw_buf;
    delete[] m_stitch_buf;
    m_draw_buf = m_stitch_buf = nullptr;
    delete m_canvas_pen;
    delete m_slider;
    m_canvas_pen = nullptr;
    m_slider = nullptr;
    // The list is a bare toolkit object with no wrapper to delete it. Once its pointer is null,
    // the density functions return without touching it.
    if (m_density_list)
        lv_obj_del(m_density_list);
    m_density_list = nullptr;
}

// ---- visits ---------------------------------------------------------------------------------

void win_draw_test::OnShow()
{
    // A visit starts from the global pen colour and width and leaves the page-colour mode,
    // whatever the last visit ended with.
    m_pen_color = getPaletteColor(g_pen_color_index);
    m_stroke_color_index = m_cur_color_index = g_pen_color_index;
    m_is_fill_mode = false;
    set_color(g_pen_color_index);
    // set_pen_width only raises the maximum pen size, so this is where it comes down again to the
    // current width.
    m_pen_thickness = m_max_pen_size = (float)g_pen_width;
    // The density is a global that may have changed since the last visit, so an earlier stitch
    // picture is not reused.
    m_stitch_dirty = true;
    // A value of 0.01 or less counts as not set and leaves the index as it was, initially 3 for
    // 0.6; buildEmbStParam applies the same threshold.
    if (g_paint_param.density > 0.01f)
        m_density_index = density_index_of(g_paint_param.density);
    if (btn_density)
        btn_density->set_txt(tprintf("%.1f", (double)(k_density_min + 0.1f * m_density_index)));
}

void win_draw_test::OnPaint()
{
    // The slider is polled on each paint instead of sending an event. Without a slider the value
    // is 0, which the test below ignores.
    const int v = m_slider ? m_slider->get_value() : 0;
    if (v != m_pen_width && v > 0)
        set_pen_width(v);
}

void win_draw_test::set_pen_width(int width)
{
    // The global is written too, so the next visit starts with this width.
    m_pen_width = g_pen_width = width;
    m_pen_thickness = (float)width;
    // The maximum only grows here: from 45, a width of 60 raises it to 60, and a later 20 leaves
    // it at 60 until the next OnShow.
    if (m_max_pen_size < (float)width)
        m_max_pen_size = (float)width;
    redraw_pen_size();
}

// ---- palette and pen preview ------------------------------------------------------------------

void win_draw_test::set_color(int index)
{
    // An index outside the palette changes nothing, neither the highlight nor the preview.
    if (index < 0 || index >= DRAW_PALETTE)
        return;
    // Only the highlight and the preview follow from this call. Whether the colour goes to the pen
    // or to the page is for the callers to store, as on_palette does.
    m_cur_color_index = index;
    for (int i = 0; i < DRAW_PALETTE; i++) {
        if (!btn_color[i])
            continue;
        btn_color[i]->set_checked(i == index);
        if (btn_color[i]->lv_obj())
            lv_obj_set_style_outline_width(btn_color[i]->lv_obj(), i == index ? k_outline_on : 0, 0);
    }
    redraw_pen_size();
}

void win_draw_test::redraw_pen_size()
{
    const int side = DRAW_PEN_PREVIEW, c = side / 2;
    // For the other colours the background is zero, which is transparent in the canvas's alpha
    // format, so the panel shows around the dot.
    const uint32_t bg =
        m_cur_color_index == DRAW_PALETTE - 1 ? k_opaque : 0;  // the white entry shows on black
    for (uint32_t& p : m_cvs_buf)
        p = bg;
    // Width 100 maps to a radius of 29.5, leaving 4 pixels to the border of the 67-pixel square.
    // After truncation, width 100 gives 29, width 45 gives 13 and the slider's minimum of 13 gives
    // 3.
    const float r_max = side / 2.0f - 4;
    int r = (int)std::max(1.0f, (float)m_pen_width * r_max / 100.0f);
    const uint32_t color = getPaletteColor(m_cur_color_index);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
            if (d2 <= r * r)
                m_cvs_buf[y * side + x] = color;
            // Small dots, up to width 20, get a dark rim one pixel wide over the colour. With
            // radius 3 it covers the pixels whose squared distance is between 4 and 9.
            if (r <= 5 && d2 <= r * r && d2 >= (r - 1) * (r - 1))
                m_cvs_buf[y * side + x] = k_ring_color;
        }
    if (m_canvas_pen)
        m_canvas_pen->invalidate();
}

void win_draw_test::on_palette(int i)
{
    set_color(i);
    // In this mode the key recolours the page and leaves the pen's colour and the global index
    // alone.
    if (m_is_fill_mode) {
        m_fill_color_index = i;
        m_canvas_bg_color = getPaletteColor(i) & 0xFFFFFF;
        // The order matters: the fill overwrites the strokes in the same buffer, and
        // reRenderAllStrokes puts them back on the new page colour.
        fill_canvas(m_canvas_bg_color);
        reRenderAllStrokes();
        if (canvas_draw)
            canvas_draw->invalidate();
        // The stitch view is painted on the same page colour, so its picture is out of date too.
        m_stitch_dirty = true;
        // the preview keeps showing the pen; the highlight stays on the page colour
        const int highlight = m_cur_color_index;
        // redraw_pen_size takes its colour from this member, so the index is swapped for the one
        // call and then restored.
        m_cur_color_index = m_stroke_color_index;
        redraw_pen_size();
        m_cur_color_index = highlight;
        return;
    }
    m_stroke_color_index = i;
    // Kept in the global so that OnShow finds the same pen colour at the next visit.
    g_pen_color_index = i;
    m_pen_color = getPaletteColor(i);
}

// ---- the density list -------------------------------------------------------------------------

void win_draw_test::rebuild_density_options()
{
    if (!m_density_list)
        return;
    // The flag makes the change handler ignore events raised while the options are being replaced;
    // otherwise a refill could count as a choice.
    m_rebuilding_options = true;
    lv_dropdown_clear_options(m_density_list);
    for (int i = 0; i < DRAW_DENSITY_OPTIONS; i++) {
        char option[24];
        // The mark is part of the option's text, so the whole list is rebuilt to move it. With
        // index 3 the fourth line reads "-> 0.6" and the others start with two spaces.
        snprintf(option, sizeof(option), "%s %s", i == m_density_index ? "->" : "  ",
                 tprintf("%.1f", (double)(k_density_min + 0.1f * i)).c_str());
        lv_dropdown_add_option(m_density_list, option, (uint32_t)i);
    }
    lv_dropdown_set_selected(m_density_list, (uint16_t)m_density_index);
    m_rebuilding_options = false;
}

void win_draw_test::lv_event_dropdown_density(lv_event_t* e)
{
    auto* w = static_cast<win_draw_test*>(lv_event_get_user_data(e));
    if (!w || w->m_rebuilding_options || !w->m_density_list)
        return;
    w->choose_density_option(lv_dropdown_get_selected(w->m_density_list));
}

void win_draw_test::choose_density_option(uint16_t option)
{
    if (!m_density_list)
        return;
    // From the change handler the option is already selected. A direct call selects it first, with
    // the flag up so that the handler does not run the choice a second time.
    if (lv_dropdown_get_selected(m_density_list) != option) {
        m_rebuilding_options = true;
        lv_dropdown_set_selected(m_density_list, option);
        m_rebuilding_options = false;
    }
    char text[32] = {};
    lv_dropdown_get_selected_str(m_density_list, text, sizeof(text));
    const char* p = text;
    // The value is read back from the option's text, so the mark has to be skipped: in "-> 0.6"
    // the scan stops at the 0. A text without digits gives 0, which the clamp raises to 0.3.
    while (*p && !((*p >= '0' && *p <= '9') || *p == '.'))
        p++;
    const float density = clamp_density((float)atof(p));
    m_density_index = density_index_of(density);
    // buildEmbStParam reads this global, so the choice affects both the stitch view and the next
    // save.
    g_paint_param.density = density;
    m_stitch_dirty = true;
    if (btn_density)
        btn_density->set_txt(tprintf("%.1f", (double)density));
    log::d("density changed: %.1f (idx=%d)", (double)density, m_density_index);
}

bool win_draw_test::density_list_open() const
{
    return m_density_list && lv_dropdown_is_open(m_density_list);
}

void win_draw_test::close_density_list()
{
    if (density_list_open())
        lv_dropdown_close(m_density_list);
}

// ---- the views --------------------------------------------------------------------------------

_EmbStParam win_draw_test::buildEmbStParam() const
{
    lv_disp_t* disp = lv_disp_get_default();
    const lv_coord_t dpi = disp ? lv_disp_get_dpi(disp) : 0;
    float mm_per_px;
    // Only a dpi from 11 to 999 is believed. At 160 dpi a pixel is 25.4 / 160 = 0.15875 mm, which
    // makes the 760-pixel canvas about 120.7 mm wide.
    if (dpi > 10 && dpi < 1000) {
        mm_per_px = 25.4f / (float)dpi;
    } else {
        lv_coord_t w = disp ? lv_disp_get_hor_res(disp) : 0, h = disp ? lv_disp_get_ver_res(disp) : 0;
        if (w <= 0)
            w = k_default_hor;
        if (h <= 0)
            h = k_default_ver;
        // Otherwise the scale comes from an assumed diagonal of 254 mm: 800 x 1280 has a diagonal
        // of about 1509 pixels, so a pixel is about 0.168 mm.
        mm_per_px = k_diagonal_mm / std::sqrt((float)w * w + (float)h * h);
    }
    _EmbStParam p{};
    p.hight = (float)m_ch * mm_per_px;
    p.width = (float)m_cw * mm_per_px;
    // The scale in millimetres per pixel, as saving needs it; renderStitchView replaces it with 1.
    p.hightrate = mm_per_px;
    p.density = g_paint_param.density > 0.01f ? g_paint_param.density : k_density_default;
    p.st_ratio = SATIN_DEFAULT_ST_RATIO;
    p.ps_ratio = SATIN_DEFAULT_PS_RATIO;
    p.repair = 0;
    return p;
}

bool win_draw_test::renderStitchView()
{
    if (!m_stitch_buf)
        return false;
    // The page is painted before anything can fail, so an empty or failed rendering shows a blank
    // page instead of the previous stitches.
    const uint32_t page = k_opaque | (m_canvas_bg_color & 0xFFFFFF);
    for (size_t i = 0, n = (size_t)m_cw * m_ch; i < n; i++)
        m_stitch_buf[i] = page;
    PathInfo cropped;
    getCroppedPaths(cropped);
    // An empty drawing returns false but is no failure: the blank page is its right picture, so
    // the dirty flag is cleared.
    if (cropped.getPathsSize() == 0) {
        m_stitch_dirty = false;
        return false;
    }
    _EmbStParam p = buildEmbStParam();
    // With a scale of 1 the stitch points stay in canvas pixels and can be drawn into the buffer
    // as they are.
    p.hightrate = 1;
    _EmbStPoint* list = nullptr;
    std::vector<uint32_t> colors;
    if (!QvSatinStitch::generateZigzagInPixelSpace(cropped, p, list, &colors)) {
        // The dirty flag stays set on this path, so the next switch to the stitch view tries
        // again.
        embst_destroy_list(list);
        log::d("renderStitchView: generateZigzagInPixelSpace FAILED");
        return false;
    }
    RECT clip;
    SetRect(&clip, 0, 0, m_cw - 1, m_ch - 1);
    // The first run uses colour 0 and each colour mark moves to the next: after two marks the
    // stitches use colors[2]. With more marks than colours the last colour stays.
    uint32_t color = colors.empty() ? 0 : colors[0];
    size_t next = 1;
    bool have_prev = false;
    POINT prev{0, 0};
    for (const _EmbStPoint* n = list; n; n = n->next) {
        if (n->func_type == EMBST_COLOR) {
            if (next < colors.size())
                color = colors[next++];
            // Forgetting the previous point keeps a line from being drawn between the last stitch
            // of one colour and the first of the next.
            have_prev = false;
            continue;
        }
        if (n->func_type == EMBST_END)
            continue;
        const POINT pt{(int32_t)n->x, (int32_t)n->y};
        if (have_prev)
            MemLine(prev, pt, &clip, m_stitch_buf, color);
        prev = pt;
        have_prev = true;
    }
    embst_destroy_list(list);
    m_stitch_dirty = false;
    return true;
}

void win_draw_test::switchCanvasToStitch()
{
    // The result is not needed: even when no stitches come out, the buffer holds the page and is
    // shown.
    if (m_stitch_dirty)
        renderStitchView();
    if (!canvas_draw || !m_stitch_buf)
        return;
    canvas_draw->set_raw_buffer(m_stitch_buf, m_cw, m_ch, LV_IMG_CF_TRUE_COLOR_ALPHA);
    canvas_draw->invalidate();
}

void win_draw_test::switchCanvasToPaintview()
{
    if (!canvas_draw || !m_draw_buf)
        return;
    // The paint buffer kept its pixels while the stitch view was shown, so handing it back is
    // enough and nothing is redrawn.
    canvas_draw->set_raw_buffer(m_draw_buf, m_cw, m_ch, LV_IMG_CF_TRUE_COLOR);
    canvas_draw->invalidate();
}

// ---- saving -------------------------------------------------------------------------------------

DstSaveResult win_draw_test::saveToDstFile(const char* path)
{
    DstSaveResult r;
    // the folder is tried before any work is done, under the name of the
    // write's temporary: a cut here leaves no empty design, only a temporary
    // that the next start removes
    const std::string probe_path = qv_path(std::string(path) + ".tmp");
    FILE* probe = fopen(probe_path.c_str(), "wb");
    if (!probe) {
        // errno is taken at once, before the logging call can change it.
        const int err = errno;
        log::d("saveToDstFile FAIL: preflight fopen(%s) failed — errno=%d (%s)", path, err, strerror(err));
        r.errorCode = DRAW_SAVE_NO_FILE;
        return r;
    }
    fclose(probe);
    remove(probe_path.c_str());
    const _EmbStParam p = buildEmbStParam();
    PathInfo cropped;
    getCroppedPaths(cropped);
    // This catches a drawing whose paths were all rubbed out; save_drawing only checks that some
    // path was recorded.
    if (cropped.getPathsSize() == 0) {
        log::d("saveToDstFile: all paths erased, nothing to save");
        r.errorCode = DRAW_SAVE_ALL_ERASED;
        return r;
    }
    _FLOWER_INFO info{};
    r.success = QvSatinStitch::generateDst(cropped, p, path, &info);
    r.stitchCount = (uint32_t)info.st;
    r.colorCount = (uint16_t)info.co;
    // Worked out from the stitch count, not read from the disk: 1000 stitches give 3513 bytes. The
    // counts are filled in on failure as well, so callers look at success first.
    r.fileSize = 3 * (uint32_t)info.st + 513;
    if (!r.success) {
        r.errorCode = DRAW_SAVE_GENERATOR_FAILED;
        int points = 0;
        for (const SerPath& s : cropped.getSerPaths())
            points += (int)s.mPoints.size();
        log::d("saveToDstFile FAIL: generateDst returned false — effectivePaths=%d, totalPoints=%d",
               (int)cropped.getPathsSize(), cropped.getPathsSize() ? points : -1);
    } else {
        log::d("saveToDstFile: %s saved, %u stitches", path, (unsigned)r.stitchCount);
    }
    return r;
}

void win_draw_test::save_drawing()
{
    if (!app)
        return;
    if (m_pathInfo.getPathsSize() == 0) {
        app->show_pop(e_tip, TEXT_DRAW_NOTHING);
        return;
    }
    app->show_pop(e_gif);
    // The stitches are made on this same thread, which cannot repaint meanwhile; the busy picture
    // must be on the screen before the work starts.
    busy_repaint();
    // the numbers are bounded: with every name taken the design memory is full
    const int n = emb_store_free_number(k_drawing_pattern, {});
    // A result of 0 means that no name is free. Each way out from here on has to hide the busy
    // picture first.
    if (n == 0) {
        app->hide_pop(e_gif);
        log::d("DST save FAILED: every drawing name up to %d is taken", EMB_STORE_MAX_NUMBER);
        g_sys_error = ERROR_NO_SPACE_IN_MEMORY;
        return;
    }
    const std::string path = std::string(EMB_STORE_FOLDER) + emb_store_name(k_drawing_pattern, n);
    const DstSaveResult r = saveToDstFile(path.c_str());
    app->hide_pop(e_gif);
    if (r.success) {
        app->open_speaker(2, 6, 8);
        return;
    }
    log::d("DST save FAILED: %s (paths=%d, errCode=%d)", path.c_str(), (int)m_pathInfo.getPathsSize(),
           (int)r.errorCode);
    // A code without a text of its own falls through to the general failure message.
    const int text = r.errorCode == DRAW_SAVE_ALL_ERASED         ? TEXT_DRAW_NOTHING
                     : r.errorCode == DRAW_SAVE_GENERATOR_FAILED ? TEXT_DRAW_GENERATOR
                     : r.errorCode == DRAW_SAVE_NO_FILE          ? TEXT_DRAW_NO_FILE
                                                                 : TEXT_DRAW_SAVE_FAILED;
    app->show_pop(e_tip, text);
}

// ---- clicks -----------------------------------------------------------------------------------

void win_draw_test::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_draw_test::OnClicked() -> name=%s", btn->name().c_str());
    // A touch on any other key closes an open list. The density key is left out because its own
    // branch needs to see whether the list is open in order to toggle it.
    if (btn != btn_density)
        close_density_list();
    if (btn == btn_back) {
        if (app)
            app->show_win("win_pattern_zmk");
    } else if (btn == btn_clean) {
        on_clean();
    } else if (btn == btn_toggle_ui || btn == btn_toggle_ui_off) {
        on_toggle_palette();
    } else if (btn == btn_save) {
        save_drawing();
    } else if (btn == btn_fab_pv || btn == btn_fab_st) {
        on_view_switch();
    } else if (btn == btn_eraser_pen || btn == btn_eraser_on) {
        on_eraser_switch();
    } else if (btn == btn_pen_mode_sig || btn == btn_pen_mode_doodle) {
        on_pen_mode_switch();
    } else if (btn == btn_density) {
        if (density_list_open()) {
            close_density_list();
        } else if (m_density_list) {
            // Rebuilt before each opening so that the mark stands at the current index, which
            // OnShow may have changed since the last filling.
            rebuild_density_options();
            lv_dropdown_open(m_density_list);
        }
    } else if (btn == btn_fill_page) {
        // From here the palette keys choose the page colour, until the stroke-colour key, a switch
        // to the stitch view or a new visit ends the mode.
        m_is_fill_mode = true;
        m_cur_color_index = m_fill_color_index;
        set_color(m_fill_color_index);
    } else if (btn == btn_stroke_color) {
        m_is_fill_mode = false;
        m_cur_color_index = m_stroke_color_index;
        set_color(m_stroke_color_index);
        m_pen_color = getPaletteColor(m_stroke_color_index);
        g_pen_color_index = m_stroke_color_index;
    } else {
        // The remaining keys are the palette's; a widget that matches none of them is ignored.
        for (int i = 0; i < DRAW_PALETTE; i++)
            if (btn == btn_color[i]) {
                on_palette(i);
                break;
            }
    }
}

void win_draw_test::on_clean()
{
    // The page colour survives the cleaning. Pixels, recorded paths and eraser strokes go
    // together, because the redraw, the stitch view and the save work from the records and not
    // from the pixels.
    fill_canvas(m_canvas_bg_color);
    if (canvas_draw)
        canvas_draw->invalidate();
    m_pathInfo.clear();
    m_has_started_path = false;
    m_eraser_strokes.clear();
    m_stitch_dirty = true;
}

void win_draw_test::on_toggle_palette()
{
    // The state is read from the panel itself, not from a flag; a missing panel counts as hidden.
    const bool shown = palette_panel && palette_panel->is_show();
    show_widget(palette_panel, !shown);
    show_widget(btn_toggle_ui, !shown);
    show_widget(btn_toggle_ui_off, shown);
}

void win_draw_test::on_view_switch()
{
    m_is_paintview_mode = !m_is_paintview_mode;
    log::d("FAB switch: mode=%s", m_is_paintview_mode ? "paintview" : "stitch");
    // These tools act on the paint view and are disabled while the stitches are shown. Saving,
    // going back and the palette stay available.
    qvbtn2* const tools[] = {btn_clean,     btn_eraser_pen,   btn_eraser_on,      btn_density,
                             btn_fill_page, btn_pen_mode_sig, btn_pen_mode_doodle};
    if (m_is_paintview_mode) {
        show_widget(btn_fab_pv, true);
        show_widget(btn_fab_st, false);
        for (qvbtn2* t : tools)
            set_widget_state(t, QV_STATE_DEFAULT);
        switchCanvasToPaintview();
        // The cursor is hidden in the stitch view, but the eraser mode survives the switch and
        // needs it again.
        if (m_is_eraser_mode)
            show_widget(eraser_cursor, true);
        return;
    }
    show_widget(btn_fab_pv, false);
    show_widget(btn_fab_st, true);
    for (qvbtn2* t : tools)
        set_widget_state(t, QV_STATE_DISABLE);
    // The page-colour key is disabled in this view, so its mode must end as well; otherwise a
    // palette key would go on recolouring the page of the hidden paint view.
    if (m_is_fill_mode) {
        m_is_fill_mode = false;
        m_cur_color_index = m_stroke_color_index;
        set_color(m_stroke_color_index);
    }
    switchCanvasToStitch();
    show_widget(eraser_cursor, false);
}

void win_draw_test::on_eraser_switch()
{
    // The two keys share one place in the logic: the visible one shows the mode in force, and a
    // click on either flips it.
    m_is_eraser_mode = !m_is_eraser_mode;
    show_widget(btn_eraser_pen, !m_is_eraser_mode);
    show_widget(btn_eraser_on, m_is_eraser_mode);
    show_widget(eraser_cursor, m_is_eraser_mode);
    log::d("Eraser mode: %s", m_is_eraser_mode ? "ON" : "OFF");
}

void win_draw_test::on_pen_mode_switch()
{
    m_pen_mode = !m_pen_mode;
    show_widget(btn_pen_mode_sig, m_pen_mode);
    show_widget(btn_pen_mode_doodle, !m_pen_mode);
    log::d("Pen mode: %s", m_pen_mode ? "SIGNATURE" : "DOODLE");
}

// ---- the canvas's events ------------------------------------------------------------------------

bool win_draw_test::canvas_point(int* x, int* y) const
{
    // The toolkit has an active input device only while it handles input, so this works from
    // within an event and fails elsewhere.
    lv_indev_t* indev = lv_indev_get_act();
    if (!indev || !canvas_draw || !canvas_draw->lv_obj())
        return false;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    lv_area_t c;
    // The touch is in screen coordinates; the canvas's corner is taken off and the result clamped.
    // With the corner at x = 20, a touch at 800 gives 780, which becomes 759, the last column, so
    // the stroke engine gets points inside the buffer.
    lv_obj_get_coords(canvas_draw->lv_obj(), &c);
    *x = std::min(std::max(p.x - c.x1, 0), m_cw - 1);
    *y = std::min(std::max(p.y - c.y1, 0), m_ch - 1);
    return true;
}

bool win_draw_test::OnLvEvent(xobj* p_xobj, lv_event_t* e)
{
    if (!p_xobj || p_xobj != canvas_draw)
        return win::OnLvEvent(p_xobj, e);
    const lv_event_code_t code = lv_event_get_code(e);
    int x = 0, y = 0;
    // The callback is registered for all events; the ones not used for drawing count as handled
    // and go no further.
    if (code != LV_EVENT_PRESSED && code != LV_EVENT_PRESSING && code != LV_EVENT_RELEASED)
        return true;
    if (!canvas_point(&x, &y))
        return true;
    // The stroke engine gets the time as an argument and the release carries no point, so the
    // stroke ends from what the engine stored during the press.
    const uint32_t now = lv_tick_get();
    if (code == LV_EVENT_PRESSED)
        stroke_press(x, y, now);
    else if (code == LV_EVENT_PRESSING)
        stroke_move(x, y, now);
    else
        stroke_release(now);
    return true;
}
