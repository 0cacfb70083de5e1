// Design thumbnails drawn straight from a design file, a chunk of 1,536
// bytes at a time, without loading the design: a summary pass over the
// records (stitch and colour counts, extents), the fit of the extents into
// the picture in 20-bit fixed point, then a drawing pass of 1-pixel lines
// in the colours the needle bars are set to. The design browser draws its
// U-disk cells and the thumbnails of imported designs with it, a few
// chunks a main-loop pass; the PC upload draws an arriving design with
// initusbloadimageinfo and loadusbbreviary on a record of its own. The
// thumbnail of a stored design comes from its sidecar instead.
//
// Threads: every function works only on the record and the file it is
// given (and reads g_emb_param), so each thread uses records of its own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "design/qv_embdecode.h"
#include "machine/qv_rect.h"
#include "uilt/fs_opt.h"

constexpr uint32_t USB_LOAD_CHUNK = 1536;
// the start values of the running extents of a summary pass
constexpr int32_t USB_SUMMARY_MIN_START = 200000000;

typedef _FLOWER_INFO Flower_Info;

// The drawing target of one thumbnail.
struct _Usb_Image {
    uint32_t rate;  // 0.1 mm to pixels, 20-bit fixed point
    float sx_float;
    float sy_float;      // offsets that centre the design
    uint16_t col_times;  // colour changes met while drawing
    uint32_t* img_addr;  // ARGB pixels
    uint32_t img_size;   // bytes
    RECT scr_rect;       // the clip: 0, 0, width - 1, height - 1
    POINT start_pos;     // the pen, 0.1 mm, y growing downwards
};
typedef _Usb_Image Usb_Image;

// The running position of a summary pass.
struct usb_decode_pos {
    int32_t x;
    int32_t y;
};

enum usb_load_phase : uint8_t {
    USB_PHASE_START = 0,  // nothing read yet
    USB_PHASE_SUMMARY,    // the summary pass is under way
    USB_PHASE_DRAW,       // the records are being drawn
};

// One design file being previewed.
struct _Usb_Load {
    const uint8_t* path;  // the file's folder, not owned
    FILINFO fil_info;     // the entry: only fsize and fname are set
    QV_FILE_TYPE file_type;
    uint8_t rd_buff[USB_LOAD_CHUNK];
    uint32_t rd_size;  // bytes drawn so far; fsize once finished or given up
    Flower_Info flw_info;
    Usb_Image usb_image;
    // the summary pass spread over calls
    usb_load_phase phase;
    uint32_t sum_size;  // bytes the summary pass has read
    usb_decode_pos sum_pos;
};
typedef _Usb_Load Usb_Load;

// The one open design stream of a thumbnail maker, shared by its records:
// a record that finds the stream held by another reopens its file.
struct usb_thumb_file {
    FILE* f = nullptr;
    const Usb_Load* owner = nullptr;
};
void usb_thumb_close(usb_thumb_file* file);

// The kind of a name by its suffix (any letter case): DST, DSB, the
// maker's format, else FILE_OTHER.
QV_FILE_TYPE usb_file_type(const char* name);

// Prepares p for the entry fil of folder path, drawing into the w x h
// pixels (cleared); a record without pixels is finished at once.
void initusbload(const uint8_t* path, const FILINFO* fil, Usb_Load* p, uint32_t* pixels, uint16_t w,
                 uint16_t h);
// The target and, for a design, the scale and the centring from the
// record's summary (a zero width or height counted as 1); clears the pixels.
void initusbloadimageinfo(Usb_Load* p, uint16_t w, uint16_t h, uint32_t* img_addr);

// The summary pass over one buffer of records: len 0 starts a design. True
// when the end record was met.
bool decodefile(const uint8_t* buf, uint16_t len, Flower_Info* fi, QV_FILE_TYPE type, usb_decode_pos* pos);
// The summary pass over the whole file; false when it cannot be read.
bool afreshusbload(usb_thumb_file* file, Usb_Load* p);

// Draws the nbytes of rd_buff (rd_size already counts them): 1 at the end
// record or the end of the file, else 0.
int16_t loadusbbreviary(Usb_Load* p, uint32_t nbytes);

// One step of a U-disk design: a chunk of the summary pass, or a chunk
// drawn. Anything that is not a design, or cannot be read, is finished
// (an unreadable design with an empty picture and summary).
void drawusbbreviary(usb_thumb_file* file, Usb_Load* p);
inline bool usb_load_finished(const Usb_Load* p)
{
    return p->rd_size >= p->fil_info.fsize;
}

// A stored design: the thumbnail and the summary from its sidecar (both
// empty without one); finished.
void drawflashbreviary(Usb_Load* p);
