// The sewing-time estimate: stitches sorted into 17 length classes (up to
// 2.0 mm, then every 0.5 mm up to 9.5 mm, then longer), each with a nominal
// speed (1,000 stitches a minute for the shortest, 40 less per class, never
// below 360), summed and scaled to the speed the operator has set.
//
// g_emb_time_all holds the whole loaded design, g_emb_time_work the part
// already sewn (fed by the live track); the remaining time is their
// difference per class.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

struct _Emb_Time_Calc_Sti {
    uint32_t sti;    // stitches in the class
    float time;      // their seconds at the class's speed, as last summed
    uint32_t speed;  // the class's speed, stitches a minute (informative)
};

constexpr int EMB_TIME_BUCKETS = 17;

struct _Emb_Time_Calc {
    _Emb_Time_Calc_Sti sti_2mm, sti_2_5mm, sti_3mm, sti_3_5mm, sti_4mm, sti_4_5mm, sti_5mm, sti_5_5mm,
        sti_6mm, sti_6_5mm, sti_7mm, sti_7_5mm, sti_8mm, sti_8_5mm, sti_9mm, sti_9_5mm, sti_10mm;
    uint32_t total_hour;
    uint32_t total_min;
    uint32_t total_sec;
};
static_assert(sizeof(_Emb_Time_Calc) == EMB_TIME_BUCKETS * 12 + 12, "time table layout");

extern _Emb_Time_Calc g_emb_time_all;
extern _Emb_Time_Calc g_emb_time_work;

// The longest remaining time shown: 99:59:59.
constexpr uint32_t EMB_TIME_MAX_SEC = 359999;

// The record of class bucket; null for a null table or bucket > 16.
_Emb_Time_Calc_Sti* EmbTimeBucket(_Emb_Time_Calc* calc, uint32_t bucket);
// The class of a stitch (0.1 mm components, signs do not matter).
uint32_t EmbTimeBucketOfStitch(int32_t dx, int32_t dy);
uint32_t EmbTimeBucketRpm(uint32_t bucket);
float EmbTimeSecPerStitch(uint32_t bucket);
void EmbTimeAddStitch(_Emb_Time_Calc* calc, int32_t dx, int32_t dy);
// Removes one stitch from its class, never below 0.
void EmbTimeSubStitch(_Emb_Time_Calc* calc, int32_t dx, int32_t dy);
// Every class empty with its nominal speed; the totals untouched.
void EmbTimeClearBuckets(_Emb_Time_Calc* calc);
// Nominal seconds of the table (each class's seconds stored in its time).
float EmbTimeBucketsSec(_Emb_Time_Calc* calc);
// The machine speed in units of 10 stitches a minute, within 30..200.
uint32_t EmbTimeClampSpeed10(uint32_t speed);
// Seconds still to sew at machine speed speed (units of 10 a minute),
// rounded, at most EMB_TIME_MAX_SEC.
uint32_t EmbTimeRemainingSec(const _Emb_Time_Calc* all, const _Emb_Time_Calc* work, uint32_t speed);

// The whole-design table: zeroed, then every non-zero move of words up to
// the end word (at most nwords words; a code's move counts as a stitch).
void EmbTimeFromDesign(_Emb_Time_Calc* calc, const uint16_t* words, uint32_t nwords);
