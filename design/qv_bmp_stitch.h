// A converted picture's stitch words: the four hatch layers are written one
// after the other into a point buffer, each followed by a separator point,
// and the point list becomes the stitch-word stream (four colours, the
// start of every colour reached by jumps, long stitches split), with the
// design's source extents, colour count and stitch count.
//
// Threads: main-loop thread only (g_bmp_param, the pattern tables and the
// busy hook).
#pragma once

#include <cstdint>

#include "design/qv_bmp_hatch.h"
#include "machine/qv_embinfo.h"

// Separator points (x and y both) after a layer and after the last layer.
constexpr int16_t BMP_SEP_LAYER = 0x7F02;
constexpr int16_t BMP_SEP_END = 0x7F08;
// The long-stitch limit in steps x 10 (1.5 steps), and the longest jump part.
constexpr float BMP_LONG_STITCH_RT = 15;
constexpr int BMP_JUMP_PART = 70;
// Largest picture side: its points in tenths of a pixel stay well below
// the separators.
constexpr uint32_t BMP_MAX_SIDE = 3000;

// Hatches the CMYK picture described by g_bmp_param into the point buffer
// stitch (room for sizeofstitch points, shared by the four layers and their
// separators) and turns the points into stitch words at qv_stitch (room for
// sizeofwords words). Sets src_colors, src_stitches and the four src extents
// of emb_info. 1 when the design was made; 0 when the settings are unusable,
// a layer did not fit or the words did not fit (the words then end early
// with the end word).
int CreateBmpStitch(const _CCMYK* pcmyk, _C16Point* stitch, uint32_t sizeofstitch, uint16_t* qv_stitch,
                    uint32_t sizeofwords, _EMB_INFO* emb_info);

// Point list [sstiaddr, estiaddr) (up to the end separator) to stitch words
// in [embaddr, embend): rate converts tenths of a pixel to 0.1 mm, and a
// stitch of at least step x rate x rt is split in two. Always ends with the
// end word. 1 when the whole list was turned; 0 when the words filled the
// room (the design then ends early).
int RegularStiStep(const _C16Point* sstiaddr, const _C16Point* estiaddr, float step, float rt, float rate,
                   uint16_t* embaddr, const uint16_t* embend, _EMB_INFO* emb_info);

// Splits the segment into equal parts no longer than LineLength (never
// within 0.01 of it): writes start, the points between (truncated) and end
// as pairs of i16 into pBuff; returns the number of values written.
uint16_t BmpAverLine(_C16Point startps, _C16Point endps, int16_t* pBuff, int LineLength);

// Most values BmpAverLine writes for any 16-bit move and parts of 70.
constexpr int BMP_AVER_LINE_MAX = 2000;
