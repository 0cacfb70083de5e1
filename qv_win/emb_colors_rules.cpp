/*
 * Computes what the colour list shows and how its keys change a colour sequence. The sequence has
 * one byte per segment, 0 for unassigned, and the laser table runs parallel to it, so both use the
 * same index. ParseColorSegByte splits a byte into segment type, needle and flags; the row
 * functions only read these, while the key functions edit the caller's arrays in place after
 * testing the selection against COLORS_SEGMENTS. GetEmbColorStitch stands apart and counts
 * stitches from the design's words.
 */
#include "qv_win/emb_colors_rules.h"

#include <cstring>

#include "design/qv_stitch.h"
#include "machine/qv_palette.h"
#include "uilt/tstr.h"

namespace
{

constexpr int k_light_limit = 148;

bool assigned(const uint8_t* seq, int i)
{
    return i >= 0 && i < COLORS_SEGMENTS && seq[i] != 0;
}

uint8_t with_needle(uint8_t byte, int needle)
{
    // The low and float bits survive, the needle bits are replaced, and anything else in the byte
    // is dropped.
    return (uint8_t)((byte & (COLOR_BYTE_LOW | COLOR_BYTE_FLOAT)) | (needle & COLOR_BYTE_NEEDLE));
}

bool special(const Color_Seg_Meta& m)
{
    return m.type == SEG_LASER || m.type == SEG_TAPE || m.type == SEG_TOWEL;
}

}  // namespace

int colors_first_free(const uint8_t* seq, int items)
{
    if (items <= 0)
        return COLORS_NO_SELECTION;
    const int n = items < COLORS_SEGMENTS ? items : COLORS_SEGMENTS;
    const int used = color_seq_used_length(seq, COLORS_SEGMENTS);
    // With 12 items, a used length of 5 selects index 5, the sixth segment; a used length of 12
    // selects index 11.
    return used < n ? used : n - 1;
}

std::string colors_mode_text(const Color_Seg_Meta& m)
{
    if (m.mode_f && m.mode_l)
        return "FL";
    if (m.mode_f)
        return "F";
    return m.mode_l ? "L" : "-";
}

colors_row colors_row_of(const colors_view& v, int index)
{
    colors_row r;
    r.number = tprintf("%03d", index + 1);
    r.laser = is_laser_color_enabled(v.seq, v.laser, index);
    r.needle = r.mode = "-";
    r.swatch = COLORS_SWATCH_NONE;
    r.stitches = tprintf("%u", index < COLORS_SEGMENTS ? v.stitches[index] : 0u);
    const Color_Seg_Meta m = ParseColorSegByte(index < COLORS_SEGMENTS ? v.seq[index] : 0);
    // A row past the item count is handled as unassigned even when its byte is set.
    if (m.type != SEG_NONE && index < v.items) {
        r.clickable = true;
        if (m.type == SEG_NORMAL) {
            r.needle = tprintf("%d", m.needle_id);
            r.mode = colors_mode_text(m);
            // Needles count from 1 and the table from 0, so needle 0 must not reach the lookup and
            // keeps the empty swatch.
            if (m.needle_id)
                r.swatch = Get216Color((uint8_t)v.needle_colour[m.needle_id - 1]) & 0xFFFFFF;
        }
    } else {
        // An unassigned row can be clicked only if it is the first or follows an assigned one,
        // which lets the sequence grow without gaps.
        r.clickable = index == 0 || assigned(v.seq, index - 1);
    }
    // A selection out of range is parsed as byte 0, so it matches no row in replace mode.
    const Color_Seg_Meta s = ParseColorSegByte(v.sel >= 0 && v.sel < COLORS_SEGMENTS ? v.seq[v.sel] : 0);
    // With a needle segment selected in replace mode, this marks the rows that
    // colors_assign_needle would change.
    r.highlighted = index == v.sel || (v.replace && s.type == SEG_NORMAL && s.needle_id != 0 &&
                                       m.type == SEG_NORMAL && m.needle_id == s.needle_id);
    return r;
}

std::string colors_page_text(int first)
{
    // Item 12 at the top gives 12 / 6 + 1, page 3.
    return tprintf("%d", first / COLORS_LIST_ROWS + 1);
}

std::string colors_pages_text(int items)
{
    if (items <= 0)
        return "1";
    // Rounded up to whole pages: 13 items become 18, and 17 / 6 + 1 gives 3 pages.
    const int padded = (items + COLORS_LIST_ROWS - 1) / COLORS_LIST_ROWS * COLORS_LIST_ROWS;
    return tprintf("%d", (padded - 1) / COLORS_LIST_ROWS + 1);
}

bool is_laser_color_enabled(const uint8_t* seq, const _LASER_COLOR_INFO* laser, int index)
{
    if (index < 0 || index >= COLORS_SEGMENTS)
        return false;
    const Color_Seg_Meta m = ParseColorSegByte(seq[index]);
    // Laser values left on an unassigned segment do not show a mark.
    if (m.type == SEG_NONE)
        return false;
    return m.type == SEG_LASER || colors_laser_any(laser[index]);
}

