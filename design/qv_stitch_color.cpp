// The colour-sequence byte of a colour number of the loaded design.
#include "design/qv_colorseg.h"
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"

int emb_colors_per_copy(const _EMB_BASE& b)
{
    // Zero repeats count as 1, so the division below has no zero divisor: 12 colours in 2 x 3
    // repeats give 12 / 6 = 2 per copy.
    const int copies = b.repeat_type != 0 ? 2 : (b.xrepeat ? b.xrepeat : 1) * (b.yrepeat ? b.yrepeat : 1);
    const int per_copy = b.cur_colors / copies;
    return per_copy < 1 ? 1 : per_copy;
}

uint8_t GetColorOfStitch(int colorNo)
{
    const _EMB_BASE& b = g_emb_info.emb_base;
    if (b.mem_No == 0 || g_emb_info.color[0] == 0)
        return 0;
    const int per_copy = emb_colors_per_copy(b);
    if (colorNo < 0)
        colorNo = 0;
    // Later copies reuse the first one's colours: with 2 per copy, number 5 becomes 1.
    colorNo %= per_copy;
    int used = color_seq_used_length(g_emb_info.color, EMB_INFO_COLORS);
    if (used > per_copy)
        used = per_copy;
    return g_emb_info.color[colorNo % used];
}
