// The demonstration screen.
//
// Threads: the toolkit's thread only.
#include "lv_demo_screen.h"

#include <gif_lib.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Makes every picture the demonstration needs in memory, loads one optional font file, then lays
// out the widgets at fixed coordinates in five captioned sections. lv_demo_screen_build() runs the
// picture makers first, then the font, then the build_ functions, which take the addresses of the
// finished descriptors. The pixel vectors, the GIF bytes and the descriptors are static because
// the descriptors hold bare pointers into that storage. lv_demo_screen_release() gives back the
// font alone.
const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Its font member doubles as the "loaded" flag: null means build_texts() keeps the label's own
// font and the release has nothing to destroy.
lv_ft_info_t s_cjk;
std::vector<uint32_t> s_ball_px, s_key_up_px, s_key_dn_px, s_canvas_px;
lv_img_dsc_t s_ball, s_key_up, s_key_dn, s_gif_dsc;
std::string s_gif_bytes;
lv_point_t s_line_pts[] = {{0, 60}, {40, 10}, {80, 50}, {120, 0}, {160, 40}, {200, 20}};

// The descriptor borrows the storage of px, so px must be filled before the call and not resized
// while the descriptor is in use. For the ball, 96 * 96 pixels of 4 bytes give a data_size of
// 36864.
lv_img_dsc_t make_dsc(std::vector<uint32_t>& px, int w, int h)
{
    lv_img_dsc_t d{};
    d.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    d.header.w = (uint32_t)w;
    d.header.h = (uint32_t)h;
    d.data = (const uint8_t*)px.data();
    d.data_size = (uint32_t)(px.size() * 4);
    return d;
}

// A shaded ball with soft alpha edges.
void make_ball()
{
    const int n = 96;
    s_ball_px.assign(n * n, 0);
    for (int y = 0; y < n; y++) {
        for (int x = 0; x < n; x++) {
            // The half moves the sample to the middle of the pixel, which keeps the ball
            // symmetric: dx runs from -47.5 at x = 0 to 47.5 at x = 95.
            double dx = x - n / 2.0 + 0.5, dy = y - n / 2.0 + 0.5;
            double r = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            // r is 1 at a radius of 48 pixels, and the factor 24 spreads the fade over 1/24 of
            // that, the outer 2 pixels. Further in, the clamp holds alpha at 1; in the corners,
            // where r is about 1.4, it holds it at 0.
            double a = LV_CLAMP(0.0, (1.0 - r) * 24.0, 1.0);
            // The highlight sits 16 pixels up and left of the centre and weakens with distance
            // from there. At the centre that distance is about 22.6, so light is about 0.76, red
            // about 192 and green about 211.
            double light = LV_CLAMP(0.0, 1.0 - std::hypot(dx + 16, dy + 16) / n, 1.0);
            uint32_t rr = (uint32_t)(40 + 200 * light), gg = (uint32_t)(120 + 120 * light), bb = 230;
            // Alpha goes in the top byte and the colour is not multiplied by it, as the drawing
            // code expects straight alpha.
            s_ball_px[(size_t)y * n + x] = ((uint32_t)(a * 255) << 24) | (rr << 16) | (gg << 8) | bb;
        }
    }
    s_ball = make_dsc(s_ball_px, n, n);
}

void make_keys()
{
    const int w = 120, h = 60;
    s_key_up_px.assign(w * h, 0);
    s_key_dn_px.assign(w * h, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            // The face darkens in bands of six rows, each taking 5 off the green byte. The last
            // band is 9, so 45 comes off 0xBB or, below, 0xA7; neither goes under zero, so nothing
            // is borrowed from the red byte.
            uint32_t up = edge ? 0xFF2E7D32 : 0xFF66BB6A - (uint32_t)(y / 6) * 0x000500;
            uint32_t dn = edge ? 0xFFE65100 : 0xFFFFA726 - (uint32_t)(y / 6) * 0x000500;
            s_key_up_px[(size_t)y * w + x] = up;
            s_key_dn_px[(size_t)y * w + x] = dn;
        }
    }
    s_key_up = make_dsc(s_key_up_px, w, h);
    s_key_dn = make_dsc(s_key_dn_px, w, h);
}

