// The sewing-time estimate: length classes, class speeds, the remaining
// time at the operator's speed, and the tables fed from a design.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_embtime.h"
#include "tests/design/design_fixture.h"

using design_fixture::mv;

TEST(EmbTime, StitchLengthClasses)
{
    struct row {
        int dx, dy;
        uint32_t bucket;
    };
    // clang-format off
    const row rows[] = {
        {20, 0, 0}, {12, 16, 0}, {-12, -16, 0}, {0, 0, 0}, {21, 0, 1}, {25, 0, 1}, {26, 0, 2},
        {95, 0, 15}, {96, 0, 16}, {121, 0, 16}, {0, -95, 15},
    };
    // clang-format on
    for (const row& r : rows)
        EXPECT_EQ(EmbTimeBucketOfStitch(r.dx, r.dy), r.bucket) << r.dx << "," << r.dy;
    EXPECT_EQ(EmbTimeBucketRpm(0), 1000u);
    EXPECT_EQ(EmbTimeBucketRpm(15), 400u);
    EXPECT_EQ(EmbTimeBucketRpm(16), 360u);
    EXPECT_EQ(EmbTimeBucketRpm(40), 360u);
    EXPECT_EQ(EmbTimeBucket(&g_emb_time_all, 17), nullptr);
    EXPECT_EQ(EmbTimeBucket(nullptr, 0), nullptr);
}

TEST(EmbTime, RemainingTimeAtTheOperatorsSpeed)
{
    _Emb_Time_Calc all, work;
    EmbTimeClearBuckets(&all);
    EmbTimeClearBuckets(&work);
    for (int i = 0; i < 1000; i++)
        EmbTimeAddStitch(&all, 20, 0);
    EXPECT_FLOAT_EQ(EmbTimeBucketsSec(&all), 60.0f);
    struct row {
        uint32_t speed, sec;
    };
    // speed in units of 10 a minute, clamped to 30..200
    const row rows[] = {{100, 60}, {50, 120}, {10, 200}, {30, 200}, {250, 30}, {200, 30}};
    for (const row& r : rows)
        EXPECT_EQ(EmbTimeRemainingSec(&all, nullptr, r.speed), r.sec) << r.speed;

    // the sewn part is taken off; more sewn than designed counts as done
    for (int i = 0; i < 400; i++)
        EmbTimeAddStitch(&work, 0, -20);
    EXPECT_EQ(EmbTimeRemainingSec(&all, &work, 100), 36u);
    for (int i = 0; i < 700; i++)
        EmbTimeAddStitch(&work, 20, 0);
    EmbTimeAddStitch(&work, 96, 0);
    EXPECT_EQ(EmbTimeRemainingSec(&all, &work, 100), 0u);
    EXPECT_EQ(EmbTimeRemainingSec(nullptr, &work, 100), 0u);

    // removing from an empty class leaves it at 0
    _Emb_Time_Calc empty;
    EmbTimeClearBuckets(&empty);
    EmbTimeSubStitch(&empty, 50, 0);
    EXPECT_EQ(EmbTimeBucket(&empty, EmbTimeBucketOfStitch(50, 0))->sti, 0u);
    EXPECT_EQ(EmbTimeBucket(&empty, 16)->speed, 360u);
    EmbTimeAddStitch(nullptr, 1, 1);
    EXPECT_FLOAT_EQ(EmbTimeBucketsSec(nullptr), 0.0f);
}

TEST(EmbTime, LongDesignsAreCapped)
{
    _Emb_Time_Calc all;
    EmbTimeClearBuckets(&all);
    EmbTimeBucket(&all, 16)->sti = 3000000;  // 500,000 s nominal
    EXPECT_EQ(EmbTimeRemainingSec(&all, nullptr, 100), EMB_TIME_MAX_SEC);
    EXPECT_EQ(EMB_TIME_MAX_SEC, 359999u);
}

TEST(EmbTime, WholeDesignTableCountsMovesNotCodes)
{
    const design_fixture::words w = {mv(20, 0), ST_JUMP,    mv(96, 0), ST_COLOR,
                                     mv(0, 0),  mv(0, -30), ST_END,    mv(20, 0)};
    _Emb_Time_Calc t;
    memset(&t, 0xFF, sizeof(t));
    EmbTimeFromDesign(&t, w.data(), (uint32_t)w.size());
    EXPECT_EQ(EmbTimeBucket(&t, 0)->sti, 1u);   // after the end word nothing counts
    EXPECT_EQ(EmbTimeBucket(&t, 16)->sti, 1u);  // the move a jump announces is a stitch
    EXPECT_EQ(EmbTimeBucket(&t, 2)->sti, 1u);
    uint32_t total = 0;
    for (uint32_t i = 0; i < EMB_TIME_BUCKETS; i++)
        total += EmbTimeBucket(&t, i)->sti;
    EXPECT_EQ(total, 3u);  // the colour change's zero move costs nothing
}
