// Default hoops (param_frame.xml) and frame-motion curves (param_curve.xml).
// Data only.
#include <cstring>

#include "qv_param_xml/param_defaults.h"

// Parallel to Curve_Type_Def::axes: the curve table fills XA, YA, XT, YT in this order, and a
// reordering here alone would attach names to the wrong axis.
const char* const TAG_AXIS_NODES[CURVE_AXES] = {"XA", "YA", "XT", "YT"};
// Parallel to Curve_Type_Def::regs. F3 names the common registers in each of the three families.
const char* const TAG_F_NODES[CURVE_REG_SETS] = {"F1", "F2", "F3"};
// Parallel to the rows of g_curve_default_table, so index 1 is GARMENT in both.
const char* const TAG_CURVE_TYPES[CURVE_FAMILIES] = {"CAP", "GARMENT", "FLAT"};
// curve_regs_array uses the position of a name here as the index into its own pointer list; both
// must keep the same order.
const char* const TAG_REG_ARRAYS[6] = {"k1", "k2", "m", "n", "ks1", "ks2"};

// Entries run from 0 to 215, the full range of a 216-colour palette. The list wraps: needle bar 17
// has i = 16, 16 mod 16 is 0, and it gets 187 like bar 1.
const uint16_t g_default_needle_colors[DEFAULT_NEEDLE_COLORS] = {187, 5,   30,  210, 71,  154, 6, 36,
                                                                 69,  120, 129, 209, 198, 136, 0, 215};

