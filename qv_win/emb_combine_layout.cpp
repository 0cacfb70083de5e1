/*
 * Keeps the placement of several designs in one work area and changes it by keys. Each property is
 * an array indexed by slot, parallel to combine_base in m_combine_info; emb_multi_sel holds one
 * bit per slot or the all value, and emb_No the first selected slot. Arrow keys change only the
 * gaps, a design's offset from the area's centre, and the draw positions follow when
 * sync_draw_pos_x and sync_draw_pos_y are called. line_up works the other way round, setting draw
 * positions and deriving the gaps. The screen coordinates come from the draw positions, so they
 * need that sync first.
 */
#include "qv_win/emb_combine_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int k_area_w = 596, k_area_h = 396;  // pixels of the work area
constexpr int k_image_w = 597, k_image_h = 397;

// The key's direction in x and y (y grows upwards).
void direction_of(ENUM_COMB_FACT_KEY key, int* dx, int* dy)
{
    *dx = key == COMB_FACT_KEY_RIGHT ? 1 : key == COMB_FACT_KEY_LEFT ? -1 : 0;
    *dy = key == COMB_FACT_KEY_UP ? 1 : key == COMB_FACT_KEY_BOTTOM ? -1 : 0;
}

}  // namespace

void emb_combine_layout::main_init_combine_emb_param()
{
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++) {
        combine_emb_rate_x[i] = combine_emb_rate_y[i] = 100;
        old_combine_emb_rate_x[i] = old_combine_emb_rate_y[i] = 100;
        combine_emb_gap_x[i] = combine_emb_gap_y[i] = 0;
        combine_emb_angle[i] = old_combine_emb_angle[i] = 0;
        combine_emb_mir[i] = old_combine_emb_mir[i] = 0;
    }
    // Millimetres, whereas gaps and extents count tenths; hence the factors 10 and 5 further down.
    xarea = 1000;
    yarea = 672;
    emb_multi_sel = COMBINE_SELECT_ALL;
    emb_No = 0;
    combine_dir_factkey = COMB_FACT_KEY_NULL;
    combine_emb_move_frame_mode = 5;
}

void emb_combine_layout::pick_first_selected()
{
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++)
        if (emb_multi_sel & (1u << i)) {
            emb_No = (uint8_t)i;
            return;
        }
    // With no slot bit set, slot 0 stands in so that emb_No remains a valid index.
    emb_No = 0;
}

void emb_combine_layout::cycle_selection()
{
    switch (emb_multi_sel) {
    case COMBINE_SELECT_ALL: emb_multi_sel = 1; break;
    case 1: emb_multi_sel = 2; break;
    // Slots 2 and 3 are entered only when they hold a design: with three designs the mask goes
    // all, 1, 2, 4 and back to all.
    case 2: emb_multi_sel = designs() > 2 ? 4 : COMBINE_SELECT_ALL; break;
    case 4: emb_multi_sel = designs() > 3 ? 8 : COMBINE_SELECT_ALL; break;
    default: emb_multi_sel = COMBINE_SELECT_ALL; break;
    }
    pick_first_selected();
}

void emb_combine_layout::rotate_left()
{
    each_selected([&](int i) {
        // Below 90 a left turn passes zero, which flips the mirror and goes on at 270, so the key
        // runs through eight orientations. Otherwise the fine part is dropped as well: 200 becomes
        // (2 - 1) * 90 = 90.
        if (combine_emb_angle[i] < 90) {
            combine_emb_mir[i] = !combine_emb_mir[i];
            combine_emb_angle[i] = 270;
        } else {
            combine_emb_angle[i] = (uint16_t)((combine_emb_angle[i] / 90 - 1) * 90);
        }
    });
}

void emb_combine_layout::rotate_right()
{
    each_selected([&](int i) {
        // The fine part is dropped here too: 100 becomes 180. From 300 the result is 360, which
        // wraps to 0 and flips the mirror.
        combine_emb_angle[i] = (uint16_t)((combine_emb_angle[i] / 90 + 1) * 90);
        if (combine_emb_angle[i] > 359) {
            combine_emb_mir[i] = !combine_emb_mir[i];
            combine_emb_angle[i] = 0;
        }
    });
}

