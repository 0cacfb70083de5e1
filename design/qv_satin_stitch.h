// Satin stitches from a finger drawing: every stroke becomes a satin column
// between its outer and inner rails, with an underlay run once round the
// column just inside its edges first and short stitches where one edge is
// much shorter than the other; strokes follow in drawing order with a
// colour change between strokes of different pen colours. The result is a
// DST design file with its design-info sidecar (a thumbnail), or, for the
// on-screen preview, a point list in view pixels with its colour runs.
//
// Also the drawing palette with its two lookups and the drawing board's
// persistent settings.
//
// Threads: main-loop thread only (the busy hook is called once per satin
// section; the globals belong to the drawing board).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_paint_data.h"

struct _EmbStParam {
    float hight;      // drawing area height in mm (not used here)
    float width;      // drawing area width in mm (not used here)
    float hightrate;  // mm per view pixel
    float density;    // satin spacing along the longer edge, output units
    float st_ratio;   // short-stitch threshold, fraction of density
    float ps_ratio;   // where a short stitch lies between the edges
    float repair;     // carried, not used
};

// Used for a density, st_ratio or ps_ratio not above 0.01.
constexpr float SATIN_DEFAULT_DENSITY = 0.6f;
constexpr float SATIN_DEFAULT_ST_RATIO = 0.66f;
constexpr float SATIN_DEFAULT_PS_RATIO = 0.8f;

extern _EmbStParam g_paint_param;
extern int32_t g_pen_color_index;  // palette index of the drawing board's pen
extern int32_t g_pen_width;        // the drawing board's pen width setting

constexpr int PALETTE_SIZE = 16;
extern const uint32_t PALETTE_COLORS[PALETTE_SIZE];

// The palette colour of 0..15; 0xFFAAAAAA for any other index.
uint32_t getPaletteColor(int index);
// The default needle of a palette colour: index + 1, 0 outside 0..15.
int paletteIndexToNeedleId(int paletteIndex);

// Thumbnail of a drawing design's sidecar.
constexpr int SATIN_THUMB_W = 125;
constexpr int SATIN_THUMB_H = 153;

class QvSatinStitch
{
public:
    // Stitches every finished stroke (hightrate in mm per pixel), writes
    // the DST file outputPath (a system path) with its sidecar (both or
    // neither); copies the summary into outFi when given (also on failure).
    // True when both were written.
    static bool generateDst(const PathInfo& pathInfo, const _EmbStParam& param, const std::string& outputPath,
                            _FLOWER_INFO* outFi);
    // The same stitches in view pixels: *out_zigzag gets the point list
    // (the caller frees it), outColorPalette (when given) the colour of each
    // run. True when a stroke gave stitches.
    static bool generateZigzagInPixelSpace(const PathInfo& pathInfo, const _EmbStParam& param,
                                           _EmbStPoint*& out_zigzag, std::vector<uint32_t>* outColorPalette);

    // The two rails moved towards each other by offset_mm (to their
    // midpoint where they are closer than twice that).
    static void EmbStOffsetFromTo(const _EmbStPoint* curve1, const _EmbStPoint* curve2,
                                  _EmbStPoint*& out_temp1, _EmbStPoint*& out_temp2, float offset_mm);
    // A running stitch of step_mm along temp2 forwards and back along temp1.
    static bool EmbStFixedRatioLine(const _EmbStPoint* temp1, const _EmbStPoint* temp2, float step_mm,
                                    _EmbStPoint*& out_databuff);
    // The satin zigzag between rail 1 (outer) and rail 2 (inner), appended
    // to inout_databuff; param may be null (defaults).
    static bool BilateralSatinStitch(const _EmbStPoint* curve1, const _EmbStPoint* curve2,
                                     _EmbStPoint*& inout_databuff, const _EmbStParam* param);

    // ---- design files ----------------------------------------------------
    // A point list (mm) to stitch words in *out_stbuff; the first stitch
    // point is the origin. Moves longer than one DST record are reached by
    // jumps; the words always end with the end word. False for a null list.
    static bool StBuffHandle(const _EmbStPoint* databuff, std::vector<uint16_t>* out_stbuff);
    // The summary of the words: stitch count, extents (at least 2 tenths
    // across each axis), end position; co = colors.
    static _FLOWER_INFO summaryOf(const uint16_t* stbuff, size_t total, int colors);
    // The three bytes of a DST record for a displacement of -121..121 on
    // each axis (an axis outside sets no bits), kind bits not set.
    static void dstEncodeStitch(int x_data, int y_data, uint8_t* byte0, uint8_t* byte1, uint8_t* byte2);
    // Writes the DST file (a system path) durably; false when any step
    // fails (the file is then left as it was).
    static bool writeDstFile(const std::string& path, const uint16_t* stbuff, size_t total,
                             const _FLOWER_INFO& info);
    // Writes the sidecar dstPath + ".inf" durably: the design-info record
    // with the thumbnail drawn in the run colours. False for no words, a
    // folder or name too long for the record, or when writing fails.
    static bool writeInfFile(const std::string& dstPath, const uint16_t* stbuff, size_t stTotal,
                             const _FLOWER_INFO& fi, const std::vector<uint32_t>& colorPalette);
    // Both together (write_emb_with_sidecar): the sidecar is in place before
    // the design, and a failure leaves both as they were.
    static bool writeDstWithInf(const std::string& path, const uint16_t* stbuff, size_t total,
                                const _FLOWER_INFO& fi, const std::vector<uint32_t>& colorPalette);
};
