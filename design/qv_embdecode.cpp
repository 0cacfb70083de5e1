// Record decoders and the block-by-block decoder of design files into
// stitch words.
//
// Records cross block edges in a cycle of three blocks (512 records in 1,536
// bytes): a block with number % 3 == 1 holds records in bytes 0..509 and
// carries 510..511 over; % 3 == 2 is shifted up by two behind the carried
// bytes and carries its last byte; % 3 == 0 is shifted up by one behind it.
#include <cstring>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "uilt/busy_hook.h"

namespace
{

inline void dst_xy(const uint8_t* r, int& x, int& y)
{
    dst_bits::decode(r, x, y);
}

// ---- decoder state between the blocks of one file ----------------------------------------------

struct decoder_state {
    uint8_t carry[2];
    bool sequin_mode;
    int run;  // length of the open sequin run, 0 = none
    // the last record wrote a colour-change word and its move
    bool color_pair;
};

decoder_state s_dec;

struct out_words {
    uint16_t* cur;
    const uint16_t* limit;  // null: the caller made room

    bool room(int n) const { return !limit || limit - cur >= n; }
    void put(uint16_t w) { *cur++ = w; }
};

constexpr int DST_END = 0, DST_NEXT = 1, DST_FULL = -2;

int dst_record(const uint8_t* r, out_words& o)
{
    int x, y;
    dst_xy(r, x, y);
    const uint16_t move = st_move(x, y);
    const int kind = r[2] & DST_KIND_MASK;
    decoder_state& s = s_dec;
    // words this record writes: none for a sequin dropped in place, one for
    // a stitch or a colour change right after another
    int need = 2;
    if (kind == DST_KIND_JUMP && s.sequin_mode && s.run != 0 && move == 0)
        need = 0;
    else if (kind == DST_KIND_STITCH || (kind == DST_KIND_COLOR && s.color_pair))
        need = 1;
    if (!o.room(need))
        return DST_FULL;
    bool color_pair = false;
    if (kind == DST_KIND_JUMP && s.sequin_mode) {
        if (s.run == 0 || move != 0) {
            o.put(ST_SEQUIN_DROP + 1);
            o.put(move);
            s.run = 1;
        } else {
            // a sequin dropped in place joins the open run
            s.run++;
            o.cur[-2] = (uint16_t)(ST_SEQUIN_DROP + s.run);
            if (s.run == 15)
                s.run = 0;
        }
    } else if (kind == DST_KIND_JUMP) {
        o.put(ST_JUMP);
        o.put(move);
    } else if (kind == DST_KIND_COLOR) {
        if (!s.color_pair) {
            o.put(ST_COLOR);
            color_pair = true;
        }
        o.put(move);
        s.run = 0;
    } else if (kind == DST_KIND_SEQUIN) {
        o.put(ST_SEQUIN_MODE);
        o.put(move);
        s.sequin_mode = !s.sequin_mode;
        s.run = 0;
    } else {
        o.put(move);
        s.run = 0;
    }
    s.color_pair = color_pair;
    return DST_NEXT;
}

// One DSB record; magnitudes above the largest step are split into steps
// of 60 on the affected axes, as many as needed.
int dsb_record(const uint8_t* r, out_words& o)
{
    const int c = r[0];
    const int kind = c & 0x0F;
    if (kind == 7)
        return DST_NEXT;
    const int hi = c & 0xF0;
    const int sx = (hi == 0xA0 || hi == 0xE0) ? -1 : 1;
    const int sy = (hi == 0xC0 || hi == 0xE0) ? -1 : 1;
    int my = r[1];
    int mx = r[2];
    int splits = 0;
    uint16_t extra[3];
    while (mx > ST_MAX_STEP || my > ST_MAX_STEP) {
        int ex = mx > ST_MAX_STEP ? 60 : 0;
        int ey = my > ST_MAX_STEP ? 60 : 0;
        mx -= ex;
        my -= ey;
        extra[splits++] = st_move(sx * ex, sy * ey);
    }
    if (!o.room(2 * splits + 2))
        return DST_FULL;
    const uint16_t move = st_move(sx * mx, sy * my);
    if (kind == 1) {
        o.put(ST_JUMP);
        for (int i = 0; i < splits; i++) {
            o.put(extra[i]);
            o.put(ST_JUMP);
        }
    } else {
        for (int i = 0; i < splits; i++) {
            o.put(ST_JUMP);
            o.put(extra[i]);
        }
        if (kind != 0)
            o.put(ST_COLOR);
    }
    o.put(move);
    return DST_NEXT;
}

int copy_block(int file_type, uint16_t** cursor, const uint16_t* limit, uint8_t* block, uint32_t block_number,
               uint32_t file_size)
{
    if (file_type != FILE_DST && file_type != FILE_DSB && file_type != FILE_QVP)
        return -1;
    decoder_state& s = s_dec;
    if (block_number == 0) {
        s.sequin_mode = false;
        s.run = 0;
        s.color_pair = false;
        return 1;
    }
    int records, lead;
    switch (block_number % 3) {
    case 1:
        records = 170;
        lead = 0;
        s.carry[0] = block[510];
        s.carry[1] = block[511];
        break;
    case 2:
        records = 171;
        lead = 2;
        memmove(block + 2, block, DST_BLOCK_SIZE);
        block[0] = s.carry[0];
        block[1] = s.carry[1];
        s.carry[0] = block[513];
        break;
    default:
        records = 171;
        lead = 1;
        memmove(block + 1, block, DST_BLOCK_SIZE);
        block[0] = s.carry[0];
        break;
    }
    out_words o{*cursor, limit};
    // file offset of the block's first record
    uint64_t at = (uint64_t)block_number * DST_BLOCK_SIZE - lead;
    int rc = DST_NEXT;
    for (int i = 0; i < records && rc == DST_NEXT; i++, at += 3) {
        const uint8_t* r = block + 3 * i;
        bool end = file_type == FILE_DSB ? r[0] == 0xF8 : dst_is_end(r[2]);
        // a record needs three bytes of the file; a trailing 0x1A or a
        // truncated record ends the design
        if (end || at + 3 > file_size) {
            if (!o.room(1)) {
                rc = DST_FULL;
                break;
            }
            o.put(ST_END);
            rc = DST_END;
            break;
        }
        rc = file_type == FILE_DSB ? dsb_record(r, o) : dst_record(r, o);
    }
    *cursor = o.cur;
    return rc;
}

}  // namespace

