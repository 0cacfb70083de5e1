// Move-word decoding.
#include "design/qv_stitch.h"

// 0x8305 gives x = 5 and y = -3.
void GetXYFromData(uint16_t word, int16_t* xy)
{
    int x = word & 0x7F;
    int y = (word >> 8) & 0x7F;
    xy[0] = (int16_t)(word & 0x80 ? -x : x);
    xy[1] = (int16_t)(word & 0x8000 ? -y : y);
}
