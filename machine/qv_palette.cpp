// The 216-colour palette.
#include "machine/qv_palette.h"

namespace
{

const uint8_t s_cube_step[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};

}  // namespace

uint32_t Get216Color(uint8_t n)
{
    // Index 215 gives steps 5, 5, 5, which is white; 216 gives 0, 0, 0, black again.
    const uint32_t r = s_cube_step[(n / 36) % 6];
    const uint32_t g = s_cube_step[(n / 6) % 6];
    const uint32_t b = s_cube_step[n % 6];
    return 0xFF000000u | r << 16 | g << 8 | b;
}
