// The thumbnail of an uploaded design, drawn while its blocks arrive: the
// stitch bytes are drawn in windows of 1,536 bytes (three 512-byte units) as
// they fill, so that the file is never read a second time.
//
// The drawing itself is the design browser's thumbnail pipeline: one call
// that sets the target and the scale, one that draws the window's records.
// The two calls go through g_net_breviary_ops; they default to the drawing
// of this file (records as 1-pixel lines in the palette colours of the
// first 16 colours, clipped to the picture), and the browser may point them
// at its own pipeline.
//
// Threads: the network data thread; each record is its caller's.
#pragma once

#include <cstdint>

#include "design/qv_embdecode.h"
#include "machine/qv_rect.h"
#include "network/qv_net_panel.h"

constexpr uint32_t NET_BREVIARY_WINDOW = 1536;

// The drawing target.
struct net_breviary_image {
    uint32_t rate;   // 0.1 mm to pixels, 20 fractional bits
    float sx_float;  // offsets that centre the design
    float sy_float;
    uint16_t col_times;  // colour changes met
    uint32_t* img_addr;  // ARGB pixels
    uint32_t img_size;   // bytes
    RECT scr_rect;       // clip: 0, 0, width - 1, height - 1
    POINT start_pos;     // pen position, 0.1 mm, y down
};

// One design being drawn.
struct net_breviary {
    uint64_t fsize;                        // bytes of the whole file
    int file_type;                         // QV_FILE_TYPE
    uint8_t rd_buff[NET_BREVIARY_WINDOW];  // the window
    uint32_t win_fill;                     // bytes in the window
    uint64_t rd_size;                      // bytes of the file drawn or skipped
    bool ended;                            // the end record was met (or no header)
    _FLOWER_INFO flw_info;                 // the header's summary
    net_breviary_image usb_image;
    uint8_t colors[NET_THUMB_COLORS];  // palette numbers of the colours
    uint32_t guard_breaks;             // strokes the line walk's guard stopped, logged at the end
};

struct net_breviary_ops {
    // Target and scale from the record's summary, pixels cleared.
    void (*init_image)(net_breviary* p, uint16_t w, uint16_t h, uint32_t* img_addr);
    // Draws the first nbytes of the window; rd_size already counts them.
    // 1 when the design ended in them, else 0.
    int16_t (*draw)(net_breviary* p, uint32_t nbytes);
};
extern net_breviary_ops g_net_breviary_ops;

// The default pair.
void net_breviary_init_image(net_breviary* p, uint16_t w, uint16_t h, uint32_t* img_addr);
int16_t net_breviary_draw(net_breviary* p, uint32_t nbytes);

// Feeds one block (block_cur of block_tol, from 0) of a design of fsize
// bytes. Block 0 reads the 512-byte header (a shorter block 0 gives no
// thumbnail) and sets up the drawing into img_addr (img_w x img_h); the
// last block draws what is left (and logs the strokes the guard stopped,
// once for the design).
void draw_net_breviary(net_breviary* p, uint32_t img_w, uint32_t img_h, uint32_t* img_addr, uint64_t fsize,
                       uint32_t block_cur, uint32_t block_tol, const uint8_t* data, uint32_t data_nbyte);
