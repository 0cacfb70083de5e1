// GIF widget over giflib.
//
// Threads: the toolkit's thread only.
#include "lv_gif.h"

#include <gif_lib.h>

#include <cstring>
#include <string>
#include <utility>

#include "../draw/lv_img_decoder.h"
#include "../misc/lv_fs.h"

namespace
{

// Decodes a whole GIF into memory up front, then plays it by painting one frame after another onto
// a single canvas. open_gif takes the bytes and lets giflib pull them through read_mem;
// gd_get_frame then moves frame_index on, and compose paints that frame over what the last one
// left. In the widget, imgdsc.data is the canvas itself, so next_frame_cb only has to step the
// decoder, drop the cached picture and invalidate the object. The canvas belongs to gd_GIF, so the
// image must let go of it before gd_close_gif runs.
struct gif_priv {
    GifFileType* file = nullptr;
    std::string data;
    size_t pos = 0;
    int32_t loops_left = 0;
};

int read_mem(GifFileType* g, GifByteType* buf, int n)
{
    auto* p = (gif_priv*)g->UserData;
    size_t left = p->data.size() - p->pos;
    // A short count, down to 0 at the end of the data, tells giflib that the input ran out.
    size_t k = LV_MIN((size_t)n, left);
    memcpy(buf, p->data.data() + p->pos, k);
    p->pos += k;
    return (int)k;
}

// Returns the repeat count stored with the first frame, or -1 when there is none, which
// gd_get_frame plays as a single pass.
int32_t find_loop_count(GifFileType* f)
{
    if (f->ImageCount < 1)
        return -1;
    const SavedImage& s = f->SavedImages[0];
    // giflib keeps an extension's sub-blocks as separate entries, so the count sits in the entry
    // after the name; the bound leaves room for it.
    for (int i = 0; i + 1 < s.ExtensionBlockCount; i++) {
        const ExtensionBlock& b = s.ExtensionBlocks[i];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& d = s.ExtensionBlocks[i + 1];
            // The count is stored low byte first: bytes 1, 44, 1 give 44 + 256 = 300.
            if (d.ByteCount >= 3 && d.Bytes[0] == 1)
                return d.Bytes[1] | (d.Bytes[2] << 8);
        }
    }
    return -1;
}

void load_gce(gd_GIF* gif)
{
    auto* p = (gif_priv*)gif->priv;
    GraphicsControlBlock gcb;
    // Defaults come first because giflib leaves gcb alone when the frame has no control block;
    // such a frame gets delay 0 and no transparent colour.
    gcb.DelayTime = 0;
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(p->file, gif->frame_index, &gcb);
    gif->gce.delay = (uint16_t)gcb.DelayTime;
    gif->gce.disposal = (uint8_t)gcb.DisposalMode;
    gif->gce.transparency = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    gif->gce.tindex = (uint8_t)(gif->gce.transparency ? gcb.TransparentColor : 0);
}

