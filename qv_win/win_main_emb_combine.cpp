/*
 * Drives the page on which several designs are placed together, drawn and saved as one. Opening it
 * decodes the recorded designs, then draws each into its canvas and puts it as an image over the
 * work image. Key handlers mostly just change the values held by the layout base class; OnPaint
 * compares these with the last shown ones and does the costly part. A changed scale, angle or
 * mirror decodes and draws everything again, while a changed gap only moves an image. The selected
 * design's index, emb_No, decides which values the text fields show and which ones the number
 * entries start from.
 */
#include "qv_win/win_main_emb_combine.h"

#include <cstring>

#include "design/qv_devide.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_view_buffers.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xsub.h"
#include "machine/qv_syserror.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

namespace
{

// The order matters: entry i names the image widget of design i in the combine job.
const char* const k_image_names[COMBINE_MAX_DESIGNS] = {"img_combine1", "img_combine2", "img_combine3",
                                                        "img_combine4"};
// a design image's corner (0, 0) lies on this pixel of the work image
constexpr int k_image_offset = 6;
// Scale limits of the number entry. The upper one must stay within 255, because edit_rate passes
// the value through a uint8_t.
constexpr int k_rate_min = 50, k_rate_max = 200;
constexpr int k_angle_max = 359;
// The entry shows one decimal, so 9999 reads as 999.9 mm; the same limit is used negated for the
// other direction.
constexpr int k_distance_max = 9999;  // 0.1 mm

}  // namespace

// ---- set-up and opening ----------------------------------------------------------

void win_main_emb_combine::OnInit(win* p_win, xsub* p_ui)
{
    // The base class goes first, and bind_widgets must come before the loop, which tests the
    // img_combine pointers it fills.
    win_main_base::OnInit(p_win, p_ui);
    bind_widgets();
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++) {
        // The descriptor is filled even when its widget is missing. It starts at full canvas size;
        // place_image later cuts width, height and data size down to the drawn design.
        lv_img_dsc_t& d = qv_png_combine_imagex[i];
        d.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
        d.header.w = CANVAS_W;
        d.header.h = CANVAS_H;
        d.data_size = CANVAS_BYTES;
        // The pixels are not copied: the descriptor points straight at the design's fixed canvas
        // memory, so drawing into that memory changes what the image shows.
        d.data = reinterpret_cast<const uint8_t*>(MEM_COMBINE_IMAGE_BASE[i]);
        if (!img_combine[i])
            continue;
        img_combine[i]->set_dsc(&d);
        if (mp_img_work)
            img_combine[i]->set_parent(mp_img_work);
        // Images stay hidden until place_image finds a design for their slot.
        img_combine[i]->hide();
    }
}

// A widget that is not found must leave a null pointer here, which the code using these members
// checks before touching the widget.
void win_main_emb_combine::bind_widgets()
{
    xobj* r = p_m_self;
    btn_combine_left_rotate = find_widget<qvbtn2>(r, "btn_combine_left_rotate");
    btn_combine_right_rotate = find_widget<qvbtn2>(r, "btn_combine_right_rotate");
    txt_combine_angle = find_widget<qvbtn2>(r, "txt_combine_angle");
    txt_combine_x_rate = find_widget<qvbtn2>(r, "txt_combine_x_rate");
    txt_combine_y_rate = find_widget<qvbtn2>(r, "txt_combine_y_rate");
    btn_combine_x_distance_sub = find_widget<qvbtn2>(r, "btn_combine_x_distance_sub");
    btn_combine_x_distance_add = find_widget<qvbtn2>(r, "btn_combine_x_distance_add");
    txt_combine_x_distance = find_widget<qvbtn2>(r, "txt_combine_x_distance");
    btn_combine_y_distance_sub = find_widget<qvbtn2>(r, "btn_combine_y_distance_sub");
    btn_combine_y_distance_add = find_widget<qvbtn2>(r, "btn_combine_y_distance_add");
    txt_combine_y_distance = find_widget<qvbtn2>(r, "txt_combine_y_distance");
    btn_combine_dir_up = find_widget<qvbtn2>(r, "btn_combine_dir_up");
    btn_combine_dir_left = find_widget<qvbtn2>(r, "btn_combine_dir_left");
    btn_combine_dir_right = find_widget<qvbtn2>(r, "btn_combine_dir_right");
    btn_combine_dir_bottom = find_widget<qvbtn2>(r, "btn_combine_dir_bottom");
    btn_combine_dir_move_low = find_widget<qvbtn2>(r, "btn_combine_dir_move_low");
    btn_combine_dir_move_high = find_widget<qvbtn2>(r, "btn_combine_dir_move_high");
    btn_combine_gap_x = find_widget<qvbtn2>(r, "btn_combine_gap_x");
    btn_combine_gap_y = find_widget<qvbtn2>(r, "btn_combine_gap_y");
    btn_combine_multsel = find_widget<qvbtn2>(r, "btn_combine_multsel");
    btn_combine_delete = find_widget<qvbtn2>(r, "btn_combine_delete");
    btn_combine_back = find_widget<qvbtn2>(r, "btn_combine_back");
    btn_combine_save = find_widget<qvbtn2>(r, "btn_combine_save");
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++)
        img_combine[i] = find_widget<ximg>(r, k_image_names[i]);
}

