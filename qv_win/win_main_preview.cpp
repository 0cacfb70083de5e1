// The work image's layers and overlays: which picture it shows for the
// machine state and the shown page, the hoop outline drawn over the hoop
// preview, the needle marker, the active-colour overlay and the colours
// page's layout.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_preview.h"

#include <algorithm>

#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "design/qv_track.h"
#include "design/qv_view_buffers.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"

namespace
{

constexpr int k_view_top = 65;  // the colours page's picture starts below the title bar
constexpr uint32_t k_mask_grey = 0xF0F0F0;
constexpr uint32_t k_outside_veil = 0xB4;  // the veil's alpha outside the hoop
constexpr int k_outline_border = 5;
constexpr unsigned k_frame_after_state_ms = 120;
constexpr unsigned k_skip_log_ms = 500;
constexpr int k_preview_w = 596;  // the preview area less one pixel
constexpr int k_preview_h = 396;
constexpr int k_outline_w = 608;  // the outline's area on the canvas
constexpr int k_outline_h = 408;
const lv_point_t k_marker_home = {192, 225};

// The canvas keeps a pointer to this buffer instead of a copy, so it has static storage and
// outlives the canvas object.
uint32_t s_canvas_buff[CANVAS_PIXELS];
// Zero at start, so the first hoop with a real size differs from it and refreshcontframe draws the
// outline without being forced.
_EMB_FRAME s_outline_hoop = {};  // the hoop the outline was last drawn for
POINT s_outline_span = {0, 0};   // and the spans of its scale

// Describes an existing pixel buffer as a 32-bit picture with alpha, four bytes a pixel. The
// descriptor only points at px and does not own it; with clear false the buffer's content is left
// as it is.
void init_layer(lv_img_dsc_t* d, uint32_t* px, int w, int h, bool clear)
{
    d->header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    d->header.always_zero = 0;
    d->header.w = static_cast<uint32_t>(w);
    d->header.h = static_cast<uint32_t>(h);
    d->data_size = static_cast<uint32_t>(w * h * 4);
    d->data = reinterpret_cast<const uint8_t*>(px);
    if (clear && px)
        std::fill(px, px + w * h, 0u);
}

// A bare container without theme styles, padding or scrolling. It starts hidden, so the caller can
// place it first and show it when needed.
lv_obj_t* plain_object(lv_obj_t* parent, bool transparent)
{
    lv_obj_t* o = lv_obj_create(parent);
    lv_obj_remove_style_all(o);
    lv_obj_clear_flag(o, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_style_border_width(o, 0, 0);
    lv_obj_set_style_pad_all(o, 0, 0);
    lv_obj_set_style_bg_opa(o, transparent ? LV_OPA_TRANSP : LV_OPA_COVER, 0);
    lv_obj_add_flag(o, LV_OBJ_FLAG_HIDDEN);
    return o;
}

// Memory number 0 stands for no design.
bool design_loaded()
{
    return g_emb_info.emb_base.mem_No != 0;
}

// ---- the hoop outline -----------------------------------------------------------

// The active design's base record: the outline design's in outline mode.
const _EMB_BASE& active_base()
{
    // Both conditions are needed: with outline mode on but no valid outline, the loaded design's
    // record is used. The result refers to the global record, so it follows later changes there.
    if (Outline_IsEnabled() && g_outline_ctx.valid)
        return g_outline_ctx.outline_info.emb_base;
    return g_emb_info.emb_base;
}

// True unless the design lies within the hoop's limits at the frame position.
bool outside_hoop(const _EMB_BASE& b, const _EMB_FRAME& hoop, int32_t fx, int32_t fy)
{
    // The factor 10 brings the hoop's sizes to the unit of the design extents; half a side is then
    // x_size * 5. An x_size of 400 gives a span of 4000 and a half of 2000.
    const int32_t xs = hoop.x_size * 10, ys = hoop.y_size * 10;
    const int32_t xc = hoop.x_center * 10, yc = hoop.y_center * 10;
    // A hoop without a size can hold nothing. Returning here also keeps the scale below from
    // dividing by zero.
    if (xs <= 0 || ys <= 0)
        return true;
    // A design larger than the hoop fits at no frame position, so the position need not be looked
    // at.
    if ((int32_t)b.cur_xnegative + b.cur_xplusa > xs || (int32_t)b.cur_ynegative + b.cur_yplusa > ys)
        return true;
    // Each side is checked from the frame position. With x_size 400, centre 0 and fx 100, the
    // design may reach 2000 - 100 = 1900 to the plus side and 2000 + 100 = 2100 to the minus side.
    // Touching a limit still counts as inside.
    if (b.cur_xplusa > hoop.x_size * 5 + xc - fx || b.cur_xnegative > hoop.x_size * 5 - xc + fx ||
        b.cur_yplusa > hoop.y_size * 5 + yc - fy || b.cur_ynegative > hoop.y_size * 5 - yc + fy)
        return true;
    // Without a corner radius the hoop is a plain rectangle and the extents above settle the
    // answer. Rounded corners need the pixel test below, as a design can fit the rectangle and
    // still cross a corner.
    if (hoop.rangle == 0)
        return false;
    // The smaller ratio fits the whole hoop into the preview area. A span of 4000 x 3000 gives
    // min(596 / 4000, 396 / 3000) = 0.132, about 528 x 396 pixels, with the rest split evenly as
    // margins.
    const float r = std::min((float)k_preview_w / (float)xs, (float)k_preview_h / (float)ys);
    const int32_t sx = (int32_t)((float)xs * r), sy = (int32_t)((float)ys * r);
    const int32_t mx = (k_preview_w - sx) / 2, my = (k_preview_h - sy) / 2;
    const RECT show = {mx + 6, my + 7, mx + sx + 7, my + sy + 8};
    const RECT area = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    // The y term is subtracted because screen rows grow downwards while the frame's y grows
    // upwards.
    const POINT origin = {mx + sx / 2 + (int32_t)((float)(fx - xc) * r) + 1,
                          my + sy / 2 - (int32_t)((float)(fy - yc) * r) + 1};
    // This test is given the picture in MEM_MAIN_MOVE_BASE, which is why refreshcontframe calls
    // InitMemMoveImageBase before it asks for the outline's colour. The radius is scaled by the
    // same factor as the hoop.
    return IsOutFrame(show, &area, &origin, MEM_MAIN_MOVE_BASE, CANVAS_W, (int)((float)hoop.rangle * 10 * r));
}

// The outline canvas: a light-grey veil outside the hoop that dims the
// part of a design lying there (it stays in sight), the hoop interior
// transparent, the border in the style's colour.
void draw_outline(lv_obj_t* canvas, uint32_t* px, const lv_draw_rect_dsc_t* style, lv_coord_t x, lv_coord_t y,
                  lv_coord_t w, lv_coord_t h)
{
    // The whole canvas gets the mask grey with alpha 0, then the rectangle is filled with the same
    // grey at full alpha. Colour and alpha together then tell outside, interior and border apart
    // in the loop below.
    lv_canvas_fill_bg(canvas, lv_color_hex(k_mask_grey), LV_OPA_TRANSP);
    lv_canvas_draw_rect(canvas, x, y, w, h, style);
    for (int i = 0; i < CANVAS_PIXELS; i++) {
        const uint32_t rgb = px[i] & 0xFFFFFF, a = px[i] >> 24;
        // Grey with alpha 0 is outside: 0x00F0F0F0 becomes 0xB4F0F0F0. Grey with any other alpha
        // is the interior: 0xFFF0F0F0 becomes 0x00F0F0F0. Any other colour is made opaque, so a
        // border in the mask grey itself would vanish.
        const uint32_t alpha = rgb == k_mask_grey ? (a == 0 ? k_outside_veil : 0) : 0xFF;
        px[i] = alpha << 24 | rgb;
    }
    // The loop writes the pixels directly, without the toolkit noticing, so the redraw has to be
    // asked for.
    lv_obj_invalidate(canvas);
}

// The background must stay k_mask_grey at full cover: draw_outline recognises the hoop interior by
// it, and another colour would be left opaque over the design.
void outline_style(lv_draw_rect_dsc_t* d, uint32_t border)
{
    d->radius = 0;
    d->bg_color = lv_color_hex(k_mask_grey);
    d->bg_opa = LV_OPA_COVER;
    d->border_width = k_outline_border;
    d->border_opa = LV_OPA_COVER;
    d->border_color = lv_color_hex(border);
}

}  // namespace

// ---- building ------------------------------------------------------------------------

main_preview::main_preview()
{
    // outline_style sets only some of the fields, so the toolkit's defaults have to be in place
    // before it runs.
    lv_draw_rect_dsc_init(&img_dsc);
}

// These pointers are static members of win_main_base and would outlive this object. Once null,
// refreshcontframe and set_color_active_overlay_visible skip the widgets they stand for.
main_preview::~main_preview()
{
    win_main_base::mp_img_work = nullptr;
    win_main_base::mp_canvas_frame = nullptr;
    win_main_base::mp_canvas_buff = nullptr;
    win_main_base::mp_img_dsc = nullptr;
    win_main_base::mp_img_color_active_overlay = nullptr;
    win_main_base::mp_img_color_active_overlay_clip = nullptr;
}

// Runs once the page's widgets exist, and the order counts. The layers are described before an
// image is given one as its source, and the default layout is recorded before the colours page can
// change it.
void main_preview::bind(xobj* root, lv_obj_t* root_obj, const char* marker_png)
{
    main_root_obj = root_obj;
    img_frame_bg = find_widget<ximg>(root, "img_frame_bg");
    img_work = find_widget<ximg>(root, "img_work");
    win_main_base::mp_img_work = img_work;
    // As a child of the work image the marker takes its position relative to the picture and moves
    // with it; the root serves as parent if that image was not found.
    img_emb_track = lv_img_create(img_work ? img_work->lv_obj() : main_root_obj);
    lv_img_set_src(img_emb_track, marker_png);
    lv_obj_add_flag(img_emb_track, LV_OBJ_FLAG_HIDDEN);
    build_layers();
    build_frame_canvas();
    build_colour_view_objects();
    record_default_layout();
    // The canvas and the overlay were created after the marker under the same parent and would
    // cover it, so it is raised last.
    lv_obj_move_foreground(img_emb_track);
}

// Places the marker and brings the layout in line with the page being shown. The overlay starts
// unseen: transparent on the colours page, hidden on the others.
void main_preview::on_show(const _MAC_STATE& st)
{
    drawembstitches(st);
    const bool colours = win_main_base::sub_view == VIEW_EMB_COLORS;
    apply_color_view_info_mask(colours);
    apply_color_view_expanded_layout(colours);
    apply_color_view_zoom(false);
    win_main_base::set_color_active_overlay_visible(false);
}

// Puts the picture and the background back under their usual parents, so that the window is not
// left in the colours page's layout.
void main_preview::on_hide()
{
    apply_color_view_info_mask(false);
    apply_color_view_expanded_layout(false);
    apply_color_view_zoom(false);
}

void main_preview::on_reset()
{
    // Both pending presents are dropped first; otherwise the next paint pass would carry out a
    // present for a page change from before the reset.
    color_view_enter_need_full_present = false;
    color_view_leave_need_full_present = false;
    on_hide();
    m_emb_wait_work_hold = false;
}

void main_preview::note_switch(ENUM_SUB_VIEW from, ENUM_SUB_VIEW to)
{
    // At most one of the two flags is left set: arriving at the colours page cancels a pending
    // leave, and leaving it cancels a pending entry. A switch between two other pages changes
    // neither.
    if (to == VIEW_EMB_COLORS) {
        color_view_enter_need_full_present = true;
        color_view_leave_need_full_present = false;
    } else if (from == VIEW_EMB_COLORS) {
        color_view_enter_need_full_present = false;
        color_view_leave_need_full_present = true;
    }
}

// Called on every paint pass; the mask and layout steps return at once unless the page changed.
// The layout comes before the overlay step, which expects the work image already in its place for
// the page.
void main_preview::paint_colour_view()
{
    const bool colours = win_main_base::sub_view == VIEW_EMB_COLORS;
    apply_color_view_info_mask(colours);
    apply_color_view_expanded_layout(colours);
    colour_overlay_step();
}

// Does nothing while another layer is shown, so a frame movement cannot replace the work picture
// or the colours page. The reason "frame" also makes the call subject to the short pause after a
// state refresh.
void main_preview::follow_frame_move(const _MAC_STATE& st)
{
    if (shows(&m_lv_dsc_draw))
        apply_default_preview_layer("frame", st);
}

// First half of a pair around the shown page's own paint. The result has to be handed to
// paint_after, which completes the present only if this step armed it.
bool main_preview::paint_before()
{
    bool armed = false;
    colour_view_present_before(&armed);
    paint_frame_canvas();
    return armed;
}

void main_preview::paint_after(bool armed)
{
    colour_view_present_after(armed);
}

// Every descriptor points at a fixed buffer, so choosing a layer later only swaps descriptors and
// copies no pixels.
void main_preview::build_layers()
{
    init_layer(&m_lv_dsc_draw, MEM_MAIN_MOVE_BASE, CANVAS_W, CANVAS_H, true);
    init_layer(&m_lv_dsc_work, MEM_MAIN_IMAGE_BASE, CANVAS_W, CANVAS_H, true);
    init_layer(&m_lv_dsc_color, MEM_COLOR_IMAGE_VIEW_BASE, COLOR_VIEW_W, COLOR_VIEW_H, true);
    init_layer(&m_lv_dsc_color_active, MEM_COLOR_IMAGE_VIEW_ACTIVE, COLOR_VIEW_W, COLOR_VIEW_H, true);
    init_layer(&m_lv_dsc_devide_combine, MEM_DEVIDE_COMBINE_IMAGE_BASE, CANVAS_W, CANVAS_H, true);
    // The outline preview's pixels are handed out as const. The cast only suits init_layer's
    // parameter, and clear is false so that nothing is written to them.
    init_layer(&m_lv_dsc_outline_preview, const_cast<uint32_t*>(Outline_GetPreviewImageData()), CANVAS_W,
               CANVAS_H, false);
    if (img_work)
        img_work->set_dsc(nullptr);
}

void main_preview::build_frame_canvas()
{
    if (!img_work)
        return;
    // The style and buffer are published through win_main_base because refreshcontframe, a member
    // of that class, changes the colour and radius and draws again.
    outline_style(&img_dsc, HOOP_OUTLINE_INSIDE);
    win_main_base::mp_img_dsc = &img_dsc;
    win_main_base::mp_canvas_buff = s_canvas_buff;
    canvas_frame = lv_canvas_create(img_work->lv_obj());
    lv_canvas_set_buffer(canvas_frame, s_canvas_buff, CANVAS_W, CANVAS_H, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_obj_center(canvas_frame);
    win_main_base::mp_canvas_frame = canvas_frame;
    // A first rectangle over the whole canvas, until refreshcontframe draws the real hoop at its
    // own scale.
    draw_outline(canvas_frame, s_canvas_buff, &img_dsc, 0, 0, CANVAS_W, CANVAS_H);
}

void main_preview::build_colour_view_objects()
{
    color_view_info_mask = plain_object(main_root_obj, false);
    // Covers x 26 to 799 and y 542 to 675 of the main window while the colours page is shown.
    lv_obj_set_pos(color_view_info_mask, 26, 542);
    lv_obj_set_size(color_view_info_mask, 774, 134);
    lv_obj_set_style_bg_color(color_view_info_mask, lv_color_hex(k_mask_grey), 0);
    lv_obj_move_foreground(color_view_info_mask);
    color_zoom_clip_cont = plain_object(main_root_obj, true);
    color_zoom_overlay_clip_cont = plain_object(main_root_obj, true);
    win_main_base::mp_img_color_active_overlay_clip = color_zoom_overlay_clip_cont;
    // A one-pixel parking place outside the visible area. The overlay is moved under it when the
    // colours page's layout is undone, so that it no longer belongs to the work image.
    color_view_widget_holder = plain_object(main_root_obj, true);
    lv_obj_set_pos(color_view_widget_holder, -32, -32);
    lv_obj_set_size(color_view_widget_holder, 1, 1);
    lv_obj_move_background(color_view_widget_holder);
    if (img_work) {
        win_main_base::mp_img_color_active_overlay = lv_img_create(img_work->lv_obj());
        lv_img_set_src(win_main_base::mp_img_color_active_overlay, &m_lv_dsc_color_active);
        lv_obj_center(win_main_base::mp_img_color_active_overlay);
        lv_obj_add_flag(win_main_base::mp_img_color_active_overlay, LV_OBJ_FLAG_HIDDEN);
    }
}

// Positions are relative to the parent, so the parent is kept with them.
// apply_color_view_expanded_layout does nothing without a recorded parent for the work image.
void main_preview::record_default_layout()
{
    if (img_work && img_work->lv_obj()) {
        lv_obj_t* o = img_work->lv_obj();
        img_work_parent_default = lv_obj_get_parent(o);
        img_work_x_default = lv_obj_get_x(o);
        img_work_y_default = lv_obj_get_y(o);
        img_work_w_default = lv_obj_get_width(o);
        img_work_h_default = lv_obj_get_height(o);
    }
    if (img_frame_bg && img_frame_bg->lv_obj()) {
        lv_obj_t* o = img_frame_bg->lv_obj();
        frame_bg_parent_default = lv_obj_get_parent(o);
        frame_bg_x_default = lv_obj_get_x(o);
        frame_bg_y_default = lv_obj_get_y(o);
    }
}

// ---- showing a layer -------------------------------------------------------------------

const lv_img_dsc_t* main_preview::shown_layer() const
{
    return img_work ? static_cast<const lv_img_dsc_t*>(img_work->get_dsc()) : nullptr;
}

// Sets the picture only when it differs, which spares a redraw. The hoop canvas is hidden because
// its outline is drawn to the preview's scale and would not match another layer.
void main_preview::show_layer(const lv_img_dsc_t* layer)
{
    if (!img_work)
        return;
    if (!shows(layer))
        img_work->set_dsc(layer);
    show_object(win_main_base::mp_canvas_frame, false);
}

void main_preview::show_work_layer(bool re_render)
{
    if (!img_work)
        return;
    // Work that is already shown is rendered again only on request, so repeated calls stay cheap.
    if (!shows(&m_lv_dsc_work) || re_render) {
        // In outline mode the main image is not rendered again here, and the buffer is shown with
        // what it holds.
        if (!Outline_IsEnabled())
            InitMemMainImageBase();
        img_work->set_dsc(&m_lv_dsc_work);
        // The pixels may have changed behind an unchanged descriptor, which setting the same
        // picture need not reveal, so a redraw is requested.
        img_work->invalidate();
    }
    show_object(win_main_base::mp_canvas_frame, false);
}

// ---- the hoop preview and its outline --------------------------------------------------------

bool win_main_base::refreshcontframe(bool ifref)
{
    // Takes its own snapshot of the machine state, separate from the one the paint pass hands to
    // the other methods, and uses it to the end so that state, hoop and position belong together.
    const _MAC_STATE st = g_mac_state.get();
    const uint8_t s = st.mac_state;
    // Returns before anything is rendered when no design is loaded or the state is not one of
    // these four; callers use the false result to keep the picture they have.
    if (!design_loaded() || !(s == 0 || s == 2 || s == 4 || s == 5))
        return false;
    const _EMB_BASE& b = active_base();
    // Rendered before the outline's colour is worked out, since outside_hoop hands this buffer to
    // its corner test.
    InitMemMoveImageBase();
    if (!Outline_IsEnabled())
        InitMemMainImageBase();
    // A frame type beyond the table falls back to entry 0, so the index stays in range.
    const _EMB_FRAME& hoop = g_frame_param[st.frame_type < FRAME_TYPE_COUNT ? st.frame_type : 0];
    const POINT origin = preview_design_origin(st);
    const uint32_t colour =
        outside_hoop(b, hoop, origin.x, origin.y) ? HOOP_OUTLINE_OUTSIDE : HOOP_OUTLINE_INSIDE;
    // the outline lies at the preview's scale: the larger of hoop and design
    const int32_t x_span = std::max<int32_t>(hoop.x_size * 10, (int32_t)b.cur_xnegative + b.cur_xplusa);
    // With a hoop of 400 x 200 and a design 4200 wide and 1500 high, the spans are 4200 and 2000.
    // The scale below is min(608 / 4200, 408 / 2000), about 0.145, and the hoop is drawn 579 x 289
    // pixels.
    const int32_t y_span = std::max<int32_t>(hoop.y_size * 10, (int32_t)b.cur_ynegative + b.cur_yplusa);
    // another hoop or scale is drawn afresh as well: its outline would not match the preview
    const bool other_hoop = hoop.x_size != s_outline_hoop.x_size || hoop.y_size != s_outline_hoop.y_size ||
                            hoop.rangle != s_outline_hoop.rangle || x_span != s_outline_span.x ||
                            y_span != s_outline_span.y;
    // draw_outline walks the whole canvas, so it runs only when forced or when hoop, scale or
    // colour changed. The mask removes the alpha byte, which would otherwise make equal colours
    // differ.
    if (win_main_base::mp_img_dsc && win_main_base::mp_canvas_frame && hoop.x_size > 0 && hoop.y_size > 0 &&
        (ifref || other_hoop ||
         (lv_color_to32(win_main_base::mp_img_dsc->border_color) & 0xFFFFFF) != colour)) {
        s_outline_hoop = hoop;
        s_outline_span = {x_span, y_span};
        const float r2 = std::min((float)k_outline_w / (float)x_span, (float)k_outline_h / (float)y_span);
        const lv_coord_t w = (lv_coord_t)(hoop.x_size * 10 * r2), h = (lv_coord_t)(hoop.y_size * 10 * r2);
        win_main_base::mp_img_dsc->radius = (lv_coord_t)(hoop.rangle * 10 * r2);
        win_main_base::mp_img_dsc->border_color = lv_color_hex(colour);
        // The hoop is centred on the canvas; the same offsets on both sides keep it in the middle
        // at any scale.
        draw_outline(win_main_base::mp_canvas_frame, win_main_base::mp_canvas_buff, win_main_base::mp_img_dsc,
                     (CANVAS_W - w) / 2, (CANVAS_H - h) / 2, w, h);
        show_object(win_main_base::mp_canvas_frame, true);
    }
    // Needed even when the outline was kept, because the preview's pixels were rendered again
    // above.
    if (win_main_base::mp_img_work)
        win_main_base::mp_img_work->invalidate();
    return true;
}

void main_preview::apply_default_preview_layer(const char* reason, const _MAC_STATE& st)
{
    const unsigned now = ui_ms();
    // Frame movements soon after a state refresh are dropped, as the picture was just drawn. After
    // a refresh at 1000 ms, a call at 1100 is skipped and one at 1120 goes through. A stored 0
    // means that no refresh has been noted.
    if (reason && std::string(reason) == "frame" && m_last_preview_state_refresh_ms != 0 &&
        ms_elapsed_at(now, m_last_preview_state_refresh_ms) < k_frame_after_state_ms)
        return;
    // When another layer is on show the outline is forced, since its canvas may be hidden or
    // stale; when the preview is already up it is redrawn only if something about it changed.
    const bool refreshed = win_main_base::refreshcontframe(!shows(&m_lv_dsc_draw));
    // The layer is switched only after a successful refresh, so a refusal leaves the earlier
    // picture on show.
    if (refreshed && !shows(&m_lv_dsc_draw) && img_work)
        img_work->set_dsc(&m_lv_dsc_draw);
    if (shows(&m_lv_dsc_draw))
        show_object(win_main_base::mp_canvas_frame, true);
    if (shows(&m_lv_dsc_draw))
        return;
    // Reached only when the preview could not be shown. The message is held to one in 500 ms, as
    // callers may repeat the request often.
    if (m_skip_logged && ms_elapsed_at(now, m_skip_log_ms) < k_skip_log_ms)
        return;
    m_skip_logged = true;
    m_skip_log_ms = now;
    log::d("[FLOAT_PREVIEW] preview_layer_skip reason=%s mac=%u sub=%u refreshed=%d dsc=%p",
           reason ? reason : "unknown", st.mac_state, win_main_base::sub_view, refreshed,
           static_cast<const void*>(shown_layer()));
}

bool main_preview::is_preview_mac_state(const _MAC_STATE& st) const
{
    // Narrower than the list in refreshcontframe, which accepts state 4 as well; a caller that
    // goes straight to apply_default_preview_layer can therefore still get a preview in that
    // state.
    return st.mac_state == 0 || st.mac_state == 2 || st.mac_state == 5;
}

// 0 means that the preview is not wanted, 1 is the loaded design and 2 the outline. The colours,
// divide and combine pages give 0 because they show layers of their own.
int main_preview::resolve_preview_render_mode(const _MAC_STATE& st) const
{
    if (!is_preview_mac_state(st) || win_main_base::sub_view == VIEW_EMB_COLORS ||
        win_main_base::sub_view == VIEW_EMB_DEVIDE || win_main_base::sub_view == VIEW_EMB_COMBINE)
        return 0;
    return Outline_IsEnabled() ? 2 : 1;
}

bool main_preview::should_refresh_preview_layer(bool b_view_changed, bool b_outline_mode_changed) const
{
    return !shows(&m_lv_dsc_draw) || b_view_changed || b_outline_mode_changed;
}

void main_preview::apply_resolved_preview_mode(const _MAC_STATE& st, bool b_view_changed,
                                               bool b_outline_mode_changed)
{
    if (resolve_preview_render_mode(st) == 0) {
        m_preview_state_refresh_done = false;
        // 255 is none of the preview states, so the next one counts as new when the preview is
        // wanted again.
        m_last_preview_mac_state = 255;
        return;
    }
    if (st.mac_state != m_last_preview_mac_state) {
        m_last_preview_mac_state = st.mac_state;
        m_preview_state_refresh_done = false;
    }
    // Nothing is rendered while the preview is already up and neither page nor outline mode
    // changed, even if the machine went from one preview state to another.
    if (!should_refresh_preview_layer(b_view_changed, b_outline_mode_changed))
        return;
    // A mode change is named first when both happened; none of these reasons is "frame", so the
    // pause for frame movements does not hold the call back.
    apply_default_preview_layer(b_outline_mode_changed ? "mode" : b_view_changed ? "view" : "state", st);
    // Only a refresh caused by the state alone starts the pause for frame movements, and only if
    // the preview really came up.
    if (!b_view_changed && !b_outline_mode_changed && shows(&m_lv_dsc_draw)) {
        m_preview_state_refresh_done = true;
        m_last_preview_state_refresh_ms = ui_ms();
        // 0 is reserved for "no refresh yet", so a clock reading of exactly 0 is stored as 1.
        if (m_last_preview_state_refresh_ms == 0)
            m_last_preview_state_refresh_ms = 1;
    }
}

// ---- layer choices -----------------------------------------------------------------------

void main_preview::choose_layer_on_show(const _MAC_STATE& st)
{
    // These two pages have a layer of their own, whatever the machine state, and leave a stored
    // snapshot untouched for a later page.
    if (win_main_base::sub_view == VIEW_EMB_DEVIDE || win_main_base::sub_view == VIEW_EMB_COMBINE) {
        show_layer(&m_lv_dsc_devide_combine);
        return;
    }
    const void* dsc = shown_layer();
    log::d("[FLOAT_PREVIEW] OnShow mac=%u sub=%u dsc=%p restore_en=%d hold=%d cur_stitch=%u finished=%d",
           st.mac_state, win_main_base::sub_view, dsc, m_float_preview_restore_enable, m_emb_wait_work_hold,
           st.cur_stitch, m_emb_finished_flag);
    const uint8_t s = st.mac_state;
    // A picture stored for a float is put back by the first suitable page. On the quick and
    // colours pages the request stays pending.
    if (m_float_preview_restore_enable && win_main_base::sub_view != VIEW_EMB_QUICK &&
        win_main_base::sub_view != VIEW_EMB_COLORS) {
        restore_float_preview_once(st);
    } else if (s == MAC_STATE_PREPARE || s == MAC_STATE_FINISHED) {
        m_emb_wait_work_hold = false;
        apply_default_preview_layer("show", st);
        log::d("[FLOAT_PREVIEW] OnShow->preview(notload/finish) hold=0");
    } else if (s == MAC_STATE_STOP) {
        // Remembers that work was interrupted. When the machine goes from stop to ready, the hold
        // keeps the work picture in sight, even if the current stitch reads 0.
        m_emb_wait_work_hold = true;
        show_work_layer(false);
        log::d("[FLOAT_PREVIEW] OnShow->stop_work hold=1 dsc=%p", static_cast<const void*>(shown_layer()));
    } else if (m_emb_finished_flag) {
        // After a finished design the preview is wanted again, so a hold from an earlier stop must
        // not bring the work picture back.
        m_emb_wait_work_hold = false;
        apply_default_preview_layer("show", st);
        log::d("[FLOAT_PREVIEW] OnShow->preview(finished) hold=0");
    } else if (s == MAC_STATE_READY && m_emb_wait_work_hold) {
        show_work_layer(false);
        log::d("[FLOAT_PREVIEW] OnShow->wait_hold_work dsc=%p", static_cast<const void*>(shown_layer()));
    } else if (st.cur_stitch == 0) {
        // Nothing has been sewn yet, so there is no work to show and the preview serves instead.
        apply_default_preview_layer("show", st);
        log::d("[FLOAT_PREVIEW] OnShow->preview(cur_stitch0)");
    } else {
        show_work_layer(false);
        log::d("[FLOAT_PREVIEW] OnShow->work(stiched) dsc=%p", static_cast<const void*>(shown_layer()));
    }
}

// Called by the paint pass when the machine state, the page or the outline mode changed, not on
// every pass. The order of the tests decides: the page's own layer comes first, then a stored
// float picture, then the machine state.
void main_preview::choose_layer_on_paint(const _MAC_STATE& st, bool view_changed, bool outline_changed)
{
    const uint8_t s = st.mac_state;
    const bool colours = win_main_base::sub_view == VIEW_EMB_COLORS;
    const bool devide_combine =
        win_main_base::sub_view == VIEW_EMB_DEVIDE || win_main_base::sub_view == VIEW_EMB_COMBINE;
    if (s == MAC_STATE_PREPARE) {
        // Preparing starts afresh, so a hold left by an earlier stop ends here.
        m_emb_wait_work_hold = false;
        show_object(img_emb_track, false);
        if (colours)
            show_layer(&m_lv_dsc_color);
        else if (devide_combine)
            show_layer(&m_lv_dsc_devide_combine);
        else
            apply_resolved_preview_mode(st, view_changed, outline_changed);
        return;
    }
    if (s == MAC_STATE_STOP || s == MAC_STATE_READY) {
        show_object(img_emb_track, false);
        if (colours) {
            show_layer(&m_lv_dsc_color);
        } else if (win_main_base::sub_view == VIEW_EMB_QUICK) {
            // The quick page keeps the work picture without rendering it again. Standing before
            // the restore test, this branch also leaves the stored picture for the page that
            // follows.
            show_work_layer(false);
        } else if (devide_combine) {
            show_layer(&m_lv_dsc_devide_combine);
        } else if (m_float_preview_restore_enable) {
            restore_float_preview_once(st);
        } else if (s == MAC_STATE_STOP) {
            m_emb_wait_work_hold = true;
            // A page change forces a fresh rendering, while a mere state change reuses the picture
            // that is already shown.
            show_work_layer(view_changed);
            log::d("[FLOAT_PREVIEW] OnPaint->stop_work hold=1 dsc=%p",
                   static_cast<const void*>(shown_layer()));
        } else if (m_emb_wait_work_hold) {
            show_work_layer(view_changed);
            log::d("[FLOAT_PREVIEW] OnPaint->wait_hold_work dsc=%p", static_cast<const void*>(shown_layer()));
        } else if (st.cur_stitch == 0 || m_emb_finished_flag) {
            // The finished flag outlasts the finished state, so a completed design keeps its
            // preview in stop or ready unless the hold or a stored picture decides first.
            apply_resolved_preview_mode(st, view_changed, outline_changed);
            log::d("[FLOAT_PREVIEW] OnPaint->preview(cur0/finish) hold=%d", m_emb_wait_work_hold);
        } else {
            show_work_layer(view_changed);
            log::d("[FLOAT_PREVIEW] OnPaint->work(stiched) dsc=%p", static_cast<const void*>(shown_layer()));
        }
        return;
    }
    // States other than prepare, stop and ready arrive here, finished among them. The marker is
    // wanted only while work goes on, and not over the colours page.
    show_object(img_emb_track, !colours && s != MAC_STATE_FINISHED);
    m_emb_wait_work_hold = false;
    if (colours) {
        show_layer(&m_lv_dsc_color);
    } else if (devide_combine) {
        show_layer(&m_lv_dsc_devide_combine);
    } else if (s == MAC_STATE_FINISHED) {
        // Stays set through later stop and ready states until a working state clears it below. On
        // the colours, divide and combine pages this branch is not reached, so the flag keeps its
        // value.
        m_emb_finished_flag = true;
        if (!shows(&m_lv_dsc_draw))
            apply_default_preview_layer("finish", st);
    } else {
        m_emb_finished_flag = false;
        show_work_layer(view_changed);
    }
}

void main_preview::snapshot_float_preview(const _MAC_STATE& st)
{
    if (!img_work)
        return;
    // Keeps the address of the shown descriptor, not a copy of its pixels. A second snapshot
    // before the restore replaces the first.
    m_float_preview_dsc = shown_layer();
    m_float_preview_restore_enable = true;
    log::d("[FLOAT_PREVIEW] snapshot dsc=%p work=%d mac=%u sub=%u",
           static_cast<const void*>(m_float_preview_dsc), m_float_preview_dsc == &m_lv_dsc_work, st.mac_state,
           win_main_base::sub_view);
}

void main_preview::restore_float_preview_once(const _MAC_STATE& st)
{
    const lv_img_dsc_t* snap = m_float_preview_dsc;
    // The request is used up before any return below, so a restore is tried once and cannot come
    // back on a later paint.
    m_float_preview_restore_enable = false;
    m_float_preview_dsc = nullptr;
    log::d("[FLOAT_PREVIEW] restore_begin snap=%p work=%d mac=%u sub=%u dsc=%p finished=%d",
           static_cast<const void*>(snap), snap == &m_lv_dsc_work, st.mac_state, win_main_base::sub_view,
           static_cast<const void*>(shown_layer()), m_emb_finished_flag);
    if (!img_work)
        return;
    // A stopped machine shows its work whatever was stored, and sets the hold for the ready state
    // that may follow.
    if (st.mac_state == MAC_STATE_STOP) {
        m_emb_wait_work_hold = true;
        show_work_layer(false);
        log::d("[FLOAT_PREVIEW] restore_stop_work hold=1 dsc=%p", static_cast<const void*>(shown_layer()));
    } else if (snap != &m_lv_dsc_work || m_emb_finished_flag) {
        // Only a stored work layer leads back to the work picture. Any other, including null or a
        // colour layer, gives the preview, as does a finished design.
        apply_default_preview_layer("float_restore", st);
        log::d("[FLOAT_PREVIEW] restore_snap_preview dsc=%p", static_cast<const void*>(shown_layer()));
    } else {
        show_work_layer(false);
        log::d("[FLOAT_PREVIEW] restore_snap_work dsc=%p", static_cast<const void*>(shown_layer()));
    }
}

// ---- overlays -----------------------------------------------------------------------------

void main_preview::drawembstitches(const _MAC_STATE& st)
{
    if (!img_emb_track)
        return;
    // The marker belongs to a running machine; it is hidden on the colours page, where the picture
    // has another size and place.
    if (win_main_base::sub_view == VIEW_EMB_COLORS || !mac_busy(st)) {
        show_object(img_emb_track, false);
        return;
    }
    // Used as it stands when no design is loaded, as there is then no track to work a position out
    // from.
    lv_point_t p = k_marker_home;
    if (design_loaded()) {
        const _EMB_TRACK* t = Outline_GetActiveTrack();
        // The rates are fixed-point numbers with 20 fractional bits: an offset of 1600 at rate
        // 131072 (0.125) gives 1600 * 131072 >> 20 = 200 pixels. The 64-bit sum keeps the product
        // from overflowing before the shift.
        p.x = (lv_coord_t)((((int64_t)t->xnegative + t->curpoint.x) * t->x_rate >> 20) + t->screenxfloat + 1);
        p.y = (lv_coord_t)((((int64_t)t->yplusa + t->curpoint.y) * t->y_rate >> 20) + t->screenyfloat - 13);
    }
    // Setting an unchanged position would cost a redraw for nothing.
    if (lv_obj_get_x(img_emb_track) != p.x || lv_obj_get_y(img_emb_track) != p.y)
        lv_obj_set_pos(img_emb_track, p.x, p.y);
    show_object(img_emb_track, true);
}

void win_main_base::set_color_active_overlay_visible(bool visible)
{
    lv_obj_t* o = win_main_base::mp_img_color_active_overlay;
    if (!o || !win_main_base::mp_img_work)
        return;
    bool changed = false;
    // On the colours page the overlay is turned off by opacity and the object stays unhidden; on
    // other pages the hidden flag is used. Testing the flag alone therefore does not tell whether
    // the overlay can be seen.
    if (win_main_base::sub_view == VIEW_EMB_COLORS) {
        if (lv_obj_get_parent(o) != win_main_base::mp_img_work->lv_obj()) {
            lv_obj_set_parent(o, win_main_base::mp_img_work->lv_obj());
            lv_obj_center(o);
            changed = true;
        }
        const lv_opa_t opa = visible ? LV_OPA_COVER : LV_OPA_TRANSP;
        if (lv_obj_get_style_img_opa(o, 0) != opa) {
            lv_obj_set_style_img_opa(o, opa, 0);
            changed = true;
        }
        show_object(o, true);
    } else {
        if (!object_hidden(win_main_base::mp_img_color_active_overlay_clip)) {
            show_object(win_main_base::mp_img_color_active_overlay_clip, false);
            changed = true;
        }
        // Hidden equal to visible means that the present state is the opposite of the one asked
        // for.
        if (object_hidden(o) == visible) {
            show_object(o, visible);
            changed = true;
        }
        // The colours page may have left the overlay transparent, so clearing the hidden flag
        // alone would not bring it into sight.
        if (visible && lv_obj_get_style_img_opa(o, 0) != LV_OPA_COVER) {
            lv_obj_set_style_img_opa(o, LV_OPA_COVER, 0);
            changed = true;
        }
    }
    // The colour page's paint calls this again and again; a redraw is asked for only after a real
    // change.
    if (changed)
        lv_obj_invalidate(o);
}

// While the colours page is shown the overlay lies over the work image and
// shows the active-colour layer.
void main_preview::colour_overlay_step()
{
    lv_obj_t* o = win_main_base::mp_img_color_active_overlay;
    if (win_main_base::sub_view != VIEW_EMB_COLORS) {
        win_main_base::set_color_active_overlay_visible(false);
        return;
    }
    if (!o || !img_work)
        return;
    // The overlay may still be parked under the off-screen holder from the last time the colours
    // page was left.
    if (lv_obj_get_parent(o) != img_work->lv_obj())
        lv_obj_set_parent(o, img_work->lv_obj());
    if (lv_img_get_src(o) != &m_lv_dsc_color_active)
        lv_img_set_src(o, &m_lv_dsc_color_active);
    // In the colours layout overlay and work image have the same size, so centred means position
    // 0, 0.
    if (lv_obj_get_x(o) != 0 || lv_obj_get_y(o) != 0)
        lv_obj_center(o);
    lv_obj_t* clip = win_main_base::mp_img_color_active_overlay_clip;
    // The clip container is unused here and is kept as a hidden pixel off screen; the comparisons
    // avoid setting the same size and position on every pass.
    if (clip && (!object_hidden(clip) || lv_obj_get_width(clip) != 1 || lv_obj_get_x(clip) != -32)) {
        show_object(clip, false);
        lv_obj_set_size(clip, 1, 1);
        lv_obj_set_pos(clip, -32, -32);
    }
}

void main_preview::apply_color_view_info_mask(bool enable)
{
    // Called on every pass, so an unchanged request has to end here without touching the widget.
    if (!color_view_info_mask || enable == color_view_info_mask_enabled)
        return;
    color_view_info_mask_enabled = enable;
    show_object(color_view_info_mask, enable);
}

void main_preview::apply_color_view_zoom(bool enable)
{
    // the zoomed colour layout is never turned on: its objects stay hidden
    if (enable == color_view_zoom_enabled)
        return;
    color_view_zoom_enabled = false;
    show_object(color_zoom_clip_cont, false);
    show_object(color_zoom_overlay_clip_cont, false);
}

void main_preview::apply_color_view_expanded_layout(bool enable)
{
    // Without both images, the root and a recorded parent the layout could not be restored later,
    // so it is not changed and the flag keeps its value.
    if (!img_work || !img_work->lv_obj() || !main_root_obj || !img_work_parent_default || !img_frame_bg ||
        enable == color_view_expanded_layout_enabled)
        return;
    color_view_expanded_layout_enabled = enable;
    lv_obj_t* work = img_work->lv_obj();
    lv_obj_t* bg = img_frame_bg->lv_obj();
    if (enable) {
        // Children are clipped to their parent, so the larger picture is moved directly under the
        // root for its expanded size.
        lv_obj_set_parent(work, main_root_obj);
        lv_area_t root;
        lv_obj_get_coords(main_root_obj, &root);
        lv_obj_set_pos(work, root.x1, (lv_coord_t)(root.y1 + k_view_top));
        lv_obj_set_size(work, COLOR_VIEW_W, COLOR_VIEW_H);
        show_object(bg, false);
        // Moved and centred after the work image has its new size, as the centring is measured
        // against that size.
        if (win_main_base::mp_img_color_active_overlay) {
            lv_obj_set_parent(win_main_base::mp_img_color_active_overlay, work);
            lv_obj_center(win_main_base::mp_img_color_active_overlay);
        }
        return;
    }
    // Zoom, pivot, offset and angle go back to neutral so that the recorded positions and sizes
    // apply to an untransformed picture.
    for (lv_obj_t* o : {bg, work}) {
        lv_img_set_zoom(o, LV_IMG_ZOOM_NONE);
        lv_img_set_pivot(o, 0, 0);
        lv_img_set_offset_x(o, 0);
        lv_img_set_offset_y(o, 0);
        lv_img_set_angle(o, 0);
    }
    lv_img_set_antialias(bg, true);
    // A child given a new parent becomes the last of its siblings. The background therefore goes
    // back first and the work image after it, which leaves the picture on top when both share a
    // parent.
    lv_obj_set_parent(bg, frame_bg_parent_default);
    lv_obj_set_pos(bg, frame_bg_x_default, frame_bg_y_default);
    show_object(bg, true);
    lv_obj_set_parent(work, img_work_parent_default);
    lv_obj_set_pos(work, img_work_x_default, img_work_y_default);
    lv_obj_set_size(work, img_work_w_default, img_work_h_default);
    // The hoop canvas is a child of the work image and is centred again now that the image has its
    // former size.
    if (win_main_base::mp_canvas_frame)
        lv_obj_center(win_main_base::mp_canvas_frame);
    // Taken off the work image so that the active-colour picture cannot cover the normal layers;
    // the recorded parent stands in if there is no holder.
    if (win_main_base::mp_img_color_active_overlay)
        lv_obj_set_parent(win_main_base::mp_img_color_active_overlay,
                          color_view_widget_holder ? color_view_widget_holder : img_work_parent_default);
    // Positions are worked out at once, so later steps of the same pass read the restored
    // coordinates instead of the expanded ones.
    lv_obj_update_layout(main_root_obj);
    lv_obj_invalidate(main_root_obj);
}

// ---- colour-view present steps ------------------------------------------------------------------

void main_preview::colour_view_present_before(bool* armed)
{
    // On entry only the redraw is prepared here and the flag stays set, because the page has yet
    // to paint; paint_after finishes it. On leaving, the restored layout is presented at once,
    // before the new page paints.
    const bool colours = win_main_base::sub_view == VIEW_EMB_COLORS;
    if (color_view_enter_need_full_present && colours) {
        lv_obj_update_layout(main_root_obj);
        if (img_work)
            img_work->invalidate();
        if (win_main_base::mp_img_color_active_overlay &&
            !object_hidden(win_main_base::mp_img_color_active_overlay))
            lv_obj_invalidate(win_main_base::mp_img_color_active_overlay);
        *armed = true;
    } else if (color_view_enter_need_full_present) {
        // The page changed again before the entry was presented, so the request is out of date.
        color_view_enter_need_full_present = false;
    }
    if (color_view_leave_need_full_present && !colours) {
        lv_obj_update_layout(main_root_obj);
        if (app)
            app->update_lv_hander();
        color_view_leave_need_full_present = false;
    } else if (color_view_leave_need_full_present) {
        color_view_leave_need_full_present = false;
    }
}

void main_preview::colour_view_present_after(bool armed)
{
    // The page's own paint ran in between and may have asked for another page, so the flag and the
    // page are checked again.
    if (!armed || !color_view_enter_need_full_present || win_main_base::sub_view != VIEW_EMB_COLORS)
        return;
    // Layout and redraw are requested a second time to take in what the page has just painted, and
    // the handler then runs without waiting for the next loop.
    lv_obj_update_layout(main_root_obj);
    if (img_work)
        img_work->invalidate();
    if (win_main_base::mp_img_color_active_overlay &&
        !object_hidden(win_main_base::mp_img_color_active_overlay))
        lv_obj_invalidate(win_main_base::mp_img_color_active_overlay);
    if (app)
        app->update_lv_hander();
    // Cleared only now, so that each entry gets one full present.
    color_view_enter_need_full_present = false;
}

// On the work page the outline is visible only together with the preview it was scaled for. Pages
// other than these two keep whatever the layer choice left.
void main_preview::paint_frame_canvas()
{
    if (win_main_base::sub_view == VIEW_EMB_COLORS)
        show_object(win_main_base::mp_canvas_frame, false);
    else if (win_main_base::sub_view == VIEW_EMB_MAIN)
        show_object(win_main_base::mp_canvas_frame, shows(&m_lv_dsc_draw));
}
