// The DST writer: stitch words into 3-byte DST records.
#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "uilt/busy_hook.h"

namespace
{

// Bits of one coordinate in b1, b2, b3, from its balanced-ternary digits
// d1, d3, d9, d27, d81; `plus`/`minus` are the bits of a digit +1/-1 in b1
// (b2 uses the same bits for d3 and d27, b3 its own for d81).
struct code3 {
    uint8_t b[3];
};

constexpr code3 ternary_bits(int v, bool is_y)
{
    code3 c{};
    int d[5] = {};
    for (int k = 0; k < 5; k++) {
        int r = ((v % 3) + 3) % 3;
        d[k] = r == 2 ? -1 : r;
        v = (v - d[k]) / 3;
    }
    // bit of +1 / -1 for the low digit and the high digit of b1 and b2
    const int lo_p = is_y ? 7 : 0, lo_m = is_y ? 6 : 1, hi_p = is_y ? 5 : 2, hi_m = is_y ? 4 : 3;
    for (int byte = 0; byte < 2; byte++) {
        int lo = d[byte], hi = d[byte + 2];
        if (lo)
            c.b[byte] |= (uint8_t)(1 << (lo > 0 ? lo_p : lo_m));
        if (hi)
            c.b[byte] |= (uint8_t)(1 << (hi > 0 ? hi_p : hi_m));
    }
    if (d[4])
        c.b[2] |= (uint8_t)(1 << (d[4] > 0 ? hi_p : hi_m));
    return c;
}

struct code_table {
    code3 x[2 * ST_MAX_STEP + 1];
    code3 y[2 * ST_MAX_STEP + 1];
    constexpr code_table() : x(), y()
    {
        for (int v = -ST_MAX_STEP; v <= ST_MAX_STEP; v++) {
            x[v + ST_MAX_STEP] = ternary_bits(v, false);
            y[v + ST_MAX_STEP] = ternary_bits(v, true);
        }
    }
};

constexpr code_table s_codes;

}  // namespace

void get_code(int x, int y, uint8_t* b1, uint8_t* b2, uint8_t* b3)
{
    static const code3 none{};
    const code3& cx = (x < -ST_MAX_STEP || x > ST_MAX_STEP) ? none : s_codes.x[x + ST_MAX_STEP];
    const code3& cy = (y < -ST_MAX_STEP || y > ST_MAX_STEP) ? none : s_codes.y[y + ST_MAX_STEP];
    *b1 = cx.b[0] | cy.b[0];
    *b2 = cx.b[1] | cy.b[1];
    *b3 = cx.b[2] | cy.b[2];
}

namespace
{

uint8_t kind_bits(uint16_t code)
{
    if (code == ST_JUMP || st_is_sequin_drop(code))
        return DST_REC_JUMP;
    if (code == ST_COLOR)
        return DST_REC_COLOR;
    if (code == ST_SEQUIN_MODE)
        return DST_REC_SEQUIN;
    return DST_REC_STITCH;
}

// out_size 0: the caller made room.
long encode(uint16_t** start, const uint16_t* end, uint8_t* out, size_t out_size)
{
    uint8_t* o = out;
    const bool bounded = out_size != 0;
    int pending = 0;  // sequins still to drop in place
    // pending drops belong to the code before end: they are written too
    while (*start < end || pending > 0) {
        busy_repaint();
        const size_t room = bounded ? out_size - (size_t)(o - out) : 4;
        if (room < 3)
            return -1;
        if (pending > 0) {
            o[0] = 0, o[1] = 0, o[2] = DST_REC_JUMP;
            o += 3;
            pending--;
            continue;
        }
        const uint16_t w = **start;
        if (w == ST_END) {
            if (room < 4)
                return -1;
            o[0] = 0, o[1] = 0, o[2] = DST_REC_END, o[3] = DST_FILE_END;
            o += 4;
            ++*start;
            break;
        }
        uint8_t kind = DST_REC_STITCH;
        if (st_is_code(w)) {
            if (*start + 1 >= end)
                break;  // its move lies outside the words given
            kind = kind_bits(w);
            if (st_is_sequin_drop(w))
                pending = (w & 0x0F) - 1;
            ++*start;
        }
        int16_t xy[2];
        GetXYFromData(**start, xy);
        ++*start;
        get_code(xy[0], xy[1], &o[0], &o[1], &o[2]);
        o[2] |= kind;
        o += 3;
    }
    return o - out;
}

}  // namespace

long DecodeToDstFile(uint16_t** start, const uint16_t* end, uint8_t* out)
{
    return encode(start, end, out, 0);
}

long DecodeToDstFile(uint16_t** start, const uint16_t* end, uint8_t* out, size_t out_size)
{
    if (out_size == 0)
        return -1;
    return encode(start, end, out, out_size);
}