void emb_combine_layout::set_angle(uint16_t angle)
{
    each_selected([&](int i) { combine_emb_angle[i] = angle; });
}

void emb_combine_layout::set_rate_x(uint16_t rate)
{
    each_selected([&](int i) { combine_emb_rate_x[i] = rate; });
}

void emb_combine_layout::set_rate_y(uint16_t rate)
{
    each_selected([&](int i) { combine_emb_rate_y[i] = rate; });
}

void emb_combine_layout::set_gap_x(int gap)
{
    each_selected([&](int i) { combine_emb_gap_x[i] = gap; });
}

void emb_combine_layout::set_gap_y(int gap)
{
    each_selected([&](int i) { combine_emb_gap_y[i] = gap; });
}

int emb_combine_layout::width(int i) const
{
    const _FLOWER_INFO& f = m_combine_info.combine_base[i].flw_info;
    return f.xn + f.xp;
}

int emb_combine_layout::height(int i) const
{
    const _FLOWER_INFO& f = m_combine_info.combine_base[i].flw_info;
    return f.yn + f.yp;
}

// How far design i may still move towards the key's edge (0.1 mm).
int emb_combine_layout::room(int i, ENUM_COMB_FACT_KEY key) const
{
    // Half the area in 0.1 mm, as gaps are measured from the centre: 1000 mm puts the side edges
    // at -5000 and 5000. A negative result means the design already reaches past the edge.
    const int hx = (int)xarea * 5, hy = (int)yarea * 5;
    switch (key) {
    case COMB_FACT_KEY_RIGHT: return hx - (combine_emb_gap_x[i] + width(i) / 2);
    case COMB_FACT_KEY_LEFT: return hx + (combine_emb_gap_x[i] - width(i) / 2);
    case COMB_FACT_KEY_UP: return hy - (combine_emb_gap_y[i] + height(i) / 2);
    case COMB_FACT_KEY_BOTTOM: return hy + (combine_emb_gap_y[i] - height(i) / 2);
    default: return 0;
    }
}

// A design pushed past its edge is put back onto it.
void emb_combine_layout::clamp(int i, ENUM_COMB_FACT_KEY key)
{
    const int r = room(i, key);
    if (r >= 0)
        return;
    int dx, dy;
    direction_of(key, &dx, &dy);
    // r is negative here, so this moves against the key. At gap 4800 and width 600, the room to
    // the right is 5000 - 5100 = -100 and the gap becomes 4700, with the design's side on the
    // edge.
    combine_emb_gap_x[i] += dx * r;
    combine_emb_gap_y[i] += dy * r;
}

void emb_combine_layout::move_selected(ENUM_COMB_FACT_KEY key, int step)
{
    int dx, dy;
    direction_of(key, &dx, &dy);
    if (emb_multi_sel != COMBINE_SELECT_ALL) {
        const int i = emb_No;
        if (i >= designs())
            return;
        combine_emb_gap_x[i] += dx * step;
        combine_emb_gap_y[i] += dy * step;
        clamp(i, key);
        return;
    }
    // The whole group takes the smallest room as its step, so the designs keep their distances:
    // rooms of 30 and 4 cut a step of 10 to 4. A design past the edge counts as no room and holds
    // the group still.
    for (int i = 0; i < designs(); i++)
        step = std::min(step, std::max(0, room(i, key)));
    for (int i = 0; i < designs(); i++) {
        combine_emb_gap_x[i] += dx * step;
        combine_emb_gap_y[i] += dy * step;
    }
}

void emb_combine_layout::arrow_pressed(ENUM_COMB_FACT_KEY key, uint32_t now)
{
    // While one arrow is being followed, further presses are ignored until arrow_hold sees the
    // release.
    if (combine_dir_factkey != COMB_FACT_KEY_NULL || key == COMB_FACT_KEY_NULL)
        return;
    // The press itself moves by 0.1 mm at once; the repeats come from arrow_hold.
    move_selected(key, 1);
    dir_key_note_time = now;
    dir_key_max_time = COMBINE_KEY_FIRST_MS;
    combine_dir_factkey = key;
}

