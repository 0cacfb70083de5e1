/*
 * Shapes the text in one pass: arabic_format measures the input, then steps a shaper over it until
 * the input ends or the output is full. A letter's two neighbours, looked up in the join sets,
 * choose a column of the form table, while lam before a listed alef becomes one ligature for both
 * units. Neighbours are read from the source and not from the output, so forms already written do
 * not disturb the next choice.
 */
#include "qv_pop/kb_arabic_shape.h"

#include <cstring>

#include "uilt/log.h"

// Tested against the unit before a letter. Alef, dal, reh and waw are absent because they do not
// join to the letter that follows them.
const uint16_t theSet1[23] = {
    0x062C, 0x062D, 0x062E, 0x0647, 0x0639, 0x063A, 0x0641, 0x0642, 0x062B, 0x0635, 0x0636, 0x0637,
    0x0643, 0x0645, 0x0646, 0x062A, 0x0644, 0x0628, 0x064A, 0x0633, 0x0634, 0x0638, 0x0626,
};

// Tested against the unit after a letter. The first 23 entries repeat theSet1; the last 12 take a
// join but pass none on. U+0621 is in neither set, so it breaks the joining on both sides.
const uint16_t theSet2[35] = {
    0x062C, 0x062D, 0x062E, 0x0647, 0x0639, 0x063A, 0x0641, 0x0642, 0x062B, 0x0635, 0x0636, 0x0637,
    0x0643, 0x0645, 0x0646, 0x062A, 0x0644, 0x0628, 0x064A, 0x0633, 0x0634, 0x0638, 0x0626, 0x0627,
    0x0623, 0x0625, 0x0622, 0x062F, 0x0630, 0x0631, 0x0632, 0x0648, 0x0624, 0x0629, 0x0649,
};

// final, initial, medial, isolated
const uint16_t Arbic_Position[ARABIC_LAST - ARABIC_FIRST + 1][4] = {
    {0xFE80, 0xFE80, 0xFE80, 0xFE80},  // U+0621
    {0xFE82, 0xFE81, 0xFE82, 0xFE81},  // U+0622
    {0xFE84, 0xFE83, 0xFE84, 0xFE83},  // U+0623
    {0xFE86, 0xFE85, 0xFE86, 0xFE85},  // U+0624
    {0xFE88, 0xFE87, 0xFE88, 0xFE87},  // U+0625
    {0xFE8A, 0xFE8B, 0xFE8C, 0xFE89},  // U+0626
    {0xFE8E, 0xFE8D, 0xFE8E, 0xFE8D},  // U+0627
    {0xFE90, 0xFE91, 0xFE92, 0xFE8F},  // U+0628
    {0xFE94, 0xFE93, 0xFE94, 0xFE93},  // U+0629
    {0xFE96, 0xFE97, 0xFE98, 0xFE95},  // U+062A
    {0xFE9A, 0xFE9B, 0xFE9C, 0xFE99},  // U+062B
    {0xFE9E, 0xFE9F, 0xFEA0, 0xFE9D},  // U+062C
    {0xFEA2, 0xFEA3, 0xFEA4, 0xFEA1},  // U+062D
    {0xFEA6, 0xFEA7, 0xFEA8, 0xFEA5},  // U+062E
    {0xFEAA, 0xFEA9, 0xFEAA, 0xFEA9},  // U+062F
    {0xFEAC, 0xFEAB, 0xFEAC, 0xFEAB},  // U+0630
    {0xFEAE, 0xFEAD, 0xFEAE, 0xFEAD},  // U+0631
    {0xFEB0, 0xFEAF, 0xFEB0, 0xFEAF},  // U+0632
    {0xFEB2, 0xFEB3, 0xFEB4, 0xFEB1},  // U+0633
    {0xFEB6, 0xFEB7, 0xFEB8, 0xFEB5},  // U+0634
    {0xFEBA, 0xFEBB, 0xFEBC, 0xFEB9},  // U+0635
    {0xFEBE, 0xFEBF, 0xFEC0, 0xFEBD},  // U+0636
    {0xFEC2, 0xFEC3, 0xFEC4, 0xFEC1},  // U+0637
    {0xFEC6, 0xFEC7, 0xFEC8, 0xFEC5},  // U+0638
    {0xFECA, 0xFECB, 0xFECC, 0xFEC9},  // U+0639
    {0xFECE, 0xFECF, 0xFED0, 0xFECD},  // U+063A
    {0x063B, 0x063B, 0x063B, 0x063B},  // U+063B
    {0x063C, 0x063C, 0x063C, 0x063C},  // U+063C
    {0x063D, 0x063D, 0x063D, 0x063D},  // U+063D
    {0x063E, 0x063E, 0x063E, 0x063E},  // U+063E
    {0x063F, 0x063F, 0x063F, 0x063F},  // U+063F
    {0x0640, 0x0640, 0x0640, 0x0640},  // U+0640
    {0xFED2, 0xFED3, 0xFED4, 0xFED1},  // U+0641
    {0xFED6, 0xFED7, 0xFED8, 0xFED5},  // U+0642
    {0xFEDA, 0xFEDB, 0xFEDC, 0xFED9},  // U+0643
    {0xFEDE, 0xFEDF, 0xFEE0, 0xFEDD},  // U+0644
    {0xFEE2, 0xFEE3, 0xFEE4, 0xFEE1},  // U+0645
    {0xFEE6, 0xFEE7, 0xFEE8, 0xFEE5},  // U+0646
    {0xFEEA, 0xFEEB, 0xFEEC, 0xFEE9},  // U+0647
    {0xFEEE, 0xFEED, 0xFEEE, 0xFEED},  // U+0648
    {0xFEF0, 0xFEEF, 0xFEF0, 0xFEEF},  // U+0649
    {0xFEF2, 0xFEF3, 0xFEF4, 0xFEF1},  // U+064A
};

