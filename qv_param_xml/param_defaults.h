// Defaults that are no catalogue rows: the 24 default hoops of
// param_frame.xml, the frame-motion curves of param_curve.xml for the three
// frame families, and the factory colours of the needle bars.
//
// Threads: constant data, readable from any thread.
#pragma once

#include <cstdint>

// values per register array in the files; the first six reach a block
constexpr int CURVE_REG_VALUES = 10;

struct Curve_Regs_Def {
    uint16_t k1[CURVE_REG_VALUES];
    uint16_t k2[CURVE_REG_VALUES];
    uint16_t m[CURVE_REG_VALUES];
    uint16_t n[CURVE_REG_VALUES];
    uint16_t ks1[CURVE_REG_VALUES];
    uint16_t ks2[CURVE_REG_VALUES];
};

struct Curve_Axis_Def {
    uint16_t move_curve;
    uint16_t start_angle;
    uint16_t response_delay;
};

constexpr int CURVE_AXES = 4;      // TAG_AXIS_NODES
constexpr int CURVE_REG_SETS = 3;  // TAG_F_NODES
constexpr int CURVE_FAMILIES = 3;  // TAG_CURVE_TYPES

struct Curve_Type_Def {
    Curve_Axis_Def axes[CURVE_AXES];      // XA, YA, XT, YT
    Curve_Regs_Def regs[CURVE_REG_SETS];  // F1, F2, F3
};

struct Frame_Geometry_Def {
    const char* tagName;  // element of the hoop in the frame file
    const char* cnName;   // display names, not written into the file
    const char* enName;
    int x_center;
    int y_center;
    int x_size;
    int y_size;
    int rangle;  // corner radius
    int main_speed;
    int frame_type;
    uint16_t start_angle;     // written for each axis of the hoop
    uint16_t response_delay;  // written for each axis
    int curve_profile_idx;    // not written
    Curve_Regs_Def regs;      // written for each axis
};

constexpr int FRAME_GEO_COUNT = 24;

// Factory colours of the needle bars, palette indices of the 216-colour
// cube: needle bar i + 1 takes entry i mod 16.
constexpr int DEFAULT_NEEDLE_COLORS = 16;
extern const uint16_t g_default_needle_colors[DEFAULT_NEEDLE_COLORS];
// needle bars whose colour a fresh embroidery file lists
constexpr int FRESH_FILE_NEEDLE_COLORS = 8;

extern const char* const TAG_AXIS_NODES[CURVE_AXES];
extern const char* const TAG_F_NODES[CURVE_REG_SETS];
extern const char* const TAG_CURVE_TYPES[CURVE_FAMILIES];
// register arrays in the order the files list them
extern const char* const TAG_REG_ARRAYS[6];

// entry i is hoop i (CAP1, CAP2, A .. U, OTHER)
extern const Frame_Geometry_Def g_frame_geo_table[FRAME_GEO_COUNT];
// CAP, GARMENT, FLAT
extern const Curve_Type_Def g_curve_default_table[CURVE_FAMILIES];

// The array of a register set by its file name ("k1" .. "ks2"); null for
// any other name.
const uint16_t* curve_regs_array(const Curve_Regs_Def& regs, const char* name);
