// What the panel shows: the framebuffer file at the mapped "/dev/fb0"
// mapped read-only, the page the program panned to (its recorded pan
// offset), turned back to the 800 x 1280 portrait screen.
//
// Threads: one owner; portrait() may run while the program draws (it reads
// the shared mapping as it is at that moment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv_sim
{

const int PANEL_W = 800;  // the portrait screen
const int PANEL_H = 1280;

class panel_frame
{
public:
    panel_frame() = default;
    ~panel_frame();
    panel_frame(const panel_frame&) = delete;
    panel_frame& operator=(const panel_frame&) = delete;

    // Maps the framebuffer file (a system path, mapped under the root).
    bool open(const std::string& fb_sys_path = "/dev/fb0");
    void close();
    int pages() const { return m_pages; }
    // The page shown: 0, or 1 when panned to y offset 800 and it exists.
    int visible_page() const;
    // Pixel (fx, fy) of a page, 0xAARRGGBB.
    uint32_t fb_pixel(int page, int fx, int fy) const;
    // A page's pixels as the framebuffer holds them (rows of the 1280 x 800
    // landscape LCD), null when it does not exist.
    const uint32_t* page_pixels(int page) const;
    // The visible page as the portrait screen, turned back from the
    // rotation "90" or "270": PANEL_W x PANEL_H pixels, row by row.
    bool portrait(int rotation, std::vector<uint32_t>* out) const;

private:
    std::string m_sys_path;
    const uint32_t* m_map = nullptr;
    size_t m_len = 0;
    int m_pages = 0;
};

// Writes w x h pixels (0xAARRGGBB, alpha ignored: the LCD shows no
// transparency) as an RGB PNG file at a host path; false on any failure.
bool write_png(const std::string& host_path, const uint32_t* px, int w, int h);

}  // namespace qv_sim