// Output callback of the GIF encoder: UserData is the string handed to EGifOpen(). Returning n
// reports that all the bytes were taken; a smaller count would count as a write error.
int gif_write(GifFileType* g, const GifByteType* b, int n)
{
    ((std::string*)g->UserData)->append((const char*)b, (size_t)n);
    return n;
}

// A three-frame spinner.
void make_gif()
{
    // gif_write() only appends, so without this a second build would put its GIF behind the first.
    s_gif_bytes.clear();
    int err = 0;
    GifFileType* g = EGifOpen(&s_gif_bytes, gif_write, &err);
    if (!g)
        return;
    GifColorType colors[4] = {{255, 255, 255}, {33, 150, 243}, {255, 152, 0}, {76, 175, 80}};
    ColorMapObject* cm = GifMakeMapObject(4, colors);
    // The version is written with the screen descriptor, so it has to be chosen before that call;
    // the extensions below belong to GIF89a.
    EGifSetGifVersion(g, true);
    const int n = 48;
    EGifPutScreenDesc(g, n, n, 2, 0, cm);
    unsigned char app[] = "NETSCAPE2.0";
    // Loop block of the application extension: the sub-block number 1, then a 16-bit repeat count,
    // where 0 means repeat for ever.
    unsigned char sub[] = {1, 0, 0};
    EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
    // The length 11 leaves out the string's closing zero.
    EGifPutExtensionBlock(g, 11, app);
    EGifPutExtensionBlock(g, 3, sub);
    EGifPutExtensionTrailer(g);
    for (int f = 0; f < 3; f++) {
        GraphicsControlBlock gcb{};
        // In hundredths of a second: 200 ms a frame, 600 ms for a full turn.
        gcb.DelayTime = 20;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, (int)EGifGCBToExtension(&gcb, ext), ext);
        // With no colour map of its own, the frame uses the global one from the screen descriptor.
        EGifPutImageDesc(g, 0, 0, n, n, false, nullptr);
        std::vector<GifPixelType> line(n);
        for (int y = 0; y < n; y++) {
            for (int x = 0; x < n; x++) {
                // Shifts the angle from -pi..pi to 0..2 pi, so that the division below gives
                // sectors counted from 0.
                double a = std::atan2(y - n / 2.0, x - n / 2.0) + M_PI;
                // Straight left of the centre the angle is exactly 2 pi and the division can give
                // 3; the remainder folds that into sector 0.
                int sector = (int)(a / (2 * M_PI / 3)) % 3;
                double r = std::hypot(x - n / 2.0, y - n / 2.0);
                // Pixels between radius 9.6 and 22 form the ring, the rest take colour 0. Adding f
                // moves the colours on by one sector a frame: sector 2 has colour 3 in frame 0 and
                // colour 1 in frame 1.
                line[(size_t)x] = (GifPixelType)(r < n / 2.0 - 2 && r > n / 5.0 ? 1 + (sector + f) % 3 : 0);
            }
            EGifPutLine(g, line.data(), n);
        }
    }
    // Closing writes the end of the GIF and frees g. The descriptor is filled only afterwards,
    // because appending can move the string's storage and change its size.
    EGifCloseFile(g, &err);
    GifFreeMapObject(cm);
    s_gif_dsc = lv_img_dsc_t{};
    s_gif_dsc.data = (const uint8_t*)s_gif_bytes.data();
    s_gif_dsc.data_size = (uint32_t)s_gif_bytes.size();
}

lv_obj_t* caption(lv_obj_t* parent, const char* text, lv_coord_t x, lv_coord_t y)
{
    lv_obj_t* l = lv_label_create(parent);
    lv_label_set_text(l, text);
    lv_obj_set_pos(l, x, y);
    lv_obj_set_style_text_color(l, lv_color_hex(0x455A64), 0);
    return l;
}

lv_obj_t* card(lv_obj_t* parent, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h)
{
    lv_obj_t* c = lv_obj_create(parent);
    lv_obj_set_pos(c, x, y);
    lv_obj_set_size(c, w, h);
    // Plain objects scroll by default; a card is a fixed frame for its labels.
    lv_obj_clear_flag(c, LV_OBJ_FLAG_SCROLLABLE);
    return c;
}

