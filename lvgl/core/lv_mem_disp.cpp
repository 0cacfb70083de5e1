// Memory display back end and the PNG writer.
//
// Threads: the toolkit's thread only.
#include "lv_mem_disp.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstring>

// Keeps a display's output in an ordinary memory frame and writes pixels out as PNG.
// lv_mem_disp_create() registers a driver whose flush callback, mem_flush(), finds its
// lv_mem_disp_t through user_data, copies the on-screen part of the flushed area into fb and logs
// the area. The read functions and the PNG writer then work on fb. The driver, draw buffer
// descriptor and pixel vectors live inside the one allocated struct and are linked by address, so
// it must not be copied or moved while the display exists.
static void mem_flush(lv_disp_drv_t* drv, const lv_area_t* area, lv_color_t* color_p)
{
    auto* md = (lv_mem_disp_t*)drv->user_data;
    lv_area_t scr = {0, 0, (lv_coord_t)(drv->hor_res - 1), (lv_coord_t)(drv->ver_res - 1)};
    lv_area_t vis;
    if (_lv_area_intersect(&vis, area, &scr)) {
        lv_coord_t w = lv_area_get_width(area);
        size_t row_bytes = (size_t)lv_area_get_width(&vis) * sizeof(lv_color_t);
        for (lv_coord_t y = vis.y1; y <= vis.y2; y++) {
            // Source rows are as wide as the whole area, not its visible part. An area starting at
            // x = -5 is therefore read from 5 pixels into each row.
            const lv_color_t* src = color_p + (size_t)(y - area->y1) * w + (vis.x1 - area->x1);
            memcpy(&md->fb[(size_t)y * drv->hor_res + vis.x1], src, row_bytes);
        }
    }
    // Both logs grow together, so the same index describes the same flush. The area is stored
    // unclipped.
    md->flushed.push_back(*area);
    md->flushed_last.push_back(lv_disp_flush_is_last(drv));
    lv_disp_flush_ready(drv);
}

lv_mem_disp_t* lv_mem_disp_create(lv_coord_t hor_res, lv_coord_t ver_res, uint32_t buf_px)
{
    auto* md = new lv_mem_disp_t;
    uint32_t full = (uint32_t)hor_res * (uint32_t)ver_res;
    // Zero or an oversized request gives a buffer for exactly one full screen.
    if (buf_px == 0 || buf_px > full)
        buf_px = full;
    md->buf.assign(buf_px, lv_color_black());
    md->fb.assign(full, lv_color_black());
    lv_disp_draw_buf_init(&md->draw_buf, md->buf.data(), nullptr, buf_px);
    lv_disp_drv_init(&md->drv);
    md->drv.hor_res = hor_res;
    md->drv.ver_res = ver_res;
    md->drv.draw_buf = &md->draw_buf;
    md->drv.flush_cb = mem_flush;
    md->drv.user_data = md;
    md->disp = lv_disp_drv_register(&md->drv);
    lv_disp_set_default(md->disp);
    return md;
}

void lv_mem_disp_delete(lv_mem_disp_t* md)
{
    if (!md)
        return;
    // Has to come before the delete, as the display still uses the driver and buffers inside md.
    lv_disp_remove(md->disp);
    delete md;
}

const lv_color_t* lv_mem_disp_get_fb(const lv_mem_disp_t* md)
{
    return md->fb.data();
}

// The index is not checked, so x and y must lie inside the frame.
lv_color_t lv_mem_disp_get_px(const lv_mem_disp_t* md, lv_coord_t x, lv_coord_t y)
{
    return md->fb[(size_t)y * md->drv.hor_res + x];
}

void lv_mem_disp_clear_log(lv_mem_disp_t* md)
{
    md->flushed.clear();
    md->flushed_last.clear();
}

bool lv_mem_disp_write_png(const lv_mem_disp_t* md, const char* path)
{
    return lv_png_write(path, md->fb.data(), md->drv.hor_res, md->drv.ver_res, md->drv.hor_res);
}

bool lv_png_write(const char* path, const lv_color_t* px, int w, int h, int stride)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)w;
    img.height = (png_uint_32)h;
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no output buffer, libpng only works out the needed size; the second call does the
    // writing. The row stride is passed in bytes, so 320 pixels become 1280.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, px, stride * 4, nullptr))
        return false;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, px, stride * 4, nullptr))
        return false;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t n = write(fd, out.data() + done, size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += (size_t)n;
    }
    // The sync is skipped after a failed write, but the file is closed in either case, and an
    // error in any step makes the result false. A partly written file is left in place.
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    return ok;
}
