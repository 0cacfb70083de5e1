// The colour-sequence byte of a colour number of the loaded design.
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"

uint8_t GetColorOfStitch(int colorNo)
{
    const _EMB_BASE& b = g_emb_info.emb_base;
    if (b.mem_No == 0 || g_emb_info.color[0] == 0)
        return 0;
    // a record from a file may carry zero repeats or fewer colours than
    // copies: every copy has at least one colour
    int copies = b.repeat_type != 0 ? 2 : (b.xrepeat ? b.xrepeat : 1) * (b.yrepeat ? b.yrepeat : 1);
    int per_copy = b.cur_colors / copies;
    if (per_copy < 1)
        per_copy = 1;
    if (colorNo < 0)
        colorNo = 0;
    colorNo %= per_copy;
    int used = 0;
    while (used < EMB_INFO_COLORS && g_emb_info.color[used] != 0)
        used++;
    if (used > per_copy)
        used = per_copy;
    return g_emb_info.color[colorNo % used];
}
