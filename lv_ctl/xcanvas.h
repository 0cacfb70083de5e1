// xcanvas: pictures that are not the interface's own resources (photos and
// pictures on a U-disk shown scaled, picture thumbnails, frame pictures)
// and drawing surfaces whose pixels window code writes itself. PNG, JPG
// and BMP files are decoded from a copy read into memory (the operator's
// file is never renamed or rewritten), scaled to fit a target size, and
// kept in one of a few large static buffers shared by every canvas that
// loads into them; the picture can be written back as a BMP file.
//
// Fit rule: a picture larger than its target shrinks to fit; one that
// touches the target on one side and is smaller on the other stays as it
// is; any other is enlarged to fit (an exact fit is 1).
//
// Threads: main-loop thread only; the static buffers are shared scratch of
// that thread (every JPG or BMP load overwrites get_s_buf()).
#pragma once

#include <cstdint>
#include <string>

#include "lv_ctl/xobj.h"

class xcanvas : public xobj
{
public:
    // The static buffers.
    static const uint32_t k_s_buf_px = 16777216;       // full-size decoding, 32-bit pixels
    static const uint32_t k_buf_bmp_bytes = 1000400;   // load_img without a slot
    static const int k_udisk_slots = 9;                // thumbnails
    static const uint32_t k_udisk_slot_bytes = 76500;  // 125 x 153 x 4
    static const int k_frame_slots = 12;               // frame pictures
    static const uint32_t k_frame_slot_bytes = 69960;  // 17,490 pixels

    explicit xcanvas(xobj* parent);
    ~xcanvas() override;
    static xcanvas* CreateSlef(xobj* parent);

    // The common initialisation, then "parent", "name", "rect" and "show"
    // (no look). Always true; nothing is shown until window code loads.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}

    // Shows a .png, .jpg or .bmp file (any letter case) scaled to fit
    // ui_w x ui_h, in the canvas buffer. False (logged) for another name,
    // a file that does not decode, or a picture that does not fit.
    bool load_img(const std::string& path, int ui_w, int ui_h, bool aa);
    // The same into thumbnail slot id (0 to 8), for ".PNG", ".png",
    // ".JPG", ".jpg", ".BMP", ".bmp"; a PNG is centred on a white ui_w x
    // ui_h picture, unscaled when it fits and shrunk to fit when larger.
    bool load_img(const std::string& path, int ui_w, int ui_h, bool aa, int id);
    // The same into frame slot id (0 to 11), also for "JPEG"/"jpeg" names.
    bool zoom_frame_img(const std::string& path, int ui_w, int ui_h, bool aa, int id);
    // A BMP frame picture at its own size in frame slot id (0 to 11), on
    // grey (b_frame_status) or white; refused when it is larger than the
    // slot. The picture's size (w(), h()) is not changed by it.
    bool load_frame_img(const std::string& path, bool aa, bool b_frame_status, int id);
    // Makes a caller-owned buffer of w x h 32-bit pixels the picture.
    void set_raw_buffer(void* buf, int w, int h, lv_img_cf_t cf);
    // Forgets the picture; the buffers stay as they are.
    void clear();
    void clear_ex() { clear(); }

    // The picture's size, pixels and bytes (0 / null without a picture).
    uint32_t w() const { return m_b_load ? m_w : 0; }
    uint32_t h() const { return m_b_load ? m_h : 0; }
    uint8_t* data() const { return m_b_load ? const_cast<uint8_t*>(m_src_cvs.data) : nullptr; }
    uint32_t bytes() const { return m_b_load ? m_w * m_h * 4 : 0; }
    bool is_load() const { return m_b_load; }
    const lv_draw_img_dsc_t& draw_dsc() const { return m_dsc; }

    static uint32_t* get_s_buf();
    // The pixel size of a .png, .jpg, .jpeg or .bmp file.
    static bool get_img_inf(const std::string& path, int* w, int* h);
    // Writes the picture as a 32-bit bottom-up BMP (transparent pixels as
    // opaque white), replaced whole and synchronised. False when there is no
    // picture or the file cannot be written.
    bool save_to_bmp(const std::string& path);
    // Writes the computed image size into a BMP file whose size field is
    // 0. False for a file that cannot be opened or is not a BMP.
    static bool fix_bmp_header(const std::string& path);

    // The fit of a w x h picture into ui_w x ui_h.
    struct fit_t {
        float scale;
        uint32_t w;
        uint32_t h;
        uint16_t zoom;  // scale x 256, kept within 1 .. 65535
    };
    static fit_t fit(uint32_t w, uint32_t h, uint32_t ui_w, uint32_t ui_h);

private:
    struct target;
    bool scaled_load(const std::string& path, int ui_w, int ui_h, bool aa, const target& t);
    void show_buffer(uint8_t* buf, uint32_t w, uint32_t h, uint32_t bg);

    std::string m_path;
    bool m_b_load = false;
    uint32_t m_w = 0;
    uint32_t m_h = 0;
    lv_img_dsc_t m_src_cvs{};
    lv_draw_img_dsc_t m_dsc{};
};

// Thick lines for the drawing board: a Bresenham walk from (x0, y0) to
// (x1, y1) stamping at every point a filled disc of radius thickness / 2
// in the opaque colour 0xRRGGBB, clipped to the w x h buffer of 32-bit
// pixels.
void xdraw_line_rgb565(lv_color32_t* buf, int buf_w, int buf_h, int x0, int y0, int x1, int y1,
                       uint32_t color, float thickness);
