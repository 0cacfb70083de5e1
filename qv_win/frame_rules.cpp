/*
 * Turns hoop records into what the frame page shows and edits the table when an added hoop is
 * deleted. A record with a zero side counts as an empty slot, and the shape picture, the count of
 * added hoops and the closing of a gap rest on that one test. Deletion takes two steps in a fixed
 * order: the records are shifted first and yield a list of moves, then the pictures and
 * configuration entries replay that list.
 */
#include "qv_win/frame_rules.h"

#include <cstdio>

#include "platform/qv_root.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

constexpr double k_mm_per_inch = 25.4;
// The limit meets the half-side rule without a jump: a shorter side of 159 gives 79, and 160 gives
// the maximum of 80, which is also its half.
constexpr int k_rounded_long_side = 159;

}  // namespace

uint8_t frame_builtin_kind(int button)
{
    return button == FRAME_LIST_BUTTONS - 1 ? (uint8_t)PARAM_FRAME_OTHER : (uint8_t)button;
}

int frame_builtin_button(uint8_t kind)
{
    if (kind == PARAM_FRAME_OTHER)
        return FRAME_LIST_BUTTONS - 1;
    return kind < FRAME_ADDED_FIRST ? kind : -1;
}

bool frame_is_added(uint8_t kind)
{
    return kind >= FRAME_ADDED_FIRST && kind <= FRAME_ADDED_LAST;
}

bool frame_slot_empty(const _EMB_FRAME& f)
{
    // One zero side is enough, so a teaching result with its limits out of order on one axis also
    // reads as empty.
    return f.x_size == 0 || f.y_size == 0;
}

uint8_t frame_shape_picture(const _EMB_FRAME& f)
{
    if (frame_slot_empty(f))
        return FRAME_PNG_EMPTY;
    const bool equal = f.x_size == f.y_size;
    if (f.rangle == 0)
        return equal ? FRAME_PNG_SQUARE : FRAME_PNG_RECTANGLE;
    // Tested before the equal sides, since a circle has them too. The halves are whole numbers, so
    // 101 x 100 with radius 50 still shows as a circle.
    if (f.rangle == f.x_size / 2 && f.rangle == f.y_size / 2)
        return FRAME_PNG_CIRCLE;
    return equal ? FRAME_PNG_ROUNDED_SQUARE : FRAME_PNG_ROUNDED_RECTANGLE;
}

int frame_added_defined(const _EMB_FRAME* frames)
{
    int n = 0;
    // The bound comes first: slot 11 is kind 22, and one further would read the record of another
    // kind.
    while (n < FRAME_LIST_BUTTONS && !frame_slot_empty(frames[FRAME_ADDED_FIRST + n]))
        n++;
    return n;
}

uint16_t frame_taught_rangle(uint8_t mode, int x_size, int y_size)
{
    const int shorter = x_size < y_size ? x_size : y_size;
    switch (mode) {
    case FRAME_ROUNDED:
        return (uint16_t)(shorter > k_rounded_long_side ? FRAME_ROUNDED_RANGLE_MAX : shorter / 2);
    case FRAME_CIRCLE: return (uint16_t)(shorter / 2);
    default: return 0;
    }
}

frame_taught frame_teach_result(const int g[4])
{
    frame_taught t;
    // The right limit must be the smaller x and the top limit the smaller y; otherwise that size
    // is 0. Limits -100, 50, 100, -50 give 200 x 100 centred on 0, 0.
    t.x_size = g[0] < g[2] ? g[2] - g[0] : 0;
    t.y_size = g[3] < g[1] ? g[1] - g[3] : 0;
    t.x_center = (g[0] + g[2]) / 2;
    t.y_center = (g[1] + g[3]) / 2;
    return t;
}

int32_t frame_mm_to_ui_001in(int32_t mm)
{
    // One millimetre is 500/127 hundredths of an inch. 10 mm gives (5000 + 63) / 127 = 39, and 39
    // converts back as (4953 + 250) / 500 = 10. The product is formed in 64 bits so that it cannot
    // overflow.
    const int64_t v = static_cast<int64_t>(mm) * 500;
    return static_cast<int32_t>(mm >= 0 ? (v + 63) / 127 : (v - 63) / 127);
}

int32_t frame_ui_001in_to_mm(int32_t v)
{
    const int64_t x = static_cast<int64_t>(v) * 127;
    return static_cast<int32_t>(v >= 0 ? (x + 250) / 500 : (x - 250) / 500);
}

