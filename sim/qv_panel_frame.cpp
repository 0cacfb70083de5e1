/*
 * Reads the screen out of a framebuffer file and saves pixels as PNG. open() maps the file
 * read-only and sets the page count that the accessors check against. portrait() picks the page
 * from the recorded pan offset, then copies it pixel by pixel through fb_index() into an upright
 * image. write_png() takes plain pixels, so it needs no open panel_frame.
 */
#include "sim/qv_panel_frame.h"

#include <fcntl.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/qv_fb_seam.h"
#include "platform/qv_root.h"

namespace qv_sim
{

namespace
{

const int k_fb_w = QV_FB_XRES;
const int k_fb_h = QV_FB_YRES;
// Counted in 32-bit pixels, not bytes, because it steps a uint32_t pointer.
const size_t k_page_px = QV_FB_PAGE_BYTES / 4;

// Where logical portrait pixel (x, y) lies on a page turned by rotation.
size_t fb_index(int rotation, int x, int y)
{
    // With a 1280 x 800 page, portrait (0, 0) is row 0, column 1279 at 270, but row 799, column 0
    // at 90.
    if (rotation == 270)
        return static_cast<size_t>(x) * k_fb_w + (k_fb_w - 1 - y);
    return static_cast<size_t>(PANEL_W - 1 - x) * k_fb_w + y;
}

bool write_rows(FILE* f, const uint32_t* px, int w, int h)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated before setjmp, so a libpng error jumps back without skipping the vector's
    // destructor.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    bool ok = true;
    // libpng reports errors by jumping back here with a nonzero value; both paths then reach the
    // destroy call below.
    if (setjmp(png_jmpbuf(png))) {
        ok = false;
    } else {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                const uint32_t p = px[static_cast<size_t>(y) * w + x];
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

panel_frame::~panel_frame()
{
    close();
}

bool panel_frame::open(const std::string& fb_sys_path)
{
    close();
    int fd = ::open(qv_path(fb_sys_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    void* map = MAP_FAILED;
    // A file shorter than one page is refused, so an open panel has at least page 0.
    if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= QV_FB_PAGE_BYTES)
        map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return false;
    m_sys_path = fb_sys_path;
    m_map = static_cast<const uint32_t*>(map);
    m_len = static_cast<size_t>(st.st_size);
    // Division drops a partial page at the end, so it can't be selected.
    m_pages = static_cast<int>(m_len / QV_FB_PAGE_BYTES);
    return true;
}

void panel_frame::close()
{
    if (m_map)
        munmap(const_cast<uint32_t*>(m_map), m_len);
    m_map = nullptr;
    m_len = 0;
    m_pages = 0;
}

int panel_frame::visible_page() const
{
    int x = 0, y = 0;
    qv_fb_standin_read_pan(m_sys_path, &x, &y);
    // An offset of 799 still gives page 0 and 800 gives page 1, for 800 rows.
    const int page = y / k_fb_h;
    return page >= 0 && page < m_pages ? page : 0;
}

uint32_t panel_frame::fb_pixel(int page, int fx, int fy) const
{
    if (!m_map || page < 0 || page >= m_pages || fx < 0 || fx >= k_fb_w || fy < 0 || fy >= k_fb_h)
        return 0;
    return m_map[page * k_page_px + static_cast<size_t>(fy) * k_fb_w + fx];
}

const uint32_t* panel_frame::page_pixels(int page) const
{
    return m_map && page >= 0 && page < m_pages ? m_map + page * k_page_px : nullptr;
}

bool panel_frame::portrait(int rotation, std::vector<uint32_t>* out) const
{
    if (!m_map || (rotation != 90 && rotation != 270))
        return false;
    // The page is chosen once per call, so a pan during the copy can't mix two pages.
    const uint32_t* page = m_map + visible_page() * k_page_px;
    out->resize(static_cast<size_t>(PANEL_W) * PANEL_H);
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
            (*out)[static_cast<size_t>(y) * PANEL_W + x] = page[fb_index(rotation, x, y)];
    return true;
}

bool write_png(const std::string& host_path, const uint32_t* px, int w, int h)
{
    FILE* f = fopen(host_path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = write_rows(f, px, w, h);
    // Flushes stdio's buffer first, since fsync only covers what the kernel has. Each call stands
    // left of && so that it runs even after an earlier failure, and fclose still releases the
    // file.
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    return ok;
}

}  // namespace qv_sim
