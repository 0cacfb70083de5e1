/*
 * Turns a stitch file into a small picture in two passes over its three-byte records: one sums
 * counts and extents, the next draws lines at the scale those extents give. drawusbbreviary does
 * one step per call and moves the record from phase to phase, with rd_size reaching fsize as the
 * sign that it is finished. Between steps the running position, pen and colour count stay in the
 * Usb_Load, while the open stream sits in a usb_thumb_file that several records may share. Reading
 * is sequential, so a record that still owns the stream goes on where it stopped.
 */
#include "design/qv_usb_thumb.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "design/qv_design_file.h"
#include "design/qv_design_load.h"
#include "design/qv_render.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "platform/qv_root.h"

namespace
{

// Tested against the first byte of a DSB record; the other formats carry their end mark in the
// third byte.
constexpr uint8_t DSB_END = 0xF8;
constexpr uint32_t FIXED_ONE = 1u << 20;
// The extents grow by this margin (0.1 mm) before the fit.
constexpr int32_t FIT_MARGIN = 5;
// ... and the pen by this one (pixels are counted from it).
constexpr int32_t PEN_MARGIN = 2;

bool is_design(QV_FILE_TYPE t)
{
    return t == FILE_DST || t == FILE_DSB || t == FILE_QVP;
}

// QVP records take the DST branch here, as they do in is_color_change and decode.
bool is_end(const uint8_t* rec, QV_FILE_TYPE t)
{
    return t == FILE_DSB ? rec[0] == DSB_END : dst_is_end(rec[2]);
}

// A record that starts the next colour.
bool is_color_change(const uint8_t* rec, QV_FILE_TYPE t)
{
    // The low four bits of the first byte hold the kind: 0, 1, 7 and 8 stay in the colour, and the
    // other twelve values start a new one.
    if (t == FILE_DSB) {
        const uint8_t c = rec[0] & 0x0F;
        return c != 0 && c != 1 && c != 7 && c != 8;
    }
    return (rec[2] & DST_KIND_MASK) == DST_KIND_COLOR;
}

void decode(const uint8_t* rec, QV_FILE_TYPE t, int16_t* dx, int16_t* dy)
{
    if (t == FILE_DSB)
        DsbDecode(rec, dx, dy);
    else
        DstDecode(rec, dx, dy);
}

FILE* open_design(const Usb_Load* p)
{
    const std::string name = design_file_join(
        reinterpret_cast<const char*>(p->path ? p->path : reinterpret_cast<const uint8_t*>("")),
        reinterpret_cast<const char*>(p->fil_info.fname));
    // An empty joined name is refused before fopen; the caller gets null either way and treats it
    // as a failed open.
    return name.empty() ? nullptr : fopen(qv_path(name).c_str(), "rb");
}

// The stream of p positioned at pos: kept when p holds it, else reopened.
bool hold_file(usb_thumb_file* file, const Usb_Load* p, uint32_t pos)
{
    // A stream already held is not moved to pos, because the previous read left it there. A caller
    // that wants to jump must seek by itself, as begin_drawing does.
    if (file->f && file->owner == p)
        return true;
    // The stream may belong to another record, which will reopen its own file at its own position
    // on its next step.
    usb_thumb_close(file);
    file->f = open_design(p);
    if (!file->f)
        return false;
    file->owner = p;
    if (fseek(file->f, (long)pos, SEEK_SET) != 0) {
        usb_thumb_close(file);
        return false;
    }
    return true;
}

bool read_chunk(usb_thumb_file* file, Usb_Load* p, uint32_t n)
{
    // A short read counts as a failure, and so does n = 0. n must not exceed USB_LOAD_CHUNK, the
    // size of rd_buff.
    return n > 0 && fread(p->rd_buff, n, 1, file->f) == 1;
}

// Nothing more to draw: an empty picture and summary.
void give_up(usb_thumb_file* file, Usb_Load* p)
{
    // Only the record's own stream is closed; one held by another record stays open.
    if (file->owner == p)
        usb_thumb_close(file);
    if (p->usb_image.img_addr && p->usb_image.img_size)
        memset(p->usb_image.img_addr, 0, p->usb_image.img_size);
    memset(&p->flw_info, 0, sizeof(p->flw_info));
    // With rd_size at fsize usb_load_finished is true, so a file that failed is not tried again on
    // every pass.
    p->rd_size = p->fil_info.fsize;
}

uint16_t target_w(const Usb_Image& img)
{
    // The clip rectangle stores the last pixel, so a width of 100 is kept as 0 to 99 and the 1 is
    // added back here.
    return (uint16_t)(std::abs(img.scr_rect.right - img.scr_rect.left) + 1);
}

uint16_t target_h(const Usb_Image& img)
{
    return (uint16_t)(std::abs(img.scr_rect.bottom - img.scr_rect.top) + 1);
}

// The summary complete: the real scale, and the drawing from the first record.
bool begin_drawing(usb_thumb_file* file, Usb_Load* p)
{
    // The summary leaves the lowest positions signed, but the fit adds both sides as magnitudes:
    // -200 and 300 must give a width of 500, not 100. This has to come before
    // initusbloadimageinfo.
    p->flw_info.xn = std::abs(p->flw_info.xn);
    p->flw_info.yn = std::abs(p->flw_info.yn);
    // Also puts the pen and the colour count back to zero and clears the pixels, so drawing starts
    // from a known state.
    initusbloadimageinfo(p, target_w(p->usb_image), target_h(p->usb_image), p->usb_image.img_addr);
    p->phase = USB_PHASE_DRAW;
    p->rd_size = DST_HEADER_SIZE;
    if (p->fil_info.fsize <= DST_HEADER_SIZE)
        return false;  // a header alone: nothing to draw
    // The stream stands where the summary stopped and hold_file would keep it there, so it is
    // rewound to the first record. If the seek fails, closing it makes hold_file reopen the file.
    if (file->owner == p && file->f && fseek(file->f, (long)DST_HEADER_SIZE, SEEK_SET) != 0)
        usb_thumb_close(file);
    return hold_file(file, p, DST_HEADER_SIZE);
}

// The header read and the summary started; false when it cannot be read.
bool begin_summary(usb_thumb_file* file, Usb_Load* p)
{
    // Closing first, even a stream p already owns, forces hold_file to open the file at position
    // 0.
    usb_thumb_close(file);
    if (!hold_file(file, p, 0) || !read_chunk(file, p, DST_HEADER_SIZE))
        return false;
    // Length 0 only resets the summary; the header bytes just read are not decoded, and reading
    // them leaves the stream at the first record.
    decodefile(nullptr, 0, &p->flw_info, p->file_type, &p->sum_pos);
    p->sum_size = DST_HEADER_SIZE;
    p->phase = USB_PHASE_SUMMARY;
    return true;
}

// One chunk of the summary pass; true while it is not complete.
bool summary_step(usb_thumb_file* file, Usb_Load* p, bool* failed)
{
    const uint32_t size = p->fil_info.fsize;
    if (p->sum_size >= size)
        return false;
    // A full chunk is 512 whole records, so no record is split between two chunks.
    const uint32_t n = size - p->sum_size < USB_LOAD_CHUNK ? size - p->sum_size : USB_LOAD_CHUNK;
    if (!hold_file(file, p, p->sum_size) || !read_chunk(file, p, n)) {
        *failed = true;
        return false;
    }
    p->sum_size += n;
    // False means the end record or the end of the file was reached; a read error also returns
    // false, and only failed tells them apart.
    return !decodefile(p->rd_buff, (uint16_t)n, &p->flw_info, p->file_type, &p->sum_pos) &&
           p->sum_size < size;
}

void draw_step(usb_thumb_file* file, Usb_Load* p)
{
    const uint32_t size = p->fil_info.fsize;
    // The subtraction is unsigned and needs rd_size below size, which drawusbbreviary has checked
    // through usb_load_finished.
    const uint32_t n = size - p->rd_size < USB_LOAD_CHUNK ? size - p->rd_size : USB_LOAD_CHUNK;
    if (!hold_file(file, p, p->rd_size) || !read_chunk(file, p, n)) {
        give_up(file, p);
        return;
    }
    // Must be added before the call, since loadusbbreviary works out a record's file offset as
    // rd_size - nbytes + k.
    p->rd_size += n;
    if (loadusbbreviary(p, n))
        p->rd_size = size;
    if (p->rd_size >= size && file->owner == p)
        usb_thumb_close(file);
}

int32_t pixel(uint32_t rate, int32_t pos, int32_t extent, float offset)
{
    // The product is taken in 64 bits and the shift drops the 20 fraction bits. With a rate of
    // 207638 and xn = 200, position 300 gives 502 * 207638 >> 20 = 99.
    const int64_t v = ((int64_t)rate * ((int64_t)pos + extent + PEN_MARGIN)) >> 20;
    return (int32_t)((float)v + offset);
}

POINT pen_pixel(const Usb_Image& img, const Flower_Info& f)
{
    // Adding xn moves the design's left edge to 0. The pen's y grows downwards, so its top edge
    // lies at -yp and yp is added instead.
    return {pixel(img.rate, img.start_pos.x, f.xn, img.sx_float),
            pixel(img.rate, img.start_pos.y, f.yp, img.sy_float)};
}

// The colour of the needle bar set for that many colour changes.
uint32_t needle_colour(uint16_t col_times)
{
    // Wraps after 16 entries, so the 17th colour uses the first entry again.
    return Get216Color((uint8_t)g_emb_param.change_color[col_times % 16]);
}

bool strictly_inside(POINT p, const RECT& r)
{
    return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
}

}  // namespace

