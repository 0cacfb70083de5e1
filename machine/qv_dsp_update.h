// The board firmware file and its transfer to the board.
//
// The file ("QVD_M482.VKF" on the U-disk) is a 56-byte header and the
// payload; its length is exactly 56 + the payload size. Header: the magic
// "V.R2M6" (bytes 0-5), two sources of the type byte (bytes 8 and 14, 9 and
// 15), the payload size (bytes 10-13, big-endian) and the payload's check
// byte (byte 20); the other bytes are the firmware tool's. The check byte is
// a running XOR over the payload that starts from DSP_CHECK_INIT.
//
// The whole file goes to the board: a start record (6, 0) of type byte, 0
// and the file length (u32, little-endian), not waited for, then chunks
// (6, n) of 2,000 bytes (the last one shorter), n counting from 1, each
// waited for. The chunk number travels in one byte, so a file of more than
// 255 chunks cannot be sent and is refused before anything is allocated.
//
// Threads: main-loop thread (the senders wait for the board link there).
#pragma once

#include <cstddef>
#include <cstdint>

struct _DSP_UPDATE;  // uilt/qv_gob.h: the transfer state g.dsp_update

constexpr uint32_t DSP_HEAD_SIZE = 56;
constexpr uint32_t DSP_READ_BLOCK = 512;
constexpr uint32_t DSP_CHUNK_SIZE = 2000;
constexpr uint32_t DSP_CHUNKS_MAX = 255;
constexpr uint32_t DSP_FILE_MAX = DSP_CHUNK_SIZE * DSP_CHUNKS_MAX;  // 510,000 bytes
constexpr uint32_t DSP_START_RECORD = 6;

// Header offsets.
constexpr size_t DSP_OFS_TYPE_A = 8;  // with DSP_OFS_TYPE_C: the high nibble
constexpr size_t DSP_OFS_TYPE_B = 9;  // with DSP_OFS_TYPE_D: the low nibble
constexpr size_t DSP_OFS_SIZE = 10;   // payload size, big-endian
constexpr size_t DSP_OFS_TYPE_C = 14;
constexpr size_t DSP_OFS_TYPE_D = 15;
constexpr size_t DSP_OFS_CHECK = 20;

// Shared with the tool that makes the firmware files.
constexpr uint8_t DSP_CHECK_INIT = 0xA5;
extern const char DSP_MAGIC[6];

// The firmware file on the U-disk (a system path).
extern const char* const DSP_FILE_PATH;

// From the first block of the file (at least the 56 header bytes): the
// payload size, the check byte and the type byte; true when the magic is
// there.
bool GetHeader(const uint8_t* block, uint32_t* payload_size, uint16_t* check, uint8_t* type);

// The running XOR of n bytes into check.
uint8_t dsp_check_xor(uint8_t check, const uint8_t* data, size_t n);

// Outcome of reading and checking the file.
enum dsp_load_result {
    DSP_LOAD_OK = 0,
    DSP_LOAD_NO_FILE,  // cannot be opened
    DSP_LOAD_MALLOC,   // "error malloc "
    DSP_LOAD_READ,     // "error fread "
    DSP_LOAD_MAGIC,    // "... fail 1!"
    DSP_LOAD_LENGTH,   // "... fail 2!": not 56 + payload, shorter than the header, over the limit
    DSP_LOAD_CHECK,    // "... fail 3!"
};

// Reads the file at path (a system path) in 512-byte blocks into a buffer
// of its own and checks it; on success u holds the buffer, the type byte and
// the size to send (offset 0). On failure u is cleared and nothing is kept;
// each failure logs its line.
dsp_load_result dsp_load_file(const char* path, _DSP_UPDATE* u);
// Frees the buffer and clears u.
void dsp_update_clear(_DSP_UPDATE* u);

// Sends the start record (6, 0) without waiting; offset 0.
void MtUpdataHandle_init(_DSP_UPDATE* u);
// Sends the chunk at offset as (6, offset / 2,000 + 1), waits, and moves the
// offset on; true only when the board acknowledged it. Nothing is sent
// (false) when nothing is left or the chunk number would pass 255.
bool MtUpdataHandle(_DSP_UPDATE* u);
// The number of chunks of a file of that length.
uint32_t dsp_chunk_count(uint32_t length);
