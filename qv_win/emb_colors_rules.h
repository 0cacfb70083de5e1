// The rules of the colours page, apart from its widgets: the selection a
// page opens with, what a list row shows, and how the float, low, needle,
// delete and laser keys change the page's copies of the colour sequence and
// of the laser colour table.
//
// Threads: any (pure), except where a function names a global.
#pragma once

#include <cstdint>
#include <string>

#include "design/qv_colorseg.h"
#include "machine/qv_laser_color.h"

constexpr int COLORS_SEGMENTS = 1000;  // bytes of a colour sequence
constexpr int COLORS_LIST_ROWS = 6;
constexpr int COLORS_NEEDLE_KEYS = 16;
constexpr int COLORS_PALETTE_CELLS = 36;
constexpr int COLORS_PALETTE_ROWS = 9;
constexpr int COLORS_PALETTE_COLUMNS = 4;
constexpr int COLORS_PALETTE_SIZE = 216;
constexpr int COLORS_STITCH_COUNT_MAX_SOURCE = 999;  // beyond this no stitches are counted
constexpr uint32_t COLORS_SWATCH_NONE = 0x000000;    // unassigned, laser, tape, towel
constexpr uint32_t COLORS_NEEDLE_UNUSED = 0xFFFFFF;  // needle keys beyond the needle count
constexpr int TXT_DELETE_COLOURS = 60418;
constexpr int TXT_NEEDLE_ON_SPECIAL_SEGMENT = 60545;

// No segment selected.
constexpr int COLORS_NO_SELECTION = -1;

// The segment a page opens with: the first unassigned one, or the last when
// all items are set; none without items.
int colors_first_free(const uint8_t* seq, int items);

// What a list row shows.
struct colors_row {
    std::string number;    // "%03d" of index + 1
    std::string needle;    // "%d", or "-"
    std::string mode;      // "FL", "F", "L", "-"
    std::string stitches;  // "%d"
    uint32_t swatch;       // RRGGBB
    bool laser;            // the laser mark shown
    bool clickable;
    bool highlighted;
};
struct colors_view {
    const uint8_t* seq;
    const uint16_t* needle_colour;  // palette index of each needle
    const uint32_t* stitches;       // stitches of each segment
    const _LASER_COLOR_INFO* laser;
    int items;
    int sel;
    bool replace;
};
colors_row colors_row_of(const colors_view& v, int index);
std::string colors_mode_text(const Color_Seg_Meta& m);
// "%d" of the page (from 1) of the first shown item, and of the page count.
std::string colors_page_text(int first);
std::string colors_pages_text(int items);

// The laser mark: a laser segment, or one with laser values of its own.
bool is_laser_color_enabled(const uint8_t* seq, const _LASER_COLOR_INFO* laser, int index);
// A light colour (text on it drawn dark).
bool rgbdark(uint32_t colour);

// Float (bit 7) or low (bit 6) toggled on the selected needle segment; in
// replace mode every needle segment of the same needle before the first
// unassigned segment takes the new bit. False when the selection is no
// needle segment (nothing changes).
bool colors_toggle_flag(uint8_t* seq, int sel, uint8_t bit, bool replace);

enum colors_needle_result : uint8_t {
    COLORS_NEEDLE_BLOCKED,   // a laser, tape or towel segment: nothing changes
    COLORS_NEEDLE_NOTHING,   // replace mode without a needle segment selected
    COLORS_NEEDLE_REPLACED,  // every segment of the selected needle took the new one
    COLORS_NEEDLE_ASSIGNED,  // the selected segment took it; *next is the next selection
};
// A needle key (needle 1..) on the selected segment, keeping its F and L bits.
colors_needle_result colors_assign_needle(uint8_t* seq, int sel, int needle, bool replace, int items,
                                          int* next);

// The segments from sel on cleared with their laser values.
void colors_delete_tail(uint8_t* seq, _LASER_COLOR_INFO* laser, int sel);

// A confirmed laser popup on segment sel: its laser values set; any value
// makes it a laser segment (and the values the session's default), none
// turns a laser segment back into needle 1.
void colors_laser_apply(uint8_t* seq, _LASER_COLOR_INFO* laser, int sel, const _LASER_COLOR_INFO& v,
                        _LASER_COLOR_INFO* session_default);
bool colors_laser_any(const _LASER_COLOR_INFO& v);

// Stitches of each colour segment up to the end word (at most nwords words;
// the first 1,000 segments stored): the word after a colour change is not
// counted unless it is a code itself.
void GetEmbColorStitch(const uint16_t* words, uint32_t* counts, uint32_t nwords);
