// The rules of the frame page, apart from its widgets: which hoop kind each
// list button stands for, the shape picture of a hoop, the corner radius of
// a taught hoop, the result of teaching, the length texts, and the deletion
// of an added hoop with its picture and its configuration entry.
//
// Threads: main-loop thread (the deletion writes files); the rest is pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/qv_devparam.h"

constexpr int FRAME_LIST_BUTTONS = 12;
constexpr uint8_t FRAME_ADDED_FIRST = 11;  // added hoops: kinds 11..22
constexpr uint8_t FRAME_ADDED_LAST = 22;
constexpr uint16_t FRAME_CLEARED_MAXSPEED = 1000;
constexpr uint16_t FRAME_CLEARED_FRAMETYPE = 1;
constexpr uint16_t FRAME_ROUNDED_RANGLE_MAX = 80;  // mm, for a shorter side above 159
constexpr uint8_t MAIN_SHAFT_STOP_ANGLE = 100;
// The folder and names of the added hoops' pictures.
constexpr const char* FRAME_ADD_IMG_DIR = "/opt/qv_add_frame_img/";

// Texts of the page.
constexpr int TXT_SHAFT_NOT_AT_STOP = 60007;
constexpr int TXT_NO_UDISK = 60304;
constexpr int TXT_CHOOSE_HOOP = 60441;
constexpr int TXT_DELETE_HOOP = 60525;
constexpr int TXT_TEACH_SHAPE = 60538;

// The shape of a taught hoop (the shape keys).
enum ENUM_GATHER_FARME_MODE : uint8_t {
    FRAME_SQUARE = 0,
    FRAME_ROUNDED = 1,
    FRAME_CIRCLE = 2,
};

// Shape pictures of the list buttons.
enum : uint8_t {
    FRAME_PNG_EMPTY = 0,
    FRAME_PNG_SQUARE = 1,
    FRAME_PNG_ROUNDED_SQUARE = 2,
    FRAME_PNG_RECTANGLE = 3,
    FRAME_PNG_ROUNDED_RECTANGLE = 4,
    FRAME_PNG_CIRCLE = 5,
};

// Built-in button i (0..11) stands for kinds 0..10 and 23 (Other).
uint8_t frame_builtin_kind(int button);
// The built-in button of a kind, -1 when the kind is not in that list.
int frame_builtin_button(uint8_t kind);
bool frame_is_added(uint8_t kind);

bool frame_slot_empty(const _EMB_FRAME& f);
uint8_t frame_shape_picture(const _EMB_FRAME& f);
// Defined added slots from the first on, up to the first empty one.
int frame_added_defined(const _EMB_FRAME* frames);

// The corner radius of a taught hoop: square 0; rounded half the shorter
// side, at most 80 beyond 159 mm; a circle half the shorter side.
uint16_t frame_taught_rangle(uint8_t mode, int x_size, int y_size);

// The four taught limits (mm): right x, bottom y, left x, top y.
struct frame_taught {
    int32_t x_size, y_size, x_center, y_center;
};
frame_taught frame_teach_result(const int gather[4]);

// Millimetres to hundredths of an inch, rounded to nearest; and back,
// halves away from zero.
int32_t frame_mm_to_ui_001in(int32_t mm);
int32_t frame_ui_001in_to_mm(int32_t v);

// Lengths in mm, shown in inches in unit mode 1.
std::string format_len_mm(int len_mm, uint16_t unit_mode, bool with_unit);
std::string format_frame_size_text(int x_mm, int y_mm, uint16_t unit_mode);
std::string frame_unit_text(uint16_t unit_mode);

// A slot as deletion leaves it.
void frame_clear_slot(_EMB_FRAME* f);

// One record moved down one slot by a deletion.
struct frame_move {
    uint8_t from, to;
};
// Clears added hoop kind (11..22) and closes the gap: every later hoop
// moves down one slot. The moves made, in order; false for a kind that is
// not an added hoop (nothing changes).
bool frame_delete_records(_EMB_FRAME* frames, uint8_t kind, std::vector<frame_move>* moves);

// The configuration entry of added slot i (0..11), "新增绣框%03d", and of
// built-in button i, "绣框%03d".
std::string frame_added_entry(int slot);
std::string frame_builtin_entry(int button);
// The picture file of added slot i: FRAME_ADD_IMG_DIR "UP_%03d.bmp".
std::string frame_added_picture(int slot);

// The pictures follow a deletion: the deleted slot's picture removed and its
// entry emptied, then each moved hoop's picture renamed to its new slot and
// its entry moved with it; the configuration file saved. False when the
// configuration file cannot be had or saved.
bool frame_delete_pictures(uint8_t kind, const std::vector<frame_move>& moves);
