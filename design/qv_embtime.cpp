// The sewing-time estimate.
#include "design/qv_embtime.h"

#include <cstdlib>
#include <cstring>

#include "design/qv_stitch.h"

// Turns stitch lengths into a time estimate by counting stitches per length class and multiplying
// each count by that class's nominal seconds. EmbTimeFromDesign fills a table from stitch words,
// and EmbTimeAddStitch and EmbTimeSubStitch adjust one by a single stitch. EmbTimeRemainingSec
// subtracts a second table from the first, class by class, and scales the sum to the set speed.
// Rates are derived from the class index, so the speed stored in a record does not affect any
// result here.
_Emb_Time_Calc g_emb_time_all;
_Emb_Time_Calc g_emb_time_work;

namespace
{

// Squared-length limits (0.01 mm²) of classes 0..15: (20 + 5 i)².
const int32_t s_emb_time_len2_threshold[EMB_TIME_BUCKETS - 1] = {
    400, 625, 900, 1225, 1600, 2025, 2500, 3025, 3600, 4225, 4900, 5625, 6400, 7225, 8100, 9025,
};

// The classes in index order.
_Emb_Time_Calc_Sti _Emb_Time_Calc::*const s_bucket_fields[EMB_TIME_BUCKETS] = {
    &_Emb_Time_Calc::sti_2mm,   &_Emb_Time_Calc::sti_2_5mm, &_Emb_Time_Calc::sti_3mm,
    &_Emb_Time_Calc::sti_3_5mm, &_Emb_Time_Calc::sti_4mm,   &_Emb_Time_Calc::sti_4_5mm,
    &_Emb_Time_Calc::sti_5mm,   &_Emb_Time_Calc::sti_5_5mm, &_Emb_Time_Calc::sti_6mm,
    &_Emb_Time_Calc::sti_6_5mm, &_Emb_Time_Calc::sti_7mm,   &_Emb_Time_Calc::sti_7_5mm,
    &_Emb_Time_Calc::sti_8mm,   &_Emb_Time_Calc::sti_8_5mm, &_Emb_Time_Calc::sti_9mm,
    &_Emb_Time_Calc::sti_9_5mm, &_Emb_Time_Calc::sti_10mm,
};

// Stitches of class i of a table; 0 for a null table.
uint32_t stitches_of(const _Emb_Time_Calc* calc, uint32_t i)
{
    return calc ? (calc->*s_bucket_fields[i]).sti : 0;
}

// Class i runs at 1000 - 40 * i, so class 16, the last, lands exactly on the minimum of 360.
constexpr uint32_t RPM_FULL = 1000;  // class 0, at a machine speed of 1,000 a minute
constexpr uint32_t RPM_STEP = 40;
constexpr uint32_t RPM_MIN = 360;
constexpr uint32_t SPEED10_MIN = 30;
constexpr uint32_t SPEED10_MAX = 200;

_Emb_Time_Calc_Sti* bucket_of(_Emb_Time_Calc* calc, int32_t dx, int32_t dy)
{
    return EmbTimeBucket(calc, EmbTimeBucketOfStitch(dx, dy));
}

}  // namespace

_Emb_Time_Calc_Sti* EmbTimeBucket(_Emb_Time_Calc* calc, uint32_t bucket)
{
    if (!calc || bucket >= EMB_TIME_BUCKETS)
        return nullptr;
    return &(calc->*s_bucket_fields[bucket]);
}

uint32_t EmbTimeBucketOfStitch(int32_t dx, int32_t dy)
{
    // Squares are compared to avoid a root, in 64 bits because a 32-bit product could overflow.
    const int64_t len2 = (int64_t)dx * dx + (int64_t)dy * dy;
    // Limits are inclusive: (20, 0) gives 400 and class 0, (21, 0) gives 441 and class 1.
    for (uint32_t i = 0; i < EMB_TIME_BUCKETS - 1; i++)
        if (len2 <= s_emb_time_len2_threshold[i])
            return i;
    return EMB_TIME_BUCKETS - 1;
}