void win_main_emb_combine::OnShow(win*)
{
    main_init_combine_emb_param();
    InitMemCombineImageBase();
    // The designs have to be decoded before main_win_combine_emb_init can draw them. On failure
    // the page stays open, but with the images hidden, so no drawing from an earlier visit is left
    // on view.
    const int rc = maincombineembhandle(orient(), combine_emb_gap_x, combine_emb_gap_y, area());
    if (rc != ERROR_NOTHING) {
        log::d("combine: decoding the designs failed with %d", rc);
        hide_images();
        return;
    }
    main_win_combine_emb_init();
}

void win_main_emb_combine::OnHide(win*)
{
    // Forget the held arrow; otherwise the first OnPaint of the next visit would still treat it as
    // held.
    combine_dir_factkey = COMB_FACT_KEY_NULL;
    hide_images();
}

void win_main_emb_combine::OnExit(win*)
{
    hide_images();
}

void win_main_emb_combine::hide_images()
{
    for (ximg* img : img_combine)
        show_widget(img, false);
}

// ---- showing the designs ---------------------------------------------------------

void win_main_emb_combine::main_win_combine_emb_init()
{
    // Settles the selection first, since the drawing below depends on selected(i) and the texts on
    // emb_No.
    pick_first_selected();
    // Runs over all slots, not just the used ones, so that place_image also hides the image of a
    // design that has been removed.
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++) {
        // The canvas is drawn before place_image shows it, with the selection state passed along
        // so a selected design can be drawn differently.
        if (i < designs())
            combine_build_display_canvas((uint8_t)i, selected(i));
        place_image(i);
    }
    show_selected_texts();
    InitMemCombineImageBase();
}

void win_main_emb_combine::place_image(int i)
{
    ximg* img = img_combine[i];
    if (!img)
        return;
    const bool shown = i < designs();
    const _COMBINE_FILE_BASE& b = m_combine_info.combine_base[i];
    lv_img_dsc_t& d = qv_png_combine_imagex[i];
    // LVGL's image header holds width and height in 11 bits each, hence the mask: sizes up to 2047
    // pass unchanged. An unused slot gets size 0.
    d.header.w = shown ? (b.image_wide & 0x7FF) : 0;
    d.header.h = shown ? (b.image_height & 0x7FF) : 0;
    // Four bytes per pixel, as the colour format with alpha is used here: a 300 x 200 drawing
    // takes 240,000 bytes.
    d.data_size = d.header.w * d.header.h * 4;
    show_widget(img, shown);
    if (!shown)
        return;
    int x = 0, y = 0;
    get_combine_image_screen_coor(&b, &x, &y);
    // The stored position is relative to the work image; only the widget's rectangle adds the work
    // image's own place. With x = 100 and the work image at 20, 106 is stored and the widget goes
    // to 126.
    combine_emb_image_x[i] = (uint16_t)(x + k_image_offset);
    combine_emb_image_y[i] = (uint16_t)(y + k_image_offset);
    const int wx = mp_img_work ? mp_img_work->x() : 0, wy = mp_img_work ? mp_img_work->y() : 0;
    img->set_rect(
        Rect(wx + combine_emb_image_x[i], wy + combine_emb_image_y[i], (int)d.header.w, (int)d.header.h));
    img->set_dsc(&d);
    img->invalidate();
}

void win_main_emb_combine::show_selected_texts()
{
    const int i = emb_No;
    // With no designs, or an index past the last one, the fields keep their text.
    if (i >= designs())
        return;
    if (txt_combine_x_rate)
        txt_combine_x_rate->set_txt(rate_text(combine_emb_rate_x[i]));
    if (txt_combine_y_rate)
        txt_combine_y_rate->set_txt(rate_text(combine_emb_rate_y[i]));
    // A distance is written only when the layout says this design has one to show; otherwise the
    // old text stays.
    if (txt_combine_x_distance && gap_x_shown(i))
        txt_combine_x_distance->set_txt(distance_text(combine_emb_gap_x[i]));
    if (txt_combine_y_distance && gap_y_shown(i))
        txt_combine_y_distance->set_txt(distance_text(combine_emb_gap_y[i]));
    if (txt_combine_angle)
        txt_combine_angle->set_txt(angle_text(combine_emb_angle[i], combine_emb_mir[i] != 0));
}