bool rgbdark(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    // Pure green gives 149 and counts as light, pure red gives 76 and does not.
    return (int)(0.299 * r + 0.587 * g + 0.114 * b) > k_light_limit;
}

bool colors_toggle_flag(uint8_t* seq, int sel, uint8_t bit, bool replace)
{
    if (sel < 0 || sel >= COLORS_SEGMENTS)
        return false;
    const Color_Seg_Meta m = ParseColorSegByte(seq[sel]);
    if (m.type != SEG_NORMAL)
        return false;
    seq[sel] ^= bit;
    if (!replace)
        return true;
    for (int i = 0; i < COLORS_SEGMENTS && seq[i] != 0; i++) {
        const Color_Seg_Meta o = ParseColorSegByte(seq[i]);
        // The others copy the selected segment's new bit instead of flipping their own, so
        // segments that differed before end up alike.
        if (i != sel && o.type == SEG_NORMAL && o.needle_id == m.needle_id)
            seq[i] = (uint8_t)((seq[i] & ~bit) | (seq[sel] & bit));
    }
    return true;
}

colors_needle_result colors_assign_needle(uint8_t* seq, int sel, int needle, bool replace, int items,
                                          int* next)
{
    if (sel < 0 || sel >= COLORS_SEGMENTS || items <= 0)
        return COLORS_NEEDLE_NOTHING;
    const Color_Seg_Meta m = ParseColorSegByte(seq[sel]);
    if (special(m))
        return COLORS_NEEDLE_BLOCKED;
    if (replace) {
        if (m.type != SEG_NORMAL || m.needle_id == 0)
            return COLORS_NEEDLE_NOTHING;
        // The comparison uses m, parsed before the loop, so overwriting the selected byte on the
        // way does not change which segments match.
        for (int i = 0; i < COLORS_SEGMENTS; i++) {
            const Color_Seg_Meta o = ParseColorSegByte(seq[i]);
            if (o.type == SEG_NORMAL && o.needle_id == m.needle_id)
                seq[i] = with_needle(seq[i], needle);
        }
        return COLORS_NEEDLE_REPLACED;
    }
    seq[sel] = with_needle(seq[sel], needle);
    // Wraps after the last item: with 12 items, 11 is followed by 0. The other results leave *next
    // untouched.
    if (next)
        *next = (sel + 1) % items;
    return COLORS_NEEDLE_ASSIGNED;
}

void colors_delete_tail(uint8_t* seq, _LASER_COLOR_INFO* laser, int sel)
{
    if (sel < 0 || sel >= COLORS_SEGMENTS)
        return;
    memset(seq + sel, 0, (size_t)(COLORS_SEGMENTS - sel));
    memset(laser + sel, 0, sizeof(*laser) * (size_t)(COLORS_SEGMENTS - sel));
}

bool colors_laser_any(const _LASER_COLOR_INFO& v)
{
    return v.lasermaxlight || v.laserminlight || v.lasermaxspeed || v.laserminspeed;
}

void colors_laser_apply(uint8_t* seq, _LASER_COLOR_INFO* laser, int sel, const _LASER_COLOR_INFO& v,
                        _LASER_COLOR_INFO* session_default)
{
    if (sel < 0 || sel >= COLORS_SEGMENTS)
        return;
    // Stored even when all values are zero, which clears the segment's earlier ones.
    laser[sel] = v;
    if (colors_laser_any(v)) {
        *session_default = v;
        // The whole byte is replaced, so the needle and its float and low flags are lost; turning
        // the laser off later cannot bring them back.
        seq[sel] = COLOR_BYTE_LASER;
    } else if (ParseColorSegByte(seq[sel]).type == SEG_LASER) {
        seq[sel] = 0x01;
    }
}

void GetEmbColorStitch(const uint16_t* words, uint32_t* counts, uint32_t nwords)
{
    uint32_t seg = 0, n = 0;
    bool after_change = false;
    for (uint32_t i = 0; i < nwords && words[i] != ST_END; i++) {
        const uint16_t w = words[i];
        if (w == ST_COLOR) {
            // Segments past the table are still walked through but not stored.
            if (seg < (uint32_t)COLORS_SEGMENTS)
                counts[seg] = n;
            seg++;
            n = 0;
            after_change = true;
            continue;
        }
        const bool code = st_is_code(w);
        // For two stitches, a colour change, three stitches and the end word, the counts are 2 and
        // 2, since the first word after the change is skipped.
        if (after_change) {
            after_change = false;
            if (!code)
                continue;
        }
        if (!code)
            n++;
    }
    if (seg < (uint32_t)COLORS_SEGMENTS)
        counts[seg] = n;
}