void DsbDecode(const uint8_t* record, int16_t* x, int16_t* y)
{
    const int dy = record[1];
    const int dx = record[2];
    switch (record[0] & 0xF0) {
    case 0x80: *x = (int16_t)dx, *y = (int16_t)dy; break;
    case 0xA0: *x = (int16_t)-dx, *y = (int16_t)dy; break;
    case 0xC0: *x = (int16_t)dx, *y = (int16_t)-dy; break;
    case 0xE0: *x = (int16_t)-dx, *y = (int16_t)-dy; break;
    default: *x = 0, *y = 0; break;
    }
}

int CopyToMemory(int file_type, uint16_t** cursor, uint8_t* block, uint32_t block_number, uint32_t file_size)
{
    return copy_block(file_type, cursor, nullptr, block, block_number, file_size);
}

int CopyToMemory(int file_type, uint16_t** cursor, const uint16_t* limit, uint8_t* block,
                 uint32_t block_number, uint32_t file_size)
{
    return copy_block(file_type, cursor, limit, block, block_number, file_size);
}

long read_design_image(int file_type, const uint8_t* file, uint32_t size, uint16_t* out, uint32_t cap)
{
    if (file_type != FILE_DST && file_type != FILE_DSB && file_type != FILE_QVP)
        return -1;
    _FLOWER_INFO info;
    if (size < DST_HEADER_SIZE || JudgeDstDsbHead(file, &info) != 1)
        return -1;
    uint8_t block[DST_BLOCK_BUFFER_SIZE];
    uint16_t* cur = out;
    const uint16_t* limit = out + cap;
    for (uint32_t n = 0;; n++) {
        const uint64_t off = (uint64_t)n * DST_BLOCK_SIZE;
        const size_t have = off < size ? (size - off < DST_BLOCK_SIZE ? size - off : DST_BLOCK_SIZE) : 0;
        if (have)
            memcpy(block, file + off, have);
        memset(block + have, 0, sizeof(block) - have);
        busy_repaint();
        int rc = copy_block(file_type, &cur, limit, block, n, size);
        if (rc == 0)
            return cur - out;
        if (rc < 0)
            return rc;
    }
}