uint32_t EmbTimeBucketRpm(uint32_t bucket)
{
    const uint32_t i = bucket < EMB_TIME_BUCKETS - 1 ? bucket : EMB_TIME_BUCKETS - 1;
    const uint32_t rpm = RPM_FULL - RPM_STEP * i;
    return rpm < RPM_MIN ? RPM_MIN : rpm;
}

float EmbTimeSecPerStitch(uint32_t bucket)
{
    return 60.0f / (float)EmbTimeBucketRpm(bucket);
}

void EmbTimeAddStitch(_Emb_Time_Calc* calc, int32_t dx, int32_t dy)
{
    if (_Emb_Time_Calc_Sti* b = bucket_of(calc, dx, dy))
        b->sti++;
}

void EmbTimeSubStitch(_Emb_Time_Calc* calc, int32_t dx, int32_t dy)
{
    _Emb_Time_Calc_Sti* b = bucket_of(calc, dx, dy);
    // The count is unsigned, so decrementing an empty class would wrap to a huge number.
    if (b && b->sti > 0)
        b->sti--;
}

void EmbTimeClearBuckets(_Emb_Time_Calc* calc)
{
    for (uint32_t i = 0; i < EMB_TIME_BUCKETS; i++)
        if (_Emb_Time_Calc_Sti* b = EmbTimeBucket(calc, i))
            *b = {0, 0.0f, EmbTimeBucketRpm(i)};
}

float EmbTimeBucketsSec(_Emb_Time_Calc* calc)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < EMB_TIME_BUCKETS; i++) {
        _Emb_Time_Calc_Sti* b = EmbTimeBucket(calc, i);
        if (!b)
            return 0.0f;
        b->time = b->sti ? (float)b->sti * EmbTimeSecPerStitch(i) : 0.0f;
        sum += b->time;
    }
    return sum;
}

uint32_t EmbTimeClampSpeed10(uint32_t speed)
{
    if (speed < SPEED10_MIN)
        return SPEED10_MIN;
    return speed > SPEED10_MAX ? SPEED10_MAX : speed;
}

uint32_t EmbTimeRemainingSec(const _Emb_Time_Calc* all, const _Emb_Time_Calc* work, uint32_t speed)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < EMB_TIME_BUCKETS; i++) {
        const uint32_t total = stitches_of(all, i);
        const uint32_t done = stitches_of(work, i);
        // Clamped per class, so surplus sewn stitches in one class cannot wrap or reduce another's
        // remainder.
        const uint32_t left = done < total ? total - done : 0;
        sum += (float)left * EmbTimeSecPerStitch(i);
    }
    if (!(sum > 0.0f))
        return 0;
    // Nominal rates assume 1,000 a minute: 100 class 0 stitches take 6 s, and at speed 50 (500 a
    // minute) 12 s. The clamp also keeps the divisor above zero.
    float t = sum * 1000.0f / (float)(EmbTimeClampSpeed10(speed) * 10);
    // Capped while still a float, since converting a value too large for uint32_t is undefined.
    if (t > (float)EMB_TIME_MAX_SEC)
        t = (float)EMB_TIME_MAX_SEC;
    return (uint32_t)(t + 0.5f);
}

void EmbTimeFromDesign(_Emb_Time_Calc* calc, const uint16_t* words, uint32_t nwords)
{
    if (!calc)
        return;
    // Leaves the speed fields at 0 too, unlike EmbTimeClearBuckets.
    memset(calc, 0, sizeof(*calc));
    for (uint32_t i = 0; words && i < nwords && words[i] != ST_END; i++) {
        if (st_is_code(words[i]))
            continue;
        int16_t xy[2];
        GetXYFromData(words[i], xy);
        if (xy[0] != 0 || xy[1] != 0)
            EmbTimeAddStitch(calc, abs(xy[0]), abs(xy[1]));
    }
}
