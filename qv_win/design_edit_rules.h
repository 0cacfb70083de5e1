// The rules of the design edit page, apart from its widgets: how each
// field of the edited design record is shown, how the keys change it, the
// colour limit of repeats and when there is something to save.
//
// Threads: any (pure).
#pragma once

#include <cstdint>
#include <string>

#include "machine/qv_embinfo.h"

constexpr int DESIGN_RATE_MIN = 50;  // percent
constexpr int DESIGN_RATE_MAX = 200;
constexpr int DESIGN_REPAIR_MIN = -6;  // 0.1 mm
constexpr int DESIGN_REPAIR_MAX = 6;
constexpr int DESIGN_REPEAT_MIN = 1;
constexpr int DESIGN_REPEAT_MAX = 99;
constexpr int DESIGN_SPACING_MIN = -9999;  // 0.1 mm
constexpr int DESIGN_SPACING_MAX = 9999;
constexpr int DESIGN_ANGLE_MAX = 359;
constexpr int DESIGN_ARRAY_KINDS = 4;     // grid, mirrored in X, in Y, in X and Y
constexpr int DESIGN_COLOURS_MAX = 1000;  // colours of all repeats together
constexpr int TXT_REPEAT_COLOURS_TOO_MANY = 60045;

// "105°", "M180°": the quarter turns added to the fine angle, M for a
// mirrored design.
std::string design_angle_text(uint8_t direction, uint16_t angle);
std::string design_rate_text(int rate);                  // "100%"
std::string design_repair_text(int repair);              // "-0.3"
std::string design_spacing_text(int value);              // "12.5mm"
std::string design_count_text(int count);                // "10"
std::string format_emb_repair_hint(uint16_t unit_mode);  // "± 0.6mm" whatever the unit

// The angle the angle popup opens with: fine angle plus quarter turns.
uint16_t design_angle_for_popup(const _EMB_BASE& b);
// A confirmed angle (0..359): quarter turns and fine angle, unmirrored.
void design_angle_confirm(_EMB_BASE* b, uint16_t value);
// A quarter turn left or right through the eight directions; the fine
// angle goes back to 0.
void design_rotate(_EMB_BASE* b, bool right);
// The array kind one step left or right, round the four kinds.
int8_t design_array_step(int8_t kind, bool right);
// One step of a value within its range.
int design_step(int value, int delta, int lo, int hi);

// The repeats leave at most 1,000 colours.
bool design_repeat_allowed(int xrepeat, int yrepeat, int src_colors);
// The edited record differs from the design's in any of its bytes.
bool design_has_changes(const _EMB_BASE& edited, const _EMB_BASE& record);
