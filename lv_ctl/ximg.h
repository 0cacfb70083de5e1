// ximg: a picture widget, an image object showing a PNG file of the
// program's resource folders or an in-memory picture, and the picture
// loader with which window roots and buttons build their pictures.
//
// Picture paths: a window picture is named relative to its window's
// picture folder (xwin::dir_png), a shared picture relative to the program
// folder (xobj::dir_app). The toolkit opens files on drive X: "X" followed
// directly by the absolute system path. A shared picture is opened once:
// the cache keeps its name and size, and later widgets naming it reuse them.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "lv_ctl/xobj.h"

class ximg : public xobj
{
public:
    explicit ximg(xobj* parent);
    ~ximg() override;
    static ximg* CreateSlef(xobj* parent);

    // The common attributes, then the picture of "up_share_png" (a missing
    // shared picture is logged, the load still succeeds) or of "up_png" (a
    // missing window picture fails the load).
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    // Shows the picture file at the system path; false (logged) when it is
    // missing or cannot be decoded. The stored rectangle keeps its first
    // corner and takes the picture's size.
    bool load_png(const std::string& path);
    // Shows an in-memory picture that the caller keeps alive while shown.
    void set_dsc(const lv_img_dsc_t* d);
    // The source last given to the toolkit: its copy of the file name after
    // load_png, the caller's picture after set_dsc.
    const void* lv_dsc() const { return m_lv_dsc; }
    const void* get_dsc() const { return m_lv_dsc; }

    // A shared picture already shown by some widget: its drive-prefixed
    // name and size, kept by the cache itself (they outlive that widget).
    struct share_img {
        std::string src;
        lv_coord_t w = 0;
        lv_coord_t h = 0;
    };
    // The cache entry of a shared picture's full path, or null.
    static const share_img* find(const std::string& path);
    // Tests: empties the cache (the running program never does).
    static void forget_shared() { s_map_share_img.clear(); }
    // Shows the shared picture at path: from the cache when a widget showed
    // it before (the file is not opened again), else from the file, which
    // then joins the cache. False (logged) when the file does not load.
    bool load_share_png(const std::string& path);
    // The pixels of the in-memory picture given with set_dsc, or null.
    const uint8_t* pixs() const;

    // Copies the opaque pixels of area (picture coordinates) of the
    // in-memory picture straight into the framebuffer page on screen, in
    // the screen rotation mode (1: "90", 3: "270"); mode 0 lets the toolkit
    // redraw the area. Other modes, and no page, write nothing.
    void qv_invalidate(Rect area, uint32_t mode);
    // The framebuffer page on screen (1280 x 800 pixels of 32 bits), null
    // when there is none: the one seam to the framebuffer output.
    typedef uint32_t* (*fb_page_fn)();
    static void set_fb_page_source(fb_page_fn fn);

    // The picture loader: the first of the four attribute names (each may
    // be empty) whose attribute is given in node names the picture; the
    // first two are shared pictures, the last two window pictures of w. The
    // new picture widget is made on parent, is not among parent's children
    // and lies at parent's origin; the caller owns it. Null when no name
    // applies or the picture does not load.
    static ximg* load_png(xml_node node, xwin* w, xobj* parent, const char* up_share, const char* down_share,
                          const char* up, const char* down);

private:
    bool m_b_real_load = false;
    const void* m_lv_dsc = nullptr;
    std::string m_path_png;

    static std::map<std::string, share_img> s_map_share_img;
    static fb_page_fn s_fb_page;
};
