/*
 * Loads a firmware file into memory, checks it and feeds it to the board in numbered chunks.
 * dsp_load_file fills the transfer state, MtUpdataHandle_init announces it, and each
 * MtUpdataHandle call sends one chunk from the current offset. The state owns the malloc'd buffer
 * until dsp_update_clear frees it.
 */
#include "machine/qv_dsp_update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

const char DSP_MAGIC[6] = {'V', '.', 'R', '2', 'M', '6'};
const char* const DSP_FILE_PATH = "/mnt/udisk/QVD_M482.VKF";

namespace
{

// The file's length from its end position; -1 when it cannot be had.
long file_length(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long n = ftell(f);
    // Rewinding matters because the caller reads the header from this same handle next.
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return n;
}

void refuse(FILE* f, _DSP_UPDATE* u, const char* line)
{
    if (f)
        fclose(f);
    dsp_update_clear(u);
    log::d("%s", line);
}

}  // namespace

// The outputs are written even when the magic is wrong, so they mean nothing until the result is
// true. Type example: bytes 8 and 14 of 0x31 and 0x32 XOR to 3, bytes 9 and 15 of 0x41 and 0x44 to
// 5, giving 0x35.
bool GetHeader(const uint8_t* block, uint32_t* payload_size, uint16_t* check, uint8_t* type)
{
    *payload_size = static_cast<uint32_t>(block[DSP_OFS_SIZE]) << 24 |
                    static_cast<uint32_t>(block[DSP_OFS_SIZE + 1]) << 16 |
                    static_cast<uint32_t>(block[DSP_OFS_SIZE + 2]) << 8 | block[DSP_OFS_SIZE + 3];
    *check = block[DSP_OFS_CHECK];
    *type = static_cast<uint8_t>((block[DSP_OFS_TYPE_A] ^ block[DSP_OFS_TYPE_C]) << 4 |
                                 (block[DSP_OFS_TYPE_B] ^ block[DSP_OFS_TYPE_D]));
    return memcmp(block, DSP_MAGIC, sizeof(DSP_MAGIC)) == 0;
}

uint8_t dsp_check_xor(uint8_t check, const uint8_t* data, size_t n)
{
    for (size_t i = 0; i < n; i++)
        check ^= data[i];
    return check;
}

void dsp_update_clear(_DSP_UPDATE* u)
{
    // The pointer must be null or come from malloc; free accepts null, so clearing twice does no
    // harm.
    free(u->dataaddr);
    *u = _DSP_UPDATE();
}

uint32_t dsp_chunk_count(uint32_t length)
{
    // Rounds up: 4,000 bytes make 2 chunks, 4,001 make 3.
    return (length + DSP_CHUNK_SIZE - 1) / DSP_CHUNK_SIZE;
}

dsp_load_result dsp_load_file(const char* path, _DSP_UPDATE* u)
{
    // Frees the buffer of an earlier load, so u must already be initialised.
    dsp_update_clear(u);
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f) {
        log::d("error : cannot open %s", path);
        return DSP_LOAD_NO_FILE;
    }
    // the length is judged before anything is allocated: a file shorter than
    // its header, or longer than 255 chunks, can never be sent
    const long length = file_length(f);
    // A length of -1 is caught here too, and the lower bound guarantees that the first block holds
    // a full header.
    if (length < static_cast<long>(DSP_HEAD_SIZE) || length > static_cast<long>(DSP_FILE_MAX)) {
        refuse(f, u, "error : check u-disk dsp FW  fail 2!");
        return DSP_LOAD_LENGTH;
    }
    const uint32_t total = static_cast<uint32_t>(length);
    u->dataaddr = static_cast<uint8_t*>(malloc(total));
    if (!u->dataaddr) {
        refuse(f, u, "error malloc ");
        return DSP_LOAD_MALLOC;
    }
    uint8_t check = DSP_CHECK_INIT;
    uint16_t want_check = 0;
    uint8_t block[DSP_READ_BLOCK];
    for (uint32_t at = 0; at < total; at += DSP_READ_BLOCK) {
        const uint32_t n = total - at < DSP_READ_BLOCK ? total - at : DSP_READ_BLOCK;
        if (fread(block, 1, n, f) != n) {
            refuse(f, u, "error fread ");
            return DSP_LOAD_READ;
        }
        if (at == 0) {
            uint32_t payload = 0;
            if (!GetHeader(block, &payload, &want_check, &u->tyih)) {
                refuse(f, u, "error : check u-disk dsp FW  fail 1!");
                return DSP_LOAD_MAGIC;
            }
            // The sum is taken in 64 bits so that a huge payload size cannot wrap round to match
            // the length.
            if (static_cast<uint64_t>(payload) + DSP_HEAD_SIZE != total) {
                refuse(f, u, "error : check u-disk dsp FW  fail 2!");
                return DSP_LOAD_LENGTH;
            }
            u->updatasize = total;
            // The header is stored and sent but stays out of the check.
            check = dsp_check_xor(check, block + DSP_HEAD_SIZE, n - DSP_HEAD_SIZE);
        } else {
            check = dsp_check_xor(check, block, n);
        }
        memcpy(u->dataaddr + at, block, n);
    }
    fclose(f);
    if (check != want_check) {
        // The file is already closed, hence the null handle.
        refuse(nullptr, u, "error : check u-disk dsp FW  fail 3!");
        return DSP_LOAD_CHECK;
    }
    u->offset = 0;
    return DSP_LOAD_OK;
}

void MtUpdataHandle_init(_DSP_UPDATE* u)
{
    uint8_t rec[DSP_START_RECORD] = {u->tyih, 0};
    // Lowest byte first: 510,000 (0x7C830) goes out as 30 C8 07 00.
    for (int i = 0; i < 4; i++)
        rec[2 + i] = static_cast<uint8_t>(u->updatasize >> (8 * i));
    SendArrayToBoardCmd(CMD1_DSP_UPDATE, DSP_UPDATE_HEAD, rec, sizeof(rec), false);
    u->offset = 0;
}

bool MtUpdataHandle(_DSP_UPDATE* u)
{
    if (!u->dataaddr || u->offset >= u->updatasize)
        return false;
    const uint32_t number = u->offset / DSP_CHUNK_SIZE + DSP_UPDATE_FIRST_PIECE;
    // Tested before the cast to one byte, where 256 would become 0, the start record's number.
    if (number > DSP_CHUNKS_MAX) {
        log::d("MtUpdataHandle: chunk %u would not fit its number", number);
        return false;
    }
    const uint32_t left = u->updatasize - u->offset;
    const uint16_t n = static_cast<uint16_t>(left < DSP_CHUNK_SIZE ? left : DSP_CHUNK_SIZE);
    const bool acked =
        SendArrayToBoardCmdAcked(CMD1_DSP_UPDATE, static_cast<uint8_t>(number), u->dataaddr + u->offset, n);
    // The offset advances without an acknowledgement as well, so the next call sends the following
    // chunk, and only the result tells of a failure.
    u->offset += n;
    return acked;
}