void usb_thumb_close(usb_thumb_file* file)
{
    // May be called with nothing open. Clearing the owner as well keeps hold_file from taking a
    // closed stream for a live one.
    if (file->f)
        fclose(file->f);
    file->f = nullptr;
    file->owner = nullptr;
}

QV_FILE_TYPE usb_file_type(const char* name)
{
    // Stays zeroed for a null name or one under four characters, which then matches no suffix and
    // gives FILE_OTHER.
    char suffix[5] = {};
    if (name && strlen(name) >= 4)
        GetFileSuffix(name, suffix);
    if (strcmp(suffix, ".DST") == 0)
        return FILE_DST;
    if (strcmp(suffix, ".QVP") == 0)
        return FILE_QVP;
    if (strcmp(suffix, ".DSB") == 0)
        return FILE_DSB;
    return FILE_OTHER;
}

void initusbload(const uint8_t* path, const FILINFO* fil, Usb_Load* p, uint32_t* pixels, uint16_t w,
                 uint16_t h)
{
    // Only the pointer is kept, so the folder string must outlive the record; the file name is
    // copied.
    p->path = path;
    memset(&p->fil_info, 0, sizeof(p->fil_info));
    memcpy(p->fil_info.fname, fil->fname, sizeof(p->fil_info.fname));
    p->fil_info.fname[sizeof(p->fil_info.fname) - 1] = 0;
    p->fil_info.fsize = fil->fsize;
    p->file_type = usb_file_type(reinterpret_cast<const char*>(p->fil_info.fname));
    p->rd_size = pixels ? 0 : fil->fsize;
    memset(&p->flw_info, 0, sizeof(p->flw_info));
    p->phase = USB_PHASE_START;
    p->sum_size = 0;
    p->sum_pos = {0, 0};
    // Needs file_type and the cleared summary set above. The scale is provisional, but the clip
    // and pixel address stored here are what begin_drawing reuses for the real fit.
    initusbloadimageinfo(p, w, h, pixels);
}

