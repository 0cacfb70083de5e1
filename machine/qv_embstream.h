// Design streaming to the board: the three class-3 transfers of the active
// design's stitch words. The board keeps three 512-byte blocks (256 words)
// around its current stitch, block n in ring slot n % 3, and asks for the
// next or the previous block through the request field of its status reply.
//
// Every transfer is bounded by the stream it is given (words, nwords): a
// block, or the part of it, beyond the stream's words goes out as zeros, and
// a request for a block outside the stream is not answered.
//
// Threads: main-loop thread only. They read the machine state as the link
// thread published it and write only the slot's data buffer once it is free.
#pragma once

#include <cstdint>

#include "machine/qv_board_protocol.h"

constexpr uint32_t EMB_BLOCK_WORDS = 256;
constexpr uint32_t EMB_BLOCK_BYTES = 512;
constexpr uint32_t EMB_RING_BLOCKS = 3;
constexpr uint32_t EMB_REQUEST_BACK = 0x80000000u;  // request bit: the previous block

// (3, 0): blocks 0, 1, 2 and the check number (little-endian), 1,540
// bytes, waited for.
void SendInFrontFile(const uint16_t* words, uint32_t nwords, uint32_t checkNo);

// (3, 1): the blocks b - 1, b, b + 1 around the current stitch's block b (0,
// 1, 2 for b = 0), each in its ring slot, 1,536 bytes, waited for. Nothing
// while the machine runs (run states 1 and 6).
void SendStartUpFile(const uint16_t* words, uint32_t nwords);

// (3, 2) or (3, 3): the block the board's request asks for, 512 bytes,
// waited for. Only in link phase 3 and only for a request; a request for a
// block outside the stream is logged once and not answered.
void SendDynamicFile(const uint16_t* words, uint32_t nwords);

// The block a request asks for and the sub-command that carries it; false
// for no request or a block before block 0.
bool emb_request_block(uint32_t request, uint32_t* block, uint8_t* sub);