// Draws frame gif->frame_index onto the canvas after disposing the previous.
void compose(gd_GIF* gif, int32_t prev)
{
    auto* p = (gif_priv*)gif->priv;
    size_t bytes = (size_t)gif->width * gif->height * 4;
    // prev is -1 for the first frame of a pass, which starts from a fully transparent canvas
    // instead of the last frame's remains.
    if (prev >= 0) {
        GraphicsControlBlock pg;
        pg.DisposalMode = DISPOSAL_UNSPECIFIED;
        DGifSavedExtensionToGCB(p->file, prev, &pg);
        const GifImageDesc& pd = p->file->SavedImages[prev].ImageDesc;
        if (pg.DisposalMode == DISPOSE_BACKGROUND) {
            // A frame's rectangle may reach beyond the canvas, so the clearing is clipped to it.
            for (int y = LV_MAX(0, pd.Top); y < LV_MIN((int)gif->height, pd.Top + pd.Height); y++)
                for (int x = LV_MAX(0, pd.Left); x < LV_MIN((int)gif->width, pd.Left + pd.Width); x++)
                    memset(gif->canvas + ((size_t)y * gif->width + (size_t)x) * 4, 0, 4);
        } else if (pg.DisposalMode == DISPOSE_PREVIOUS) {
            memcpy(gif->canvas, gif->frame, bytes);
        }
    } else {
        memset(gif->canvas, 0, bytes);
    }
    load_gce(gif);
    // Saved after the old frame is disposed of and before this one is painted, so the next call
    // can take this frame off again.
    if (gif->gce.disposal == DISPOSE_PREVIOUS)
        memcpy(gif->frame, gif->canvas, bytes);
    const SavedImage& img = p->file->SavedImages[gif->frame_index];
    const ColorMapObject* cm = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : p->file->SColorMap;
    if (!cm)
        return;
    const GifImageDesc& d = img.ImageDesc;
    for (int y = 0; y < d.Height; y++) {
        int cy = d.Top + y;
        if (cy < 0 || cy >= gif->height)
            continue;
        for (int x = 0; x < d.Width; x++) {
            int cx = d.Left + x;
            if (cx < 0 || cx >= gif->width)
                continue;
            uint8_t idx = img.RasterBits[(size_t)y * (size_t)d.Width + (size_t)x];
            // A skipped pixel keeps what lies beneath it. Indexes past the end of the colour table
            // are skipped too, as they have no colour to look up.
            if ((gif->gce.transparency && idx == gif->gce.tindex) || idx >= cm->ColorCount)
                continue;
            uint8_t* o = gif->canvas + ((size_t)cy * gif->width + (size_t)cx) * 4;
            o[0] = cm->Colors[idx].Blue;
            o[1] = cm->Colors[idx].Green;
            o[2] = cm->Colors[idx].Red;
            o[3] = 0xFF;
        }
    }
}

// Opens a GIF over its bytes (taken over, not copied).
gd_GIF* open_gif(std::string data)
{
    auto* p = new gif_priv;
    p->data = std::move(data);
    int err = 0;
    p->file = DGifOpen(p, read_mem, &err);
    // DGifSlurp decodes all frames here, so later steps need no more input.
    bool ok = p->file && DGifSlurp(p->file) == GIF_OK && p->file->ImageCount >= 1 && p->file->SWidth > 0 &&
              p->file->SHeight > 0 && p->file->SWidth <= LV_IMG_MAX_SIDE &&
              p->file->SHeight <= LV_IMG_MAX_SIDE;
    // compose reads RasterBits without a test, so a file with even one frame lacking pixels is
    // refused.
    for (int i = 0; ok && i < p->file->ImageCount; i++)
        ok = p->file->SavedImages[i].RasterBits != nullptr;
    if (!ok) {
        if (p->file)
            DGifCloseFile(p->file, &err);
        delete p;
        return nullptr;
    }
    auto* gif = new gd_GIF{};
    gif->priv = p;
    gif->width = (uint16_t)p->file->SWidth;
    gif->height = (uint16_t)p->file->SHeight;
    gif->loop_count = find_loop_count(p->file);
    p->loops_left = gif->loop_count;
    size_t bytes = (size_t)gif->width * gif->height * 4;
    gif->canvas = new uint8_t[bytes]();
    gif->frame = new uint8_t[bytes]();
    // With -1 the first gd_get_frame lands on frame 0 and clears the canvas.
    gif->frame_index = -1;
    return gif;
}

}  // namespace

gd_GIF* gd_open_gif_data(const void* data, size_t size)
{
    return open_gif(std::string((const char*)data, size));
}

// Paints the next frame, or returns 0 with the canvas untouched when no pass is left. loops_left
// includes the present pass: from 3 it drops to 2 and then 1 at the ends of the first two passes,
// and the third end stops. A value of 0 is not counted down, so it repeats forever.
int gd_get_frame(gd_GIF* gif)
{
    auto* p = (gif_priv*)gif->priv;
    int32_t prev = gif->frame_index;
    int32_t next = prev + 1;
    if (next >= p->file->ImageCount) {
        if (p->loops_left < 0 || p->loops_left == 1)
            return 0;
        if (p->loops_left > 1)
            p->loops_left--;
        next = 0;
        prev = -1;
    }
    gif->frame_index = next;
    compose(gif, prev);
    return 1;
}

void gd_render_frame(gd_GIF* gif, uint8_t* buffer)
{
    // The widget passes the canvas itself, which already holds the frame.
    if (buffer != gif->canvas)
        memcpy(buffer, gif->canvas, (size_t)gif->width * gif->height * 4);
}

void gd_rewind(gd_GIF* gif)
{
    auto* p = (gif_priv*)gif->priv;
    gif->frame_index = -1;
    p->loops_left = gif->loop_count;
}