void initusbloadimageinfo(Usb_Load* p, uint16_t w, uint16_t h, uint32_t* img_addr)
{
    Usb_Image& img = p->usb_image;
    img.start_pos = {0, 0};
    img.img_size = (uint32_t)w * h * 4;
    img.img_addr = img_addr;
    SetRect(&img.scr_rect, 0, 0, w - 1, h - 1);
    img.rate = FIXED_ONE;
    img.sx_float = img.sy_float = 0;
    if (is_design(p->file_type)) {
        const Flower_Info& f = p->flw_info;
        // a design without width or height is fitted as one of 0.1 mm
        const int64_t width = std::max<int64_t>(1, (int64_t)f.xn + f.xp);
        const int64_t height = std::max<int64_t>(1, (int64_t)f.yn + f.yp);
        const int64_t dx = width + FIT_MARGIN, dy = height + FIT_MARGIN;
        const int32_t W = target_w(img), H = target_h(img);
        const float by_h = (float)H / (float)dy, by_w = (float)W / (float)dx;
        // The smaller ratio is taken so that both axes fit. For a 500 x 100 design in 100 x 100
        // pixels, 100 / 505 is below 100 / 105 and the rate is 207638.
        img.rate = (uint32_t)((by_h <= by_w ? by_h : by_w) * (float)FIXED_ONE);
        img.sx_float = (float)((W - (int32_t)((dx * img.rate) >> 20)) >> 1);
        // Half of the unused height goes above the design: in that example 105 * 207638 >> 20 = 20
        // rows are used, so the offset is 40.
        img.sy_float = (float)((H - (int32_t)((dy * img.rate) >> 20)) >> 1);
    }
    img.col_times = 0;
    if (img_addr && img.img_size)
        memset(img_addr, 0, img.img_size);
}