bool emb_combine_layout::arrow_hold(bool held, uint32_t now)
{
    if (combine_dir_factkey == COMB_FACT_KEY_NULL)
        return false;
    if (!held) {
        combine_dir_factkey = COMB_FACT_KEY_NULL;
        return false;
    }
    // The unsigned difference stays right when the millisecond counter wraps.
    if (now - dir_key_note_time < dir_key_max_time)
        return false;
    // The step grows as the wait shrinks: a wait of 300 ms moves by 3, the next of 200 ms by 5.
    move_selected(combine_dir_factkey, (int)(1000 / dir_key_max_time));
    // Waits under 151 go straight to the fastest one, so the subtraction never yields less than 51
    // and cannot reach zero, by which the step is divided.
    dir_key_max_time = dir_key_max_time < 151 ? COMBINE_KEY_FASTEST_MS : dir_key_max_time - 100;
    dir_key_note_time = now;
    return true;
}

bool emb_combine_layout::line_up(bool row)
{
    emb_multi_sel = COMBINE_SELECT_ALL;
    pick_first_selected();
    const int A = (int)xarea * 10, B = (int)yarea * 10;
    int sum_w = 0, sum_h = 0;
    for (int i = 0; i < designs(); i++) {
        sum_w += width(i);
        sum_h += height(i);
    }
    // Designs that do not fit leave every position as it was, but the selection has already
    // changed to all.
    if (row ? sum_w > A : sum_h > B)
        return false;
    _COMBINE_FILE_BASE* b = m_combine_info.combine_base;
    for (int i = 0; i < designs(); i++) {
        const _FLOWER_INFO& f = b[i].flw_info;
        // Slot 0 has no predecessor; p then refers to slot 0 itself and is not used.
        const _FLOWER_INFO& p = b[i ? i - 1 : 0].flw_info;
        if (row) {
            b[i].draw_pos.y = combine_start_y(f);
            // The row is centred and the designs touch. In an area of 10000, designs with 1000 and
            // 500 on either side of their origin sum to 3000: the first origin is 3500 - 5000 +
            // 1000 = -500, the second -500 + 1000 + 500 = 1000, which covers -1500 to 1500.
            b[i].draw_pos.x =
                i == 0 ? ((A - sum_w) >> 1) - (A >> 1) + f.xn : b[i - 1].draw_pos.x + p.xp + f.xn;
        } else {
            b[i].draw_pos.x = combine_start_x(f);
            // y grows upwards, so the column starts at its top edge and each further design is
            // placed below the one before.
            b[i].draw_pos.y =
                i == 0 ? (B >> 1) - ((B - sum_h) >> 1) - f.yp : b[i - 1].draw_pos.y - p.yn - f.yp;
        }
        // Derived from the new draw positions, so that gap_x_shown and gap_y_shown hold and the
        // next sync reports no move.
        combine_emb_gap_x[i] = b[i].draw_pos.x - combine_start_x(f);
        combine_emb_gap_y[i] = b[i].draw_pos.y - combine_start_y(f);
    }
    return true;
}

void emb_combine_layout::remove_slot(int slot)
{
    // Going upwards reads each slot before it is overwritten. A per-slot array left out here would
    // give the designs behind the gap their neighbour's value.
    for (int i = slot; i + 1 < COMBINE_MAX_DESIGNS; i++) {
        combine_emb_gap_x[i] = combine_emb_gap_x[i + 1];
        combine_emb_gap_y[i] = combine_emb_gap_y[i + 1];
        combine_emb_rate_x[i] = combine_emb_rate_x[i + 1];
        combine_emb_rate_y[i] = combine_emb_rate_y[i + 1];
        old_combine_emb_rate_x[i] = old_combine_emb_rate_x[i + 1];
        old_combine_emb_rate_y[i] = old_combine_emb_rate_y[i + 1];
        combine_emb_angle[i] = combine_emb_angle[i + 1];
        old_combine_emb_angle[i] = old_combine_emb_angle[i + 1];
        combine_emb_mir[i] = combine_emb_mir[i + 1];
        old_combine_emb_mir[i] = old_combine_emb_mir[i + 1];
        combine_emb_image_x[i] = combine_emb_image_x[i + 1];
        combine_emb_image_y[i] = combine_emb_image_y[i + 1];
    }
}

