// Animated GIF: an image whose picture is the GIF's w x h x 4 canvas,
// advanced by a timer on the frames' own delays.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../misc/lv_timer.h"
#include "../widgets/lv_img.h"

typedef struct {
    uint16_t delay;  // 1/100 s
    uint8_t tindex;
    uint8_t disposal;
    int input;
    int transparency;
} gd_GCE;

typedef struct gd_GIF {
    uint16_t width;
    uint16_t height;
    int32_t loop_count;  // 0: forever, -1: once
    gd_GCE gce;
    uint8_t* canvas;  // width x height x 4 bytes, B,G,R,A
    uint8_t* frame;   // the previous canvas, for "restore to previous"
    int32_t frame_index;
    void* priv;
} gd_GIF;

struct lv_gif_t : lv_img_t {
    gd_GIF* gif = nullptr;
    lv_timer_t* timer = nullptr;
    lv_img_dsc_t imgdsc = {};
    uint32_t last_call = 0;
};

extern const lv_obj_class_t lv_gif_class;

lv_obj_t* lv_gif_create(lv_obj_t* parent);
// A file of a drive, or an lv_img_dsc_t holding the GIF file's bytes.
void lv_gif_set_src(lv_obj_t* obj, const void* src);
void lv_gif_restart(lv_obj_t* obj);

// The decoder: open from a file's bytes, step to the next frame (0 after
// the last repeat), draw the present frame into a w x h x 4 buffer.
gd_GIF* gd_open_gif_data(const void* data, size_t size);
int gd_get_frame(gd_GIF* gif);
void gd_render_frame(gd_GIF* gif, uint8_t* buffer);
void gd_rewind(gd_GIF* gif);
void gd_close_gif(gd_GIF* gif);