bool decodefile(const uint8_t* buf, uint16_t len, Flower_Info* fi, QV_FILE_TYPE type, usb_decode_pos* pos)
{
    if (len == 0) {
        *pos = {0, 0};
        fi->st = 1;
        fi->co = 1;
        fi->xp = fi->yp = 0;
        // Higher than real positions, so the first record sets the minimum.
        fi->xn = fi->yn = USB_SUMMARY_MIN_START;
        fi->lastx = fi->lasty = 0;
        return false;
    }
    // One or two bytes left after the last whole record are ignored.
    for (uint32_t k = 0; k + 3 <= len; k += 3) {
        const uint8_t* rec = buf + k;
        if (is_end(rec, type)) {
            fi->lastx = pos->x;
            fi->lasty = pos->y;
            return true;
        }
        int16_t dx, dy;
        decode(rec, type, &dx, &dy);
        if (is_color_change(rec, type))
            fi->co++;
        // pos belongs to the caller and carries the position from one chunk to the next.
        pos->x += dx;
        pos->y += dy;
        if (pos->x > fi->xn) {
            if (pos->x > fi->xp)
                fi->xp = pos->x;
        } else {
            fi->xn = pos->x;
        }
        if (pos->y > fi->yn) {
            if (pos->y > fi->yp)
                fi->yp = pos->y;
        } else {
            fi->yn = pos->y;
        }
        fi->st++;
    }
    return false;
}

bool afreshusbload(usb_thumb_file* file, Usb_Load* p)
{
    bool failed = false;
    if (!begin_summary(file, p))
        failed = true;
    // Runs the same steps as drawusbbreviary but without a break, leaving the phase at the summary
    // and drawing nothing.
    while (!failed && summary_step(file, p, &failed)) {
    }
    if (file->owner == p)
        usb_thumb_close(file);
    if (failed)
        return false;
    p->flw_info.xn = std::abs(p->flw_info.xn);
    p->flw_info.yn = std::abs(p->flw_info.yn);
    return true;
}