bool emb_combine_layout::remove_selected()
{
    if (emb_multi_sel == COMBINE_SELECT_ALL)
        return false;
    const int slot = emb_No;
    // The design list and the parallel arrays must lose the same slot, or the later designs would
    // no longer match their settings.
    combine_remove_design((uint8_t)slot);
    remove_slot(slot);
    emb_multi_sel = 1;
    emb_No = 0;
    // False also when the last design was removed, not only when nothing was.
    return designs() > 0;
}

bool emb_combine_layout::gap_x_shown(int i) const
{
    const _COMBINE_FILE_BASE& b = m_combine_info.combine_base[i];
    return combine_emb_gap_x[i] == b.draw_pos.x - combine_start_x(b.flw_info);
}

bool emb_combine_layout::gap_y_shown(int i) const
{
    const _COMBINE_FILE_BASE& b = m_combine_info.combine_base[i];
    return combine_emb_gap_y[i] == b.draw_pos.y - combine_start_y(b.flw_info);
}

bool emb_combine_layout::sync_draw_pos_x(int i)
{
    // Compared before the write, since afterwards gap and draw position agree in any case.
    const bool moved = !gap_x_shown(i);
    _COMBINE_FILE_BASE& b = m_combine_info.combine_base[i];
    b.draw_pos.x = combine_emb_gap_x[i] + combine_start_x(b.flw_info);
    return moved;
}

bool emb_combine_layout::sync_draw_pos_y(int i)
{
    const bool moved = !gap_y_shown(i);
    _COMBINE_FILE_BASE& b = m_combine_info.combine_base[i];
    b.draw_pos.y = combine_emb_gap_y[i] + combine_start_y(b.flw_info);
    return moved;
}

void emb_combine_layout::get_combine_image_screen_coor(const _COMBINE_FILE_BASE* b, int* x, int* y) const
{
    const double A = xarea * 10.0, B = yarea * 10.0;
    // The smaller scale makes the whole area fit: 1000 by 672 mm gives 0.0596 across and about
    // 0.0589 down, so 0.0589 is used and sx is 589.
    const double rate = std::min(k_area_w / A, k_area_h / B);
    const int sx = (int)(A * rate), sy = (int)(B * rate);
    // The margins centre the scaled area in the image; for sx 589 the left one is (597 - 589 - 1)
    // >> 1 = 3. Below, y is subtracted because pixel rows grow downwards, and xn and yp lead from
    // the design's origin to its top left corner.
    const int mx = (k_image_w - sx - 1) >> 1, my = (k_image_h - sy - 1) >> 1;
    *x = mx + sx / 2 + (int)(b->draw_pos.x * rate) - (int)(b->flw_info.xn * rate + 0.5) + 1;
    *y = my + sy / 2 - (int)(b->draw_pos.y * rate) - (int)(b->flw_info.yp * rate + 0.5) + 1;
}

std::string emb_combine_layout::rate_text(uint16_t rate)
{
    char s[16];
    snprintf(s, sizeof(s), "%u%c", (unsigned)rate, '%');
    return s;
}

std::string emb_combine_layout::distance_text(int gap)
{
    char s[32];
    snprintf(s, sizeof(s), "%.1fmm", gap / 10.0);
    return s;
}

std::string emb_combine_layout::angle_text(uint16_t angle, bool mirror)
{
    char s[16];
    // The two trailing characters are the UTF-8 bytes of the degree sign.
    snprintf(s, sizeof(s), mirror ? "M%u%c%c" : "%u%c%c", (unsigned)angle, 0xC2, 0xB0);
    return s;
}

const combine_orient* emb_combine_layout::orient()
{
    // Refreshed from the arrays on each call, for unused slots too. The caller gets the member
    // array itself, so a later call changes what an earlier pointer shows.
    for (int i = 0; i < COMBINE_MAX_DESIGNS; i++) {
        m_orient[i].angle = combine_emb_angle[i];
        m_orient[i].mirror = combine_emb_mir[i] != 0;
        m_orient[i].xrate = combine_emb_rate_x[i];
        m_orient[i].yrate = combine_emb_rate_y[i];
    }
    return m_orient;
}