void gd_close_gif(gd_GIF* gif)
{
    if (!gif)
        return;
    auto* p = (gif_priv*)gif->priv;
    int err = 0;
    DGifCloseFile(p->file, &err);
    delete p;
    delete[] gif->canvas;
    delete[] gif->frame;
    delete gif;
}

static void next_frame_cb(lv_timer_t* t)
{
    auto* obj = (lv_gif_t*)t->user_data;
    if (!obj->gif)
        return;
    // Delays are in 1/100 s and ticks in ms: a delay of 7 waits for 70 ms. A delay of 0 advances
    // on each run of the timer.
    if (lv_tick_elaps(obj->last_call) < (uint32_t)obj->gif->gce.delay * 10)
        return;
    obj->last_call = lv_tick_get();
    if (gd_get_frame(obj->gif) == 0) {
        // Paused before the event is sent, so a handler that calls lv_gif_restart leaves the timer
        // running.
        lv_timer_pause(t);
        lv_event_send(obj, LV_EVENT_READY, nullptr);
        return;
    }
    gd_render_frame(obj->gif, (uint8_t*)obj->imgdsc.data);
    // imgdsc keeps its address from frame to frame, so a cached copy must be dropped for the new
    // pixels to show.
    lv_img_cache_invalidate_src(&obj->imgdsc);
    lv_obj_invalidate(obj);
}

static void gif_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* g = (lv_gif_t*)obj;
    g->timer = lv_timer_create(next_frame_cb, 10, obj);
    // Nothing to play yet; lv_gif_set_src resumes the timer once a GIF has opened.
    lv_timer_pause(g->timer);
}

static void gif_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* g = (lv_gif_t*)obj;
    lv_img_cache_invalidate_src(&g->imgdsc);
    gd_close_gif(g->gif);
    g->gif = nullptr;
    lv_timer_del(g->timer);
    g->timer = nullptr;
}

static lv_obj_t* gif_alloc()
{
    return new lv_gif_t;
}

const lv_obj_class_t lv_gif_class = {
    &lv_img_class, gif_constructor, gif_destructor, nullptr, nullptr, 0, 0, 0, 0, sizeof(lv_gif_t), gif_alloc,
};

lv_obj_t* lv_gif_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_gif_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_gif_set_src(lv_obj_t* obj, const void* src)
{
    auto* g = (lv_gif_t*)obj;
    if (g->gif) {
        // The image is detached first, because closing the GIF frees the pixels that imgdsc points
        // to.
        lv_img_set_src(obj, nullptr);
        gd_close_gif(g->gif);
        g->gif = nullptr;
        g->imgdsc.data = nullptr;
    }
    lv_img_src_t type = lv_img_src_get_type(src);
    if (type == LV_IMG_SRC_VARIABLE) {
        auto* d = (const lv_img_dsc_t*)src;
        g->gif = gd_open_gif_data(d->data, d->data_size);
    } else if (type == LV_IMG_SRC_FILE) {
        std::string bytes;
        if (lv_fs_load_file((const char*)src, &bytes, LV_IMG_MAX_FILE))
            g->gif = open_gif(std::move(bytes));
    }
    if (!g->gif) {
        lv_timer_pause(g->timer);
        return;
    }
    g->imgdsc = lv_img_dsc_t{};
    g->imgdsc.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    g->imgdsc.header.w = g->gif->width;
    g->imgdsc.header.h = g->gif->height;
    g->imgdsc.data = g->gif->canvas;
    g->imgdsc.data_size = (uint32_t)g->gif->width * g->gif->height * 4;
    g->last_call = lv_tick_get();
    // Paints frame 0 before the image is given the descriptor, so it does not start out with an
    // empty canvas.
    gd_get_frame(g->gif);
    lv_img_set_src(obj, &g->imgdsc);
    lv_timer_resume(g->timer);
    lv_timer_reset(g->timer);
}

void lv_gif_restart(lv_obj_t* obj)
{
    auto* g = (lv_gif_t*)obj;
    if (!g->gif)
        return;
    gd_rewind(g->gif);
    gd_get_frame(g->gif);
    g->last_call = lv_tick_get();
    lv_timer_resume(g->timer);
    lv_timer_reset(g->timer);
    lv_obj_invalidate(obj);
}