int16_t loadusbbreviary(Usb_Load* p, uint32_t nbytes)
{
    Usb_Image& img = p->usb_image;
    const Flower_Info& f = p->flw_info;
    // Most moves of a large design stay on the pixel the last line ended on:
    // a line there in the same colour would change nothing, so it is not
    // drawn. The pen's pixel and the colour are carried from move to move.
    POINT at = pen_pixel(img, f);
    uint16_t colour_times = img.col_times;
    uint32_t colour = needle_colour(colour_times);
    bool at_drawn = false;  // the last line ended on at, inside the picture, in colour
    for (uint32_t k = 0; k < USB_LOAD_CHUNK && k + 3 <= nbytes; k += 3) {
        // Compares the record's offset in the file with the last byte: in a file of 1000 bytes, a
        // record at 999 ends the drawing.
        if ((int64_t)p->fil_info.fsize - 1 <= (int64_t)p->rd_size - nbytes + k)
            return 1;
        const uint8_t* rec = p->rd_buff + k;
        if (is_end(rec, p->file_type))
            return 1;
        int16_t dx, dy;
        decode(rec, p->file_type, &dx, &dy);
        if (is_color_change(rec, p->file_type))
            img.col_times++;
        // Comes after the colour count, so a colour change without movement still applies to the
        // next line.
        if (dx == 0 && dy == 0)
            continue;
        img.start_pos.x += dx;
        img.start_pos.y -= dy;
        const POINT to = pen_pixel(img, f);
        // Forgetting at_drawn makes the first line of a new colour appear even when it stays on
        // the same pixel.
        if (img.col_times != colour_times) {
            colour_times = img.col_times;
            colour = needle_colour(colour_times);
            at_drawn = false;
        }
        if (!at_drawn || to.x != at.x || to.y != at.y) {
            MemLine(at, to, &img.scr_rect, img.img_addr, colour);
            // a line strictly inside the clip ends on its end point
            at_drawn = strictly_inside(at, img.scr_rect) && strictly_inside(to, img.scr_rect);
        }
        at = to;
    }
    return 0;
}

void drawusbbreviary(usb_thumb_file* file, Usb_Load* p)
{
    if (usb_load_finished(p))
        return;
    if (!is_design(p->file_type)) {
        p->rd_size = p->fil_info.fsize;
        return;
    }
    bool failed = false;
    switch (p->phase) {
    case USB_PHASE_START:
        if (!begin_summary(file, p))
            give_up(file, p);
        return;
    case USB_PHASE_SUMMARY:
        // True means more chunks remain, so the phase is kept for the next call.
        if (summary_step(file, p, &failed))
            return;
        if (failed || !begin_drawing(file, p))
            give_up(file, p);
        return;
    case USB_PHASE_DRAW: draw_step(file, p); return;
    }
}

void drawflashbreviary(Usb_Load* p)
{
    if (p->fil_info.fsize > 0) {
        std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO());
        if (readembinfo(reinterpret_cast<const char*>(p->path),
                        reinterpret_cast<const char*>(p->fil_info.fname), rec.get())) {
            if (p->usb_image.img_addr) {
                // The smaller of the two sizes is copied so neither buffer is overrun. Rows are
                // not rescaled, so they line up only when both pictures have the same width.
                const uint32_t n =
                    p->usb_image.img_size < sizeof(rec->image) ? p->usb_image.img_size : sizeof(rec->image);
                memcpy(p->usb_image.img_addr, rec->image, n);
            }
            const _EMB_BASE& b = rec->emb_base;
            p->flw_info.co = (int16_t)b.src_colors;
            p->flw_info.st = (int32_t)b.src_stitches;
            p->flw_info.xp = b.src_xplusa;
            p->flw_info.xn = b.src_xnegative;
            p->flw_info.yp = b.src_yplusa;
            p->flw_info.yn = b.src_ynegative;
        }
    }
    // Reached with or without a sidecar, so the record is finished after one call.
    p->rd_size = p->fil_info.fsize;
}