void build_buttons(lv_obj_t* scr)
{
    caption(scr, "Buttons", 24, 70);
    const char* names[] = {"Normal", "Checked", "Disabled"};
    for (int i = 0; i < 3; i++) {
        lv_obj_t* b = lv_btn_create(scr);
        // Left edges fall at 24, 214 and 404, leaving gaps of 20; the last button ends at 574,
        // clear of the image button at 600.
        lv_obj_set_pos(b, (lv_coord_t)(24 + i * 190), 100);
        lv_obj_set_size(b, 170, 64);
        lv_obj_t* l = lv_label_create(b);
        lv_label_set_text(l, names[i]);
        lv_obj_center(l);
        if (i == 1)
            lv_obj_add_state(b, LV_STATE_CHECKED);
        if (i == 2)
            lv_obj_add_state(b, LV_STATE_DISABLED);
    }
    lv_obj_t* ib = lv_imgbtn_create(scr);
    // Only the middle picture is given, as the key is one whole image with no separate end pieces.
    lv_imgbtn_set_src(ib, LV_IMGBTN_STATE_RELEASED, nullptr, &s_key_up, nullptr);
    lv_imgbtn_set_src(ib, LV_IMGBTN_STATE_PRESSED, nullptr, &s_key_dn, nullptr);
    lv_obj_set_pos(ib, 600, 102);
    lv_obj_t* il = lv_label_create(ib);
    lv_label_set_text(il, "Image");
    lv_obj_set_style_text_color(il, lv_color_white(), 0);
    lv_obj_center(il);
}

void build_texts(lv_obj_t* scr)
{
    caption(scr, "Labels", 24, 190);
    lv_obj_t* c = card(scr, 24, 220, 752, 190);
    lv_obj_t* wrap = lv_label_create(c);
    lv_obj_set_width(wrap, 340);
    lv_label_set_text(wrap, "A long label wraps at its width: the quick brown fox jumps over the lazy dog.");
    lv_obj_t* rc = lv_label_create(c);
    // Without this the #rrggbb marks would be shown as text instead of colouring the words.
    lv_label_set_recolor(rc, true);
    lv_label_set_text(rc, "Recolour: #e53935 red# #43a047 green# #1e88e5 blue#");
    lv_obj_set_pos(rc, 370, 0);
    lv_obj_t* dots = lv_label_create(c);
    lv_label_set_long_mode(dots, LV_LABEL_LONG_DOT);
    // Dots need a box of fixed size; a label that grew with its text would never be cut.
    lv_obj_set_size(dots, 300, 20);
    lv_label_set_text(dots, "This text is far too long for its box and ends in dots");
    lv_obj_set_pos(dots, 370, 40);
    lv_obj_t* big = lv_label_create(c);
    lv_obj_set_style_text_font(big, &lv_font_montserrat_18, 0);
    lv_label_set_text(big, "18 px: 25.4 °C ± 0.5  Ж Привет");
    lv_obj_set_pos(big, 0, 80);
    lv_obj_t* cjk = lv_label_create(c);
    if (s_cjk.font)
        lv_obj_set_style_text_font(cjk, s_cjk.font, 0);
    lv_label_set_text(cjk, "中文字体 绣花机 · Русский · العربية");
    lv_obj_set_pos(cjk, 0, 115);
}