void win_main_emb_combine::InitMemCombineImageBase()
{
    devide_combine_backdrop();
    if (mp_img_work)
        mp_img_work->invalidate();
}

// ---- the paint pass: held arrows, changed values, moved designs -----------------------

void win_main_emb_combine::OnPaint(win*)
{
    // The held arrow is served first, so that a gap it changes is picked up by follow_gaps in this
    // same pass. A key that was released, or whose widget is missing, is reported as not pressed.
    if (combine_dir_factkey != COMB_FACT_KEY_NULL) {
        qvbtn2* k = arrow_key(combine_dir_factkey);
        arrow_hold(k && k->get_state() == QV_STATE_PRESSED, lv_tick_get());
    }
    // The result is kept and acted on last: the gaps are brought up to date before the rebuild
    // reads them. When the rebuild fails, the browser has already been asked for and nothing is
    // drawn.
    const bool changed = refresh_values();
    follow_gaps();
    if (changed && rebuild())
        main_win_combine_emb_init();
}

// The selected design's scale, angle and mirror shown anew; true when one
// of them changed (every drawing is then rebuilt).
bool win_main_emb_combine::refresh_values()
{
    // Only the design at emb_No is compared, so an edit has to reach that one to cause a rebuild.
    // If designs 0 and 2 are both selected and go from 100 to 110, the difference is seen at 0 and
    // the loop below notes it for 2, which gives one rebuild instead of two.
    const int i = emb_No;
    if (i >= designs())
        return false;
    bool changed = false;
    if (combine_emb_rate_x[i] != old_combine_emb_rate_x[i] ||
        combine_emb_rate_y[i] != old_combine_emb_rate_y[i]) {
        old_combine_emb_rate_x[i] = combine_emb_rate_x[i];
        old_combine_emb_rate_y[i] = combine_emb_rate_y[i];
        changed = true;
    }
    if (combine_emb_angle[i] != old_combine_emb_angle[i] || combine_emb_mir[i] != old_combine_emb_mir[i]) {
        old_combine_emb_angle[i] = combine_emb_angle[i];
        old_combine_emb_mir[i] = combine_emb_mir[i];
        changed = true;
    }
    // the other selected designs took the same values
    for (int j = 0; j < designs(); j++) {
        old_combine_emb_rate_x[j] = combine_emb_rate_x[j];
        old_combine_emb_rate_y[j] = combine_emb_rate_y[j];
        old_combine_emb_angle[j] = combine_emb_angle[j];
        old_combine_emb_mir[j] = combine_emb_mir[j];
    }
    if (changed)
        show_selected_texts();
    return changed;
}

// A design whose gap changed moves its image (its drawing stays).
void win_main_emb_combine::follow_gaps()
{
    for (int i = 0; i < designs(); i++) {
        // Both calls are made before either result is tested, so a change in X can't keep the Y
        // position from being synchronised.
        const bool mx = sync_draw_pos_x(i), my = sync_draw_pos_y(i);
        if (!mx && !my)
            continue;
        if (mx && txt_combine_x_distance)
            txt_combine_x_distance->set_txt(distance_text(combine_emb_gap_x[i]));
        if (my && txt_combine_y_distance)
            txt_combine_y_distance->set_txt(distance_text(combine_emb_gap_y[i]));
        place_image(i);
    }
}

bool win_main_emb_combine::rebuild()
{
    const int rc = maincombineembhandle(orient(), combine_emb_gap_x, combine_emb_gap_y, area());
    if (rc == ERROR_NOTHING)
        return true;
    log::d("combine: rebuilding the designs failed with %d", rc);
    to_browser();
    return false;
}

// ---- keys ---------------------------------------------------------------------------------

ENUM_COMB_FACT_KEY win_main_emb_combine::arrow_of(const xobj* btn) const
{
    // Must come first: a null button would otherwise equal a key that was not found and is null
    // too.
    if (!btn)
        return COMB_FACT_KEY_NULL;
    if (btn == btn_combine_dir_up)
        return COMB_FACT_KEY_UP;
    if (btn == btn_combine_dir_left)
        return COMB_FACT_KEY_LEFT;
    if (btn == btn_combine_dir_right)
        return COMB_FACT_KEY_RIGHT;
    if (btn == btn_combine_dir_bottom)
        return COMB_FACT_KEY_BOTTOM;
    return COMB_FACT_KEY_NULL;
}

