// The code page 936 (GBK) mapping as two tables of (code, partner) pairs,
// each closed by a pair of zeros: one sorted by GBK code (GBK, Unicode), one
// sorted by Unicode (Unicode, GBK). The definitions are generated at build
// time from the C library's converter by uilt/gen/cp936_gen.cpp; a table
// of any other size does not build.
//
// Threads: any (constant data).
#pragma once

#include <cstdint>

const unsigned k_cp936_pairs = 21792;

extern const uint16_t k_cp936_by_gbk[k_cp936_pairs + 1][2];
extern const uint16_t k_cp936_by_uni[k_cp936_pairs + 1][2];
