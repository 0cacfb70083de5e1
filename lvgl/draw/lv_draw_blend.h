// Blending of spans: one row of n destination pixels at a time, with a
// colour, an 8-bit coverage row or a row of source pixels. Destinations hold
// straight-alpha pixels; where every destination pixel of the span is
// opaque (the usual screen; the caller says so with dst_opaque, else the
// span is looked at) the loops are branch-free fixed-point
// multiply-and-shift, which the compiler vectorises; an opaque source is
// written exactly.
//
// Threads: the toolkit's thread only (callers own the buffers).
#pragma once

#include "lv_draw.h"

// color at opa over every pixel.
void _lv_blend_fill_span(lv_color_t* dst, int32_t n, lv_color_t color, lv_opa_t opa, bool dst_opaque);
// color at opa times the coverage mask[i] over pixel i.
void _lv_blend_mask_span(lv_color_t* dst, const uint8_t* mask, int32_t n, lv_color_t color, lv_opa_t opa,
                         bool dst_opaque);
// color at opa times the one coverage cov over every pixel: the same
// pixels as a mask of n values cov.
void _lv_blend_cov_span(lv_color_t* dst, int32_t n, uint8_t cov, lv_color_t color, lv_opa_t opa,
                        bool dst_opaque);
// src[i] at opa over pixel i: with its own alpha when src_alpha, else as
// opaque.
void _lv_blend_img_span(lv_color_t* dst, const lv_color_t* src, int32_t n, lv_opa_t opa, bool src_alpha,
                        bool dst_opaque);