// The reverse of arrow_of. The result can be null for a missing widget as well as for no key, so
// callers have to check it.
qvbtn2* win_main_emb_combine::arrow_key(ENUM_COMB_FACT_KEY key) const
{
    switch (key) {
    case COMB_FACT_KEY_UP: return btn_combine_dir_up;
    case COMB_FACT_KEY_LEFT: return btn_combine_dir_left;
    case COMB_FACT_KEY_RIGHT: return btn_combine_dir_right;
    case COMB_FACT_KEY_BOTTOM: return btn_combine_dir_bottom;
    default: return nullptr;
    }
}

void win_main_emb_combine::OnPressed(win*, xobj* btn, uint32_t)
{
    // This only starts the movement; while the key stays down, OnPaint carries it on with later
    // ticks.
    const ENUM_COMB_FACT_KEY key = arrow_of(btn);
    if (key != COMB_FACT_KEY_NULL)
        arrow_pressed(key, lv_tick_get());
}

void win_main_emb_combine::OnClicked(win*, xobj* btn, uint32_t)
{
    // Without this test a null button would match the first unbound key, for instance the back
    // key, and leave the page.
    if (!btn)
        return;
    if (btn == btn_combine_back) {
        to_browser();
    } else if (btn == btn_combine_save) {
        save();
    } else if (btn == btn_combine_gap_x || btn == btn_combine_gap_y) {
        // The X key passes true and the Y key false. A refused line-up only sets the error code;
        // the page is drawn again in either case.
        if (!line_up(btn == btn_combine_gap_x))
            g_sys_error = ERROR_FILE_AREA_LIMIT;
        main_win_combine_emb_init();
    } else if (btn == btn_combine_multsel) {
        cycle_selection();
        main_win_combine_emb_init();
    } else if (btn == btn_combine_delete) {
        remove_design();
    } else if (btn == btn_combine_left_rotate) {
        rotate_left();
    } else if (btn == btn_combine_right_rotate) {
        rotate_right();
    } else if (btn == txt_combine_angle) {
        edit_angle();
    } else if (btn == txt_combine_x_rate || btn == txt_combine_y_rate) {
        edit_rate(btn == txt_combine_x_rate);
    } else if (btn == txt_combine_x_distance || btn == txt_combine_y_distance) {
        edit_distance(btn == txt_combine_x_distance);
    }
}

void win_main_emb_combine::edit_angle()
{
    // The entry works on a copy, so cancelling it leaves the design as it was.
    uint16_t v = combine_emb_angle[emb_No];
    if (app && app->show_pop(e_number, KBD_UINT16, &v, k_angle_max, 0, 0))
        set_angle(v);
}

void win_main_emb_combine::edit_rate(bool x)
{
    // The variable's type has to match the KBD_UINT8 kind, because the entry writes through the
    // pointer.
    uint8_t v = (uint8_t)(x ? combine_emb_rate_x[emb_No] : combine_emb_rate_y[emb_No]);
    if (!app || !app->show_pop(e_number, KBD_UINT8, &v, k_rate_max, k_rate_min, 0))
        return;
    if (x)
        set_rate_x(v);
    else
        set_rate_y(v);
}

void win_main_emb_combine::edit_distance(bool x)
{
    int32_t v = x ? combine_emb_gap_x[emb_No] : combine_emb_gap_y[emb_No];
    if (!app || !app->show_pop(e_number, KBD_INT32, &v, k_distance_max, -k_distance_max, 1))
        return;
    if (x)
        set_gap_x(v);
    else
        set_gap_y(v);
}

void win_main_emb_combine::remove_design()
{
    if (!app || !app->show_pop(e_tip, TEXT_COMBINE_REMOVE))
        return;
    // False means the page can't go on with what is left, so it closes instead of drawing again.
    if (!remove_selected()) {
        to_browser();
        return;
    }
    main_win_combine_emb_init();
}

void win_main_emb_combine::save()
{
    if (!app)
        return;
    if (designs() == 0) {
        to_browser();
        return;
    }
    app->show_pop(e_gif);
    // Saving blocks this thread, so the busy popup has to be painted now or it would not appear
    // until the work is over.
    busy_repaint();
    // The result is stored as it is, success included, and the page closes either way. The popup
    // is taken down only after the browser has been asked for.
    g_sys_error = (uint8_t)savacombinefile(orient());
    to_browser();
    app->hide_pop(e_gif);
    app->open_speaker(2, 6, 8);
}

void win_main_emb_combine::to_browser()
{
    // The shared way out: the back key, saving, a failed rebuild and a removal that returns false
    // all end here.
    if (app)
        app->show_win("win_pattern_udisk");
}
