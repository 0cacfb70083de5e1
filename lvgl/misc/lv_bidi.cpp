// Bidirectional text over FriBidi.
//
// Threads: the toolkit's thread only (the work arrays are shared).
#include "lv_bidi.h"

#include <fribidi.h>

#include "lv_txt.h"

// Finds out whether text needs right-to-left handling, resolves automatic direction and alignment,
// and cuts a line into directional runs in visual order. The scan here works on UTF-8 bytes and
// code points alone, while the base direction and the runs come from FriBidi's character types and
// levels. For runs, the line is decoded into letters with their byte offsets, FriBidi orders the
// letters, and neighbours are merged and turned back into byte ranges. The work arrays are shared
// by successive calls, so each call overwrites the last one's content.
static bool is_rtl_letter(uint32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
           c == 0x202E || c == 0x2067;
}

bool _lv_bidi_has_rtl(const char* txt, uint32_t len)
{
    if (!txt)
        return false;
    auto* s = (const uint8_t*)txt;
    uint32_t i = 0;
    // Bytes below 0xD6 are stepped over singly without decoding, which also passes the
    // continuation bytes of skipped letters. U+0590, the lowest letter looked for, is D6 90 in
    // UTF-8.
    while (i < len && s[i]) {
        // every right-to-left letter starts with a byte of 0xD6 or above
        if (s[i] < 0xD6) {
            i++;
            continue;
        }
        if (is_rtl_letter(_lv_txt_encoded_next(txt, &i)))
            return true;
    }
    return false;
}

// Digits, spaces and punctuation are not strong and are passed over, so "123 אב" gives RTL. A null
// or empty text gives LTR.
lv_base_dir_t _lv_bidi_detect_base_dir(const char* txt)
{
    uint32_t i = 0;
    while (txt && txt[i]) {
        const FriBidiCharType t = fribidi_get_bidi_type(_lv_txt_encoded_next(txt, &i));
        if (t == FRIBIDI_TYPE_LTR)
            return LV_BASE_DIR_LTR;
        if (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL)
            return LV_BASE_DIR_RTL;
    }
    return LV_BASE_DIR_LTR;
}

void lv_bidi_calculate_align(lv_text_align_t* align, lv_base_dir_t* base_dir, const char* txt)
{
    // The direction is resolved first because the alignment below is derived from it; an explicit
    // direction or alignment is kept.
    if (*base_dir == LV_BASE_DIR_AUTO)
        *base_dir = _lv_bidi_detect_base_dir(txt);
    if (*align == LV_TEXT_ALIGN_AUTO)
        *align = *base_dir == LV_BASE_DIR_RTL ? LV_TEXT_ALIGN_RIGHT : LV_TEXT_ALIGN_LEFT;
}

namespace
{

// The work arrays of one line, kept between calls.
struct line_work {
    std::vector<FriBidiChar> letters;
    std::vector<uint32_t> byte_at;  // byte offset of each letter, and the end
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<FriBidiStrIndex> map;
};
// Vectors keep their capacity when cleared or resized smaller, so later lines of similar length
// need no new allocation.
line_work s_work;

// For "aא" byte_at becomes {0, 1, 3}: one entry more than letters, so the byte length of letter k
// is byte_at[k + 1] - byte_at[k].
void decode(const char* txt, uint32_t len, line_work* w)
{
    w->letters.clear();
    w->byte_at.clear();
    uint32_t i = 0;
    while (i < len && txt[i]) {
        w->byte_at.push_back(i);
        w->letters.push_back(_lv_txt_encoded_next(txt, &i));
    }
    // Capped at len so that a last letter whose bytes cross the end cannot stretch a run past the
    // line.
    w->byte_at.push_back(LV_MIN(i, len));
}

}  // namespace

void _lv_bidi_line_runs(const char* txt, uint32_t len, lv_base_dir_t base_dir,
                        std::vector<lv_bidi_run_t>* runs)
{
    runs->clear();
    line_work& w = s_work;
    decode(txt, len, &w);
    const auto n = (FriBidiStrIndex)w.letters.size();
    if (n == 0)
        return;
    w.types.resize((size_t)n);
    w.brackets.resize((size_t)n);
    w.levels.resize((size_t)n);
    w.map.resize((size_t)n);
    fribidi_get_bidi_types(w.letters.data(), n, w.types.data());
    fribidi_get_bracket_types(w.letters.data(), n, w.types.data(), w.brackets.data());
    // Anything but RTL, LV_BASE_DIR_AUTO included, is laid out as left-to-right.
    FriBidiParType par = base_dir == LV_BASE_DIR_RTL ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // FriBidi permutes the map it is given, so it must start as the identity to end up as visual
    // position to letter index.
    for (FriBidiStrIndex k = 0; k < n; k++)
        w.map[(size_t)k] = k;
    // Both calls return 0 on failure. The reordering needs the levels that the first call fills
    // in.
    if (fribidi_get_par_embedding_levels_ex(w.types.data(), w.brackets.data(), n, &par, w.levels.data()) ==
            0 ||
        fribidi_reorder_line(0, w.types.data(), n, 0, par, w.levels.data(), nullptr, w.map.data()) == 0) {
        // Without levels the whole line becomes a single run in the base direction, so its text is
        // still covered.
        runs->push_back({0, w.byte_at.back(), base_dir == LV_BASE_DIR_RTL});
        return;
    }
    // visual positions of one level whose letters follow each other in the text form a run
    for (FriBidiStrIndex v = 0; v < n;) {
        const FriBidiStrIndex first = w.map[(size_t)v];
        const FriBidiLevel level = w.levels[(size_t)first];
        const bool rtl = FRIBIDI_LEVEL_IS_RTL(level);
        const FriBidiStrIndex step = rtl ? -1 : 1;
        FriBidiStrIndex last = first;
        v++;
        // Right-to-left letters come with falling indices, hence the step of -1. For "ab אב" on an
        // LTR base the map is 0 1 2 4 3, which gives bytes [0, 3) left-to-right and [3, 7)
        // right-to-left.
        while (v < n && w.levels[(size_t)w.map[(size_t)v]] == level && w.map[(size_t)v] == last + step)
            last = w.map[(size_t)v++];
        const FriBidiStrIndex lo = LV_MIN(first, last), hi = LV_MAX(first, last);
        const uint32_t start = w.byte_at[(size_t)lo];
        runs->push_back({start, w.byte_at[(size_t)hi + 1] - start, rtl});
    }
}