namespace
{

// clang-format off
// register arrays in the order k1, k2, m, n, ks1, ks2
const Curve_Regs_Def DEFAULT_REGS_COMMON = {
    {510, 510, 510, 510, 510, 510, 510, 510, 510, 510},
    {350, 350, 350, 350, 350, 350, 350, 350, 350, 350},
    {800, 800, 800, 800, 800, 800, 800, 800, 800, 800},
    {800, 800, 800, 800, 800, 800, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};
// Only the first six columns are tuned; the last four repeat the common registers. This is the one
// set whose ks2 is not 1024 throughout: index 5 holds 350.
const Curve_Regs_Def CAP_F1 = {
    {380, 380, 420, 380, 350, 320, 510, 510, 510, 510},
    {400, 380, 350, 350, 350, 350, 350, 350, 350, 350},
    {500, 500, 500, 400, 450, 400, 800, 800, 800, 800},
    {500, 500, 500, 450, 400, 380, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 350, 1024, 1024, 1024, 1024},
};
// A column belongs together across the arrays: index 1 reads k1 350, k2 300, m 600, n 700.
const Curve_Regs_Def CAP_F2 = {
    {300, 350, 350, 380, 420, 350, 510, 510, 510, 510},
    {350, 300, 420, 350, 300, 350, 350, 350, 350, 350},
    {600, 600, 400, 600, 400, 450, 800, 800, 800, 800},
    {600, 700, 500, 500, 400, 500, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};
// Here k2 equals the common set, and k1 is a constant 420 over the first six columns, so only m
// and n vary by column.
const Curve_Regs_Def GAR_F1 = {
    {420, 420, 420, 420, 420, 420, 510, 510, 510, 510},
    {350, 350, 350, 350, 350, 350, 350, 350, 350, 350},
    {800, 600, 500, 500, 400, 400, 800, 800, 800, 800},
    {800, 750, 420, 700, 400, 350, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};
// From index 3 to 5, k1 stays at 560 and k2 at 370; only m and n still change there.
const Curve_Regs_Def GAR_F2 = {
    {300, 550, 300, 560, 560, 560, 510, 510, 510, 510},
    {420, 450, 420, 370, 370, 370, 350, 350, 350, 350},
    {600, 600, 600, 500, 400, 400, 800, 800, 800, 800},
    {800, 600, 500, 400, 400, 400, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};
// k1 rises from 300 to 480 over the first six columns, while k2 differs from the common 350 only
// at indices 1 and 2.
const Curve_Regs_Def FLAT_F1 = {
    {300, 400, 400, 420, 480, 480, 510, 510, 510, 510},
    {350, 400, 400, 350, 350, 350, 350, 350, 350, 350},
    {800, 500, 500, 450, 450, 450, 800, 800, 800, 800},
    {800, 600, 600, 500, 500, 500, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};
// Over the first six columns k2 lies above the common 350, reaching 500 from index 2 on.
const Curve_Regs_Def FLAT_F2 = {
    {300, 510, 510, 380, 400, 400, 510, 510, 510, 510},
    {420, 480, 500, 500, 500, 500, 350, 350, 350, 350},
    {600, 600, 600, 600, 500, 500, 800, 800, 800, 800},
    {800, 600, 600, 600, 600, 600, 800, 800, 800, 800},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
};

// axes as move_curve, start_angle, response_delay
const Curve_Axis_Def CAP_XA  = {0, 5, 5};
const Curve_Axis_Def CAP_YA  = {0, 0, 6};
// The only cap axis with move_curve 1.
const Curve_Axis_Def CAP_XT  = {1, 5, 6};
const Curve_Axis_Def CAP_YT  = {0, 0, 6};
const Curve_Axis_Def GAR_XA  = {0, 5, 6};
const Curve_Axis_Def GAR_YA  = {0, 4, 6};
// Both XT and YT use move_curve 1 in this family; in the other two only XT does.
const Curve_Axis_Def GAR_XT  = {1, 5, 4};
const Curve_Axis_Def GAR_YT  = {1, 4, 6};
const Curve_Axis_Def FLAT_XA = {0, 4, 6};
const Curve_Axis_Def FLAT_YA = {0, 0, 6};
// Response delay 8 is the largest of the twelve axes; 4 in GAR_XT is the smallest.
const Curve_Axis_Def FLAT_XT = {1, 5, 8};
const Curve_Axis_Def FLAT_YT = {0, 0, 6};
// clang-format on

}  // namespace

// clang-format off
const Curve_Type_Def g_curve_default_table[CURVE_FAMILIES] = {
    //  XA       YA       XT       YT          F1       F2       F3
    {{CAP_XA,  CAP_YA,  CAP_XT,  CAP_YT},  {CAP_F1,  CAP_F2,  DEFAULT_REGS_COMMON}},  // CAP
    {{GAR_XA,  GAR_YA,  GAR_XT,  GAR_YT},  {GAR_F1,  GAR_F2,  DEFAULT_REGS_COMMON}},  // GARMENT
    {{FLAT_XA, FLAT_YA, FLAT_XT, FLAT_YT}, {FLAT_F1, FLAT_F2, DEFAULT_REGS_COMMON}},  // FLAT
};

// every hoop: start angle 250, response delay 6, curve family 0, common registers
#define QV_HOOP(tag, cn, en, xc, yc, xs, ys, r, speed, kind) \
    {tag, cn, en, xc, yc, xs, ys, r, speed, kind, 250, 6, 0, DEFAULT_REGS_COMMON}

// Position is the hoop number, so D is entry 5 and OTHER entry 23; inserting a row shifts those
// after it. Too many rows fail to compile, but too few leave zeroed entries with a null tagName.
// Each row holds its own copy of the common registers. For the round hoops C to F the radius is
// half the size, as in C with 170 by 170 and 85, so size and radius must change together. L to U
// have zero geometry.
const Frame_Geometry_Def g_frame_geo_table[FRAME_GEO_COUNT] = {
    //       tag                        cn       en          xc   yc    xs    ys   r  speed kind
    QV_HOOP("SEQUINS_EMBBOARD_CAP1",  "帽框1", "CAP1",     -60,  25,  280,   80,  0,  800, 0),
    QV_HOOP("SEQUINS_EMBBOARD_CAP2",  "帽框2", "CAP2",     -73,   1,  400,  240,  0, 1000, 2),
    QV_HOOP("SEQUINS_EMBBOARD_A",     "A",     " A",       -69,   0,  400,  240, 30, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_B",     "B",     " B",       -69,   0,  270,  240, 10, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_C",     "C",     " C",       -69,   0,  170,  170, 85, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_D",     "D",     " D",       -69,   0,  130,  130, 65, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_E",     "E",     " E",       -69,   0,  100,  100, 50, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_F",     "F",     " F",       -69,   0,   70,   70, 35, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_G",     "G",     " G",         0,   0,   85,   45,  0, 1000, 0),
    QV_HOOP("SEQUINS_EMBBOARD_H",     "H",     " H",       -71, -38,  165,   80,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_I",     "I",     " I",         0,   0,  180,   75,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_J",     "J",     " J",       -70,  -3,  220,  210, 30, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_K",     "K",     " K",       -70,  -3,  120,  120, 30, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_L",     "L",     " L",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_M",     "M",     " M",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_N",     "N",     " N",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_O",     "O",     " O",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_P",     "P",     " P",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_Q",     "Q",     " Q",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_R",     "R",     " R",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_S",     "S",     " S",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_T",     "T",     " T",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_U",     "U",     " U",         0,   0,    0,    0,  0, 1000, 1),
    QV_HOOP("SEQUINS_EMBBOARD_OTHER", "OTHER", " OTHER",     0,   0, 3000, 3000,  0, 1000, 1),
};
#undef QV_HOOP
// clang-format on

const uint16_t* curve_regs_array(const Curve_Regs_Def& regs, const char* name)
{
    // The entries point into the caller's regs and nothing is copied, so a returned pointer is
    // valid only as long as that object lives. Passing a temporary would leave it dangling.
    const uint16_t* arrays[6] = {regs.k1, regs.k2, regs.m, regs.n, regs.ks1, regs.ks2};
    // The null check comes before strcmp, which must not receive a null pointer. The match is
    // exact and case-sensitive: "ks1" matches at i = 4 and returns regs.ks1.
    for (int i = 0; i < 6; i++)
        if (name && strcmp(name, TAG_REG_ARRAYS[i]) == 0)
            return arrays[i];
    // Reached for a null or unknown name, so callers must test the result before indexing its
    // CURVE_REG_VALUES entries.
    return nullptr;
}
