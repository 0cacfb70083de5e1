// The sewn time.
#include "design/qv_work_time.h"

#include "design/qv_embtime.h"

float g_emb_work_time_sec = 0.0f;
void (*g_p_work_image_redraw)() = nullptr;

void emb_work_time_clear()
{
    g_emb_work_time_sec = 0.0f;
    EmbTimeClearBuckets(&g_emb_time_work);
}

float emb_work_time_adjust()
{
    // Adding 0.5 and cutting the fraction rounds to the nearest second: 12.6 becomes 13. Stitches
    // added or taken off later show only after the next call.
    g_emb_work_time_sec = (float)(uint32_t)(EmbTimeBucketsSec(&g_emb_time_work) + 0.5f);
    return g_emb_work_time_sec;
}

void emb_work_time_add(int16_t x, int16_t y)
{
    EmbTimeAddStitch(&g_emb_time_work, x, y);
}

void emb_work_time_sub(int16_t x, int16_t y)
{
    EmbTimeSubStitch(&g_emb_time_work, x, y);
}
