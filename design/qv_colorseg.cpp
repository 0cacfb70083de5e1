// The colour-sequence byte.
#include "design/qv_colorseg.h"

Color_Seg_Meta ParseColorSegByte(uint8_t c)
{
    Color_Seg_Meta m = {};
    m.raw = c;
    m.valid = c != 0;
    // The three marks are matched as whole bytes before the bits are split; 0xF6 would otherwise
    // read as needle 54 with both flags set.
    switch (c) {
    case 0: m.type = SEG_NONE; break;
    case COLOR_BYTE_LASER: m.type = SEG_LASER; break;
    case COLOR_BYTE_TAPE: m.type = SEG_TAPE; break;
    case COLOR_BYTE_TOWEL: m.type = SEG_TOWEL; break;
    default:
        m.type = SEG_NORMAL;
        m.needle_id = c & COLOR_BYTE_NEEDLE;
        m.mode_l = (c & COLOR_BYTE_LOW) != 0;
        m.mode_f = (c & COLOR_BYTE_FLOAT) != 0;
        break;
    }
    return m;
}

int color_seq_used_length(const uint8_t* seq, int n)
{
    int used = 0;
    // A null sequence counts as empty, and n stops one without a 0.
    while (seq && used < n && seq[used] != 0)
        used++;
    return used;
}