void build_pictures(lv_obj_t* scr)
{
    caption(scr, "Images, canvas, line, arc", 24, 430);
    lv_obj_t* img = lv_img_create(scr);
    lv_img_set_src(img, &s_ball);
    lv_obj_set_pos(img, 24, 470);
    lv_obj_t* zoomed = lv_img_create(scr);
    lv_img_set_src(zoomed, &s_ball);
    // A zoom of 256 is full size, so 180 draws the 96-pixel ball about 67 pixels wide; the angle
    // is in tenths of a degree, so 300 is 30 degrees.
    lv_img_set_zoom(zoomed, 180);
    lv_img_set_angle(zoomed, 300);
    lv_obj_set_style_img_opa(zoomed, LV_OPA_60, 0);
    lv_obj_set_pos(zoomed, 130, 470);

    const int cw = 200, ch = 120;
    // The canvas draws straight into this vector, so it gets its full size first and must not be
    // resized while the canvas exists.
    s_canvas_px.assign(cw * ch, 0);
    lv_obj_t* cv = lv_canvas_create(scr);
    lv_canvas_set_buffer(cv, s_canvas_px.data(), cw, ch, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_canvas_fill_bg(cv, lv_color_hex(0xECEFF1), LV_OPA_COVER);
    lv_draw_rect_dsc_t rd;
    lv_draw_rect_dsc_init(&rd);
    rd.radius = 12;
    rd.bg_color = lv_color_hex(0x7E57C2);
    rd.border_width = 3;
    rd.border_color = lv_color_hex(0x311B92);
    lv_canvas_draw_rect(cv, 10, 10, 90, 60, &rd);
    lv_draw_line_dsc_t ld;
    lv_draw_line_dsc_init(&ld);
    ld.width = 5;
    ld.color = lv_color_hex(0xFF7043);
    ld.round_start = ld.round_end = 1;
    lv_point_t pts[] = {{20, 100}, {100, 80}, {180, 105}};
    lv_canvas_draw_line(cv, pts, 3, &ld);
    lv_draw_arc_dsc_t ad;
    lv_draw_arc_dsc_init(&ad);
    ad.width = 8;
    ad.color = lv_color_hex(0x26A69A);
    // Three quarters of a circle, clockwise from 3 o'clock round to 12 o'clock.
    lv_canvas_draw_arc(cv, 150, 45, 35, 0, 270, &ad);
    lv_obj_set_pos(cv, 250, 470);

    lv_obj_t* line = lv_line_create(scr);
    lv_line_set_points(line, s_line_pts, sizeof(s_line_pts) / sizeof(s_line_pts[0]));
    lv_obj_set_style_line_width(line, 6, 0);
    lv_obj_set_style_line_color(line, lv_color_hex(0x1565C0), 0);
    lv_obj_set_style_line_rounded(line, true, 0);
    lv_obj_set_pos(line, 470, 490);

    lv_obj_t* arc = lv_arc_create(scr);
    lv_obj_set_size(arc, 110, 110);
    lv_arc_set_value(arc, 65);
    lv_obj_set_pos(arc, 676, 465);
}

void build_controls(lv_obj_t* scr)
{
    caption(scr, "Bar, slider, switch, dropdown", 24, 610);
    lv_obj_t* bar = lv_bar_create(scr);
    lv_obj_set_size(bar, 300, 20);
    lv_bar_set_value(bar, 70, LV_ANIM_OFF);
    lv_obj_set_pos(bar, 24, 650);
    lv_obj_t* range = lv_bar_create(scr);
    lv_obj_set_size(range, 300, 20);
    lv_bar_set_mode(range, LV_BAR_MODE_RANGE);
    // The filled part runs from 30 to 80; the end goes in first, so the start is set with a larger
    // value already above it.
    lv_bar_set_value(range, 80, LV_ANIM_OFF);
    lv_bar_set_start_value(range, 30, LV_ANIM_OFF);
    lv_obj_set_pos(range, 24, 690);
    lv_obj_t* slider = lv_slider_create(scr);
    lv_obj_set_size(slider, 300, 14);
    lv_slider_set_value(slider, 40, LV_ANIM_OFF);
    lv_obj_set_pos(slider, 24, 740);
    lv_obj_t* vslider = lv_slider_create(scr);
    // Taller than wide, which is what makes this slider vertical.
    lv_obj_set_size(vslider, 14, 130);
    lv_slider_set_value(vslider, 60, LV_ANIM_OFF);
    lv_obj_set_pos(vslider, 360, 650);
    lv_obj_t* sw1 = lv_switch_create(scr);
    lv_obj_set_pos(sw1, 410, 650);
    lv_obj_t* sw2 = lv_switch_create(scr);
    lv_obj_add_state(sw2, LV_STATE_CHECKED);
    lv_obj_set_pos(sw2, 410, 700);
    lv_obj_t* dd = lv_dropdown_create(scr);
    lv_dropdown_set_options(dd, "Needle 1\nNeedle 2\nNeedle 3\nNeedle 4\nNeedle 5");
    // The index counts from 0, so this selects "Needle 2".
    lv_dropdown_set_selected(dd, 1);
    lv_obj_set_width(dd, 200);
    lv_obj_set_pos(dd, 560, 650);
    // Opened last, once options, selection and position are set, so that the list is part of the
    // rendered picture.
    lv_dropdown_open(dd);
}

void build_misc(lv_obj_t* scr)
{
    caption(scr, "Styles, QR code, GIF", 24, 900);
    lv_obj_t* grad = lv_obj_create(scr);
    // Drops what the theme applied, leaving the look to the settings below. The background opacity
    // must then be set as well, since it is transparent by default.
    lv_obj_remove_style_all(grad);
    lv_obj_set_pos(grad, 40, 940);
    lv_obj_set_size(grad, 220, 140);
    lv_obj_set_style_radius(grad, 24, 0);
    lv_obj_set_style_bg_opa(grad, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_color(grad, lv_color_hex(0x42A5F5), 0);
    lv_obj_set_style_bg_grad_color(grad, lv_color_hex(0x0D47A1), 0);
    lv_obj_set_style_bg_grad_dir(grad, LV_GRAD_DIR_VER, 0);
    lv_obj_set_style_border_width(grad, 4, 0);
    lv_obj_set_style_border_color(grad, lv_color_hex(0xFFCA28), 0);
    lv_obj_set_style_shadow_width(grad, 30, 0);
    lv_obj_set_style_shadow_ofs_x(grad, 8, 0);
    lv_obj_set_style_shadow_ofs_y(grad, 10, 0);
    lv_obj_set_style_shadow_color(grad, lv_color_hex(0x000000), 0);
    lv_obj_set_style_shadow_opa(grad, LV_OPA_40, 0);
    lv_obj_t* gl = lv_label_create(grad);
    lv_label_set_text(gl, "Gradient card");
    lv_obj_set_style_text_color(gl, lv_color_white(), 0);
    lv_obj_center(gl);

    const char* url = "QV3KA90N demo";
    lv_obj_t* qr = lv_qrcode_create(scr, 150, lv_color_hex(0x102030), lv_color_white());
    // 13 is the length of the text without its closing zero and has to change with it.
    lv_qrcode_update(qr, url, 13);
    lv_obj_set_pos(qr, 320, 935);

    lv_obj_t* gif = lv_gif_create(scr);
    lv_gif_set_src(gif, &s_gif_dsc);
    lv_obj_set_pos(gif, 520, 985);
    // This label belongs to the display's top layer, not to scr, and so is drawn above the screen.
    lv_obj_t* top = lv_label_create(lv_layer_top());
    lv_label_set_text(top, "top layer");
    lv_obj_set_style_text_color(top, lv_color_hex(0xD81B60), 0);
    lv_obj_align(top, LV_ALIGN_BOTTOM_RIGHT, -20, -20);
}

}  // namespace

void lv_demo_screen_build(void)
{
    make_ball();
    make_keys();
    make_gif();
    // Starts with no font, so a file that is absent or cannot be opened leaves font null and the
    // labels still get built.
    s_cjk = lv_ft_info_t{};
    if (access(kCjkFont, R_OK) == 0) {
        // A host font file: read it into memory (the path map is for panel paths).
        static std::string bytes;
        std::string out;
        FILE* f = fopen(kCjkFont, "rb");
        if (f) {
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
                out.append(buf, n);
            fclose(f);
            // The static string takes over the data without a copy. s_cjk.mem points into it, so
            // it has to outlive the font, which a local string would not.
            bytes.swap(out);
            s_cjk.mem = bytes.data();
            s_cjk.mem_size = bytes.size();
            s_cjk.weight = 20;
            // A failed start is recorded as a null font; otherwise characters the file lacks are
            // looked up in the built-in font.
            if (!lv_ft_font_init(&s_cjk))
                s_cjk.font = nullptr;
            else
                s_cjk.font->fallback = &lv_font_montserrat_18;  // Arabic and the rest
        }
    }
    // Needs a default display, so main() creates the memory display before calling this.
    lv_obj_t* scr = lv_scr_act();
    lv_obj_set_style_bg_color(scr, lv_color_hex(0xF5F7FA), 0);
    lv_obj_t* title = lv_label_create(scr);
    lv_obj_set_style_text_font(title, &lv_font_montserrat_18, 0);
    lv_label_set_text(title, "Toolkit demonstration: every widget");
    lv_obj_align(title, LV_ALIGN_TOP_MID, 0, 24);
    build_buttons(scr);
    build_texts(scr);
    build_pictures(scr);
    build_controls(scr);
    build_misc(scr);
}

// main() calls this after lv_deinit(), when no label uses the font any more. Clearing s_cjk makes
// a repeated call do nothing.
void lv_demo_screen_release(void)
{
    if (s_cjk.font)
        lv_ft_font_destroy(s_cjk.font);
    s_cjk = lv_ft_info_t{};
}