std::string format_len_mm(int len_mm, uint16_t unit_mode, bool with_unit)
{
    if (unit_mode == 1)
        return tprintf(with_unit ? "%.2f in" : "%.2f", len_mm / k_mm_per_inch);
    return tprintf(with_unit ? "%d mm" : "%d", len_mm);
}

std::string format_frame_size_text(int x_mm, int y_mm, uint16_t unit_mode)
{
    if (unit_mode == 1)
        return tprintf("%.2fx%.2f", x_mm / k_mm_per_inch, y_mm / k_mm_per_inch);
    return tprintf("%dx%d", x_mm, y_mm);
}

std::string frame_unit_text(uint16_t unit_mode)
{
    return unit_mode == 1 ? "in" : "mm";
}

void frame_clear_slot(_EMB_FRAME* f)
{
    f->x_center = f->y_center = 0;
    f->x_size = f->y_size = 0;
    f->rangle = 0;
    f->maxspeed = FRAME_CLEARED_MAXSPEED;
    f->frametype = FRAME_CLEARED_FRAMETYPE;
}

bool frame_delete_records(_EMB_FRAME* frames, uint8_t kind, std::vector<frame_move>* moves)
{
    if (!frame_is_added(kind))
        return false;
    frame_clear_slot(&frames[kind]);
    // The test for the last kind must stay first, because kind + 1 would then lie outside the
    // added hoops. Returning here adds no moves.
    if (kind == FRAME_ADDED_LAST || frame_slot_empty(frames[kind + 1]))
        return true;
    // every hoop after the gap moves down one slot; empty slots keep the
    // cleared values (a hoop taught into one later gets them)
    for (uint8_t i = FRAME_ADDED_FIRST; i <= FRAME_ADDED_LAST; i++) {
        if (!frame_slot_empty(frames[i]))
            continue;
        if (i == FRAME_ADDED_LAST || frame_slot_empty(frames[i + 1])) {
            frame_clear_slot(&frames[i]);
            continue;
        }
        // The gap travels upwards: with 11, 12 and 13 defined, deleting 11 moves 12 to 11, then 13
        // to 12, and leaves 13 cleared.
        _EMB_FRAME& to = frames[i];
        const _EMB_FRAME& from = frames[i + 1];
        if (moves)
            moves->push_back({(uint8_t)(i + 1), i});
        to.x_center = from.x_center, to.y_center = from.y_center;
        to.x_size = from.x_size, to.y_size = from.y_size;
        to.rangle = from.rangle, to.maxspeed = from.maxspeed, to.frametype = from.frametype;
        frame_clear_slot(&frames[i + 1]);
    }
    return true;
}

std::string frame_added_entry(int slot)
{
    return tprintf("新增绣框%03d", slot);
}

std::string frame_builtin_entry(int button)
{
    return tprintf("绣框%03d", button);
}

std::string frame_added_picture(int slot)
{
    return tprintf("%sUP_%03d.bmp", FRAME_ADD_IMG_DIR, slot);
}

namespace
{

// The picture of a moved hoop follows it: the file under its new slot's
// name when it is one of ours, the entry in any case.
void move_picture(user_xml* cfg, int from, int to)
{
    const std::string up = cfg->get_val(frame_added_entry(from), "up");
    cfg->set_val(frame_added_entry(from), "up", "");
    if (up.empty()) {
        cfg->set_val(frame_added_entry(to), "up", "");
        return;
    }
    std::string now = up;
    // Only a file carrying the old slot's own name is renamed. Any other path stays where it is
    // and just its entry moves.
    if (up == frame_added_picture(from)) {
        now = frame_added_picture(to);
        if (rename(qv_path(up).c_str(), qv_path(now).c_str()) != 0) {
            log::d("frame page: the picture %s cannot be moved to %s", up.c_str(), now.c_str());
            now = "";
        }
    }
    cfg->set_val(frame_added_entry(to), "up", now);
}

}  // namespace

bool frame_delete_pictures(uint8_t kind, const std::vector<frame_move>& moves)
{
    if (!frame_is_added(kind))
        return false;
    const int slot = kind - FRAME_ADDED_FIRST;
    // With -f a picture that does not exist is no error. The file goes before the moves because
    // the first of them may rename another picture to this name.
    shell::run({"/bin/rm", qv_path(frame_added_picture(slot)), "-f"});
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg)
        return false;
    cfg->set_val(frame_added_entry(slot), "up", "");
    // The order of the list matters: each move frees the name that the next one takes.
    for (const frame_move& m : moves)
        move_picture(cfg, m.from - FRAME_ADDED_FIRST, m.to - FRAME_ADDED_FIRST);
    const bool ok = cfg->save();
    user_xml::Release();
    return ok;
}