// Searched by alef. A lam before a letter not listed here, such as U+0649, is shaped as an
// ordinary letter.
const arabic_spec arabic_specs[4] = {
    {.alef = 0x0622, .isolated = 0xFEF5, .final_form = 0xFEF6},
    {.alef = 0x0623, .isolated = 0xFEF7, .final_form = 0xFEF8},
    {.alef = 0x0625, .isolated = 0xFEF9, .final_form = 0xFEFA},
    {.alef = 0x0627, .isolated = 0xFEFB, .final_form = 0xFEFC},
};

namespace
{

constexpr uint16_t LAM = 0x0644;

// The length is deduced from the array reference, so the sets of 23 and 35 entries share one
// search.
template <size_t N>
bool in_set(const uint16_t (&set)[N], uint16_t u)
{
    for (uint16_t s : set)
        if (s == u)
            return true;
    return false;
}

const arabic_spec* lam_alef(uint16_t alef)
{
    for (const arabic_spec& s : arabic_specs)
        if (s.alef == alef)
            return &s;
    return nullptr;
}

uint16_t unit_at(const uint8_t* buf, size_t i)
{
    uint16_t u;
    // Copied as bytes because buf need not be aligned for uint16_t.
    memcpy(&u, buf + 2 * i, 2);
    return u;
}

// The state of one run; both buffers belong to the caller. A step writes one unit for the one or
// two it consumes, so out never passes the source index and an output of n units is always enough.
struct shaper {
    const uint8_t* src;
    size_t n;
    uint8_t* dst;
    size_t cap;
    size_t out = 0;

    uint16_t at(size_t i) const { return unit_at(src, i); }
    // The index tests here and in joins_after come first, so the ends of the text count as no join
    // and nothing outside the source is read.
    bool joins_before(size_t i) const { return i > 0 && in_set(theSet1, at(i - 1)); }
    bool joins_after(size_t i) const { return i + 1 < n && in_set(theSet2, at(i + 1)); }
    bool put(uint16_t u)
    {
        if (out >= cap)
            return false;
        memcpy(dst + 2 * out, &u, 2);
        out++;
        return true;
    }
    // Shapes unit i; returns how many units it consumed (0: output full).
    size_t step(size_t i)
    {
        const uint16_t u = at(i);
        // Spaces, Latin letters and other units outside the table are copied as they are. They are
        // in neither set, so they also end a join.
        if (u < ARABIC_FIRST || u > ARABIC_LAST)
            return put(u) ? 1 : 0;
        const arabic_spec* lig = u == LAM && i + 1 < n ? lam_alef(at(i + 1)) : nullptr;
        // Only the join before matters, since alef passes none on. U+0644 U+0627 at the start of a
        // text gives 0xFEFB; after U+0628 it gives 0xFEFC.
        if (lig)
            return put(joins_before(i) ? lig->final_form : lig->isolated) ? 2 : 0;
        // joins_after does not ask whether u itself can join onwards. The table settles that: rows
        // such as U+0627 repeat the isolated form in the initial column and the final form in the
        // medial one. New rows must keep to this.
        const bool before = joins_before(i), after = joins_after(i);
        // For U+0628 U+064A U+062A the first has only a join after (0xFE91), the second has both
        // (0xFEF4) and the last only a join before (0xFE96).
        const arabic_form f = before && after ? FORM_MEDIAL
                              : before        ? FORM_FINAL
                              : after         ? FORM_INITIAL
                                              : FORM_ISOLATED;
        return put(Arbic_Position[u - ARABIC_FIRST][f]) ? 1 : 0;
    }
};

}  // namespace

uint16_t arabic_format(const uint8_t* srcbuff, size_t src_units, uint8_t* getbuff, size_t dst_units)
{
    if (!srcbuff || !getbuff)
        return 0;
    size_t n = 0;
    // The bounds are tested before the unit is read, so a text without a zero unit is not overrun.
    // The UINT16_MAX limit keeps the result within the return type.
    while (n < src_units && n < UINT16_MAX && unit_at(srcbuff, n) != 0)
        n++;
    shaper s{srcbuff, n, getbuff, dst_units};
    for (size_t i = 0; i < n;) {
        const size_t used = s.step(i);
        // Zero means the output is full; going on would repeat the same unit forever.
        if (used == 0)
            break;
        i += used;
    }
    // the count only: the typed text stays out of the log
    log::d("=== 处理完成 ===");
    log::d("输出字符数: %d", (int)s.out);
    return (uint16_t)s.out;
}
