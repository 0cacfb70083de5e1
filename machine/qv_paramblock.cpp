/*
 * Fills the parameter blocks with factory values, loads and saves them, and corrects values
 * outside their catalogue bounds. A table per checked block pairs field offsets with replacement
 * values, and block_checks ties that table to the catalogue rows that hold the bounds. run_checks
 * does the correcting for get_checked, set_checked and CheckParamBlock; the remaining blocks go to
 * and from the store as they are. powerup_init_param runs the whole sequence: each block gets
 * defaults or zeros first and stored values over them, and the motor register sets come after the
 * machine block, whose mode fields select them.
 */
#include "machine/qv_paramblock.h"

#include <cstddef>
#include <cstring>

#include "machine/qv_hoop_state.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramfield.h"
#include "machine/qv_paramflash.h"
#include "qv_param_xml/param_defaults.h"
#include "qv_param_xml/param_tables.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

namespace
{

// ---- factory defaults --------------------------------------------------------------------------

struct field_value {
    // Byte offset from the start of the block. set_defaults writes every row as k_field_u16, so a
    // default table may list only fields of that kind.
    uint32_t offset;
    int value;
};

// Lets the tables name fields instead of offsets, so they follow a change in the layout of the
// structure.
#define QV_EMB(f) offsetof(_EMB_PARAM, f)
#define QV_MAC(f) offsetof(_MAC_PARAM, f)

// clang-format off
const field_value k_emb_defaults[] = {
    {QV_EMB(jumptrimstNum),    3}, {QV_EMB(toptrimlen),      4}, {QV_EMB(topTBdetect),     3},
    {QV_EMB(bottonTBdetect),   1}, {QV_EMB(uplinelockangle), 0}, {QV_EMB(jumplocktimes),   1},
    {QV_EMB(jumplocklen),      5}, {QV_EMB(breakback),       4}, {QV_EMB(autosetstart),    1},
    {QV_EMB(autobackstart),    1}, {QV_EMB(backstnum),       0}, {QV_EMB(longembtype),     0},
    {QV_EMB(jumpsteps),        1}, {QV_EMB(spddownsteps),    0}, {QV_EMB(jumpspddown),     0},
    {QV_EMB(mainaxisspd),      4}, {QV_EMB(maxlimitspd),     5}, {QV_EMB(maxmoveframespd), 2},
    {QV_EMB(chgcolorspd),      5}, {QV_EMB(samecolorauto),   1}, {QV_EMB(movestopframe),   1},
    {QV_EMB(stitchnumber),    11}, {QV_EMB(boringpos),       0}, {QV_EMB(repeatemb),       1},
    {QV_EMB(usetrim),          1}, {QV_EMB(breakthreadup),   0}, {QV_EMB(framerest),       0},
    {QV_EMB(chgspeedstnum),   15}, {QV_EMB(brakedelay),      4}, {QV_EMB(cutframemove),    1},
    {QV_EMB(hookmotorspeed),   4}, {QV_EMB(breakbeep),       0}, {QV_EMB(autobackoffset),  1},
    {QV_EMB(allpatchnumber),   0}, {QV_EMB(patchmethod),     0}, {QV_EMB(slowneedle),      0},
    {QV_EMB(ifthickmaterial),  0}, {QV_EMB(stoplockaxes),    0}, {QV_EMB(lightstitchtype), 0},
    {QV_EMB(startgobackstop),  0}, {QV_EMB(completebeep),    0}, {QV_EMB(satincomplevel),  0},
    {QV_EMB(unitconvertmode),  0}, {QV_EMB(framenneedlemode), 0},
};

// every other field of the machine block is 0
const field_value k_mac_defaults[] = {
    {QV_MAC(maxspeed),         4}, {QV_MAC(mainratio),     195}, {QV_MAC(trimstartangle), 270},
    {QV_MAC(hookstartAngle), 100}, {QV_MAC(hookrunangle),  100}, {QV_MAC(xypulserate),      1},
    {QV_MAC(hokelectric),      3}, {QV_MAC(cutelectric),     3}, {QV_MAC(colorelectric),    3},
    {QV_MAC(colorpulmul),      1}, {QV_MAC(minspeed),        4},
};

// ---- range checks ------------------------------------------------------------------------------
// A checked field is out of range when it lies outside the bounds of its
// catalogue row; it is then replaced by the value given here. Load and save
// use the same bounds, so a value a save keeps is never replaced by the
// next load.

struct range_check {
    // Must equal the offset of a catalogue row of the same block; a field without a row has no
    // bounds and is passed over.
    uint32_t offset;
    // Stored as it stands, without a test against the bounds, and not always the factory default:
    // breakthreadup starts as 0, but an out-of-range value becomes 1.
    int replacement;
};

const range_check k_emb_checks[] = {
    {QV_EMB(jumptrimstNum),   3}, {QV_EMB(jumplocklen),     5}, {QV_EMB(toptrimlen),       4},
    {QV_EMB(jumplocktimes),   1}, {QV_EMB(uplinelockangle), 0}, {QV_EMB(cutframemove),     1},
    {QV_EMB(hookmotorspeed),  4}, {QV_EMB(usetrim),         1}, {QV_EMB(stitchnumber),    11},
    {QV_EMB(breakthreadup),   1}, {QV_EMB(boringpos),       0}, {QV_EMB(topTBdetect),      3},
    {QV_EMB(bottonTBdetect),  1}, {QV_EMB(breakback),       4}, {QV_EMB(samecolorauto),    1},
    {QV_EMB(maxlimitspd),     5}, {QV_EMB(mainaxisspd),     4}, {QV_EMB(longembtype),      0},
    {QV_EMB(jumpsteps),       1}, {QV_EMB(spddownsteps),    0}, {QV_EMB(chgspeedstnum),   15},
    {QV_EMB(jumpspddown),     0}, {QV_EMB(chgcolorspd),     5}, {QV_EMB(autosetstart),     1},
    {QV_EMB(autobackstart),   1}, {QV_EMB(repeatemb),       1}, {QV_EMB(backstnum),        0},
    {QV_EMB(framerest),       0}, {QV_EMB(brakedelay),      4}, {QV_EMB(movestopframe),    1},
    {QV_EMB(breakbeep),       0}, {QV_EMB(autobackoffset),  1}, {QV_EMB(allpatchnumber),   0},
    {QV_EMB(patchmethod),     0}, {QV_EMB(slowneedle),      0}, {QV_EMB(ifthickmaterial),  0},
    {QV_EMB(stoplockaxes),    0}, {QV_EMB(lightstitchtype), 0}, {QV_EMB(startgobackstop),  0},
    {QV_EMB(completebeep),    0}, {QV_EMB(satincomplevel),  0}, {QV_EMB(unitconvertmode),  0},
    {QV_EMB(framenneedlemode), 0}, {QV_EMB(maxmoveframespd), 2},
};

// footfunction, cutelecpul and cutdaoweipluse are not checked
const range_check k_mac_checks[] = {
    {QV_MAC(maxspeed),         4}, {QV_MAC(breakline),        0}, {QV_MAC(mainratio),      195},
    {QV_MAC(trimstartangle), 270}, {QV_MAC(hookstartAngle), 100}, {QV_MAC(cutmode),          0},
    {QV_MAC(hookrunangle),   100}, {QV_MAC(xypulserate),      1}, {QV_MAC(hokelectric),      3},
    {QV_MAC(cutelectric),      3}, {QV_MAC(safemode),         0}, {QV_MAC(machinetype),      0},
    {QV_MAC(lockmode),         0}, {QV_MAC(lockstep),         0}, {QV_MAC(cutclosedelay),    0},
    {QV_MAC(xylimittype),      0}, {QV_MAC(xylimitaddr),      0}, {QV_MAC(diaokongoffset),   0},
    {QV_MAC(xymotormode),      0}, {QV_MAC(colorelectric),    3}, {QV_MAC(changecolor),      0},
    {QV_MAC(mmotormode),       0}, {QV_MAC(motorshakemode),   0}, {QV_MAC(colorpulmul),      1},
    {QV_MAC(cutstoppluse),     0}, {QV_MAC(hokstoppluse),     0}, {QV_MAC(cutmainaxisdelay), 0},
    {QV_MAC(cutkaidaomode),    0}, {QV_MAC(hookbackpul),      0}, {QV_MAC(minspeed),         4},
};

// upper bounds only: footmodulus may go below its catalogue minimum
const range_check k_foot_checks[] = {
    {offsetof(_FOOT_PARAM, updownsize),  30}, {offsetof(_FOOT_PARAM, worksize),     5},
    {offsetof(_FOOT_PARAM, footmodulus),  8}, {offsetof(_FOOT_PARAM, udrate),    1000},
    {offsetof(_FOOT_PARAM, invalidsize),  0}, {offsetof(_FOOT_PARAM, limitreturn),  1},
};

// These replacements apply on a load. On a save they are used only for fields with an option list;
// other fields move to the nearest bound.
const range_check k_laser_checks[] = {
    {offsetof(_LASER_PARAM, laserneedle),     0}, {offsetof(_LASER_PARAM, laserxoff),    0},
    {offsetof(_LASER_PARAM, laseryoff),       0}, {offsetof(_LASER_PARAM, lasermode),    0},
    {offsetof(_LASER_PARAM, laserpwmmode),    0}, {offsetof(_LASER_PARAM, laserfrequency), 50},
    {offsetof(_LASER_PARAM, lasertype),       0}, {offsetof(_LASER_PARAM, minspeed),     10},
    {offsetof(_LASER_PARAM, maxspeed),       30}, {offsetof(_LASER_PARAM, minlight),     10},
    {offsetof(_LASER_PARAM, maxlight),      200},
};

// Expands to two initialisers, the table and its length, so the count follows when rows are added.
// It works on arrays only, as a pointer would give a wrong length.
#define QV_CHECKS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))

// Joins the catalogue of one block with its check table and the two rules in which the blocks
// differ, so that a single run_checks serves them all.
struct block_checks {
    const char* name;  // for the log
    const ParamMeta* rows;
    // A pointer, so that the count is read at each lookup and not copied when this constant is set
    // up.
    const int* count;
    const range_check* checks;
    int n;
    bool check_min;           // the catalogue's lower bound counts too
    bool clamp_plain_on_set;  // a save clamps plain values instead of replacing them
};

// With check_min false, a value below the catalogue minimum is kept; only the upper bound leads to
// a replacement.
const block_checks k_emb_block   = {"emb",   g_emb_param_table,   &g_emb_param_count,   QV_CHECKS(k_emb_checks),   false, false};
const block_checks k_mac_block   = {"mac",   g_mac_param_table,   &g_mac_param_count,   QV_CHECKS(k_mac_checks),   true,  false};
const block_checks k_foot_block  = {"foot",  g_foot_param_table,  &g_foot_param_count,  QV_CHECKS(k_foot_checks),  false, false};
// The only block with clamp_plain_on_set, so an entry slightly too high is saved as the maximum
// and not as the table's replacement.
const block_checks k_laser_block = {"laser", g_laser_param_table, &g_laser_param_count, QV_CHECKS(k_laser_checks), true,  true};
// clang-format on
#undef QV_CHECKS
#undef QV_EMB
#undef QV_MAC

// Linear search by offset; the first matching row wins, and null means that the catalogue does not
// describe the field.
const ParamMeta* row_at(const block_checks& b, uint32_t offset)
{
    for (int i = 0; i < *b.count; i++)
        if (b.rows[i].offset_in_struct == offset)
            return &b.rows[i];
    return nullptr;
}

// Replaces every out-of-range value; the number replaced.
int run_checks(const block_checks& b, void* block, bool on_set)
{
    int replaced = 0;
    for (int i = 0; i < b.n; i++) {
        const range_check& c = b.checks[i];
        const ParamMeta* r = row_at(b, c.offset);
        if (!r)
            continue;
        const field_kind kind = field_kind_of(r->data_type);
        const int v = field_get(block, c.offset, kind);
        // Both bounds are inclusive: with a maximum of 10, the value 10 stays and 11 is replaced.
        if (v <= r->max && (!b.check_min || v >= r->min))
            continue;
        int to = c.replacement;
        // With bounds of 10 to 100, a save turns 150 into 100 and 5 into 10. Only out-of-range
        // values get here, so one that is not above the maximum must be below the minimum. A field
        // with options keeps the fixed replacement.
        if (on_set && b.clamp_plain_on_set && !r->options)
            to = v > r->max ? r->max : r->min;
        field_set(block, c.offset, kind, to);
        log::d("param check %s: %s %d out of %d..%d, now %d", b.name, r->tag_name, v, r->min, r->max, to);
        // Counts replacements, not failures; get_checked uses the number to decide whether the
        // block has to be written back.
        replaced++;
    }
    return replaced;
}

void get_checked(_PARAM_TYPE type, const block_checks& b, void* block)
{
    bool loaded = Flash_ReadParam(type, static_cast<unsigned char*>(block));
    // The checks run even when nothing was loaded, because the caller's own values are then in
    // use. The write-back needs a successful read, so that a failed one does not put defaults into
    // the store. A failed write is only logged, and the corrected values stay in memory.
    if (run_checks(b, block, false) > 0 && loaded &&
        !Flash_WriteParam(type, static_cast<unsigned char*>(block)))
        log::d("param check %s: the corrected values could not be saved", b.name);
}

bool set_checked(_PARAM_TYPE type, const block_checks& b, void* block)
{
    // Corrections are made in the caller's block itself, so after a save the caller holds the
    // values that were sent to the store.
    run_checks(b, block, true);
    return Flash_WriteParam(type, static_cast<unsigned char*>(block));
}

void set_defaults(void* block, const field_value* rows, int n)
{
    for (int i = 0; i < n; i++)
        field_set(block, rows[i].offset, k_field_u16, rows[i].value);
}

// a register set of the motor whose selectors run from first to first + count - 1
bool motor_selector(_PARAM_TYPE type, _PARAM_TYPE first, int count)
{
    // The selectors of a motor are consecutive: with a count of 5, first + 4 is the last one
    // accepted.
    if (type >= first && type < first + count)
        return true;
    log::d("motor register set %d is not one of %d..%d", type, first, first + count - 1);
    return false;
}

template <class T>
unsigned char* bytes(T* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

}  // namespace

// ---- defaults ------------------------------------------------------------------------------------

void InitEmbParam(_EMB_PARAM* p)
{
    // The block is not zeroed here, unlike in InitMacParam: a field that is neither in the table
    // nor a needle colour keeps what it held before.
    set_defaults(p, k_emb_defaults, sizeof(k_emb_defaults) / sizeof(k_emb_defaults[0]));
    for (int i = 0; i < EMB_NEEDLE_COLORS; i++) {
        busy_repaint();
        // The default colours repeat from the first one when there are more needles than defaults.
        p->change_color[i] = g_default_needle_colors[i % DEFAULT_NEEDLE_COLORS];
    }
}

void InitMacParam(_MAC_PARAM* p)
{
    // Must come before the table is applied, which lists only the fields that differ from 0.
    memset(p, 0, sizeof(*p));
    set_defaults(p, k_mac_defaults, sizeof(k_mac_defaults) / sizeof(k_mac_defaults[0]));
}

// ---- checked blocks ------------------------------------------------------------------------------

void GetEmbParam(_EMB_PARAM* p)
{
    // The block should hold usable values on entry, such as those of InitEmbParam, because the
    // result of the read is not passed on to the caller.
    get_checked(PARAM_EMB, k_emb_block, p);
}

bool SetEmbParam(_EMB_PARAM* p)
{
    return set_checked(PARAM_EMB, k_emb_block, p);
}

void GetMacParam(_MAC_PARAM* p)
{
    get_checked(PARAM_MAC, k_mac_block, p);
}

bool SetMacParam(_MAC_PARAM* p)
{
    return set_checked(PARAM_MAC, k_mac_block, p);
}

void GetFootParam(_FOOT_PARAM* p)
{
    get_checked(PARAM_FOOT, k_foot_block, p);
}

// Saved as it is: only a get checks the presser-foot block.
bool SetFootParam(_FOOT_PARAM* p)
{
    return Flash_WriteParam(PARAM_FOOT, bytes(p));
}

void GetLaserParam(_LASER_PARAM* p)
{
    get_checked(PARAM_LASER, k_laser_block, p);
}

bool SetLaserParam(_LASER_PARAM* p)
{
    return set_checked(PARAM_LASER, k_laser_block, p);
}

// Applies the corrections of a save without writing to the store and returns how many values were
// replaced. The presser-foot block is checked here although SetFootParam saves it unchecked. For a
// type without a check table the result is 0 as well.
int CheckParamBlock(_PARAM_TYPE type, void* block)
{
    switch (type) {
    case PARAM_EMB: return run_checks(k_emb_block, block, true);
    case PARAM_MAC: return run_checks(k_mac_block, block, true);
    case PARAM_FOOT: return run_checks(k_foot_block, block, true);
    case PARAM_LASER: return run_checks(k_laser_block, block, true);
    default: return 0;
    }
}

// ---- unchecked blocks ----------------------------------------------------------------------------

void GetMsequParam(_MSEQU_PARAM* p)
{
    // Neither checked nor reported: the caller cannot tell a failed read from a good one, which is
    // why start-up zeroes the block first.
    Flash_ReadParam(PARAM_GOLD, bytes(p));
}

bool SetMsequParam(_MSEQU_PARAM* p)
{
    return Flash_WriteParam(PARAM_GOLD, bytes(p));
}

void GetBeadParam(_BEAD_PARAM* p)
{
    Flash_ReadParam(PARAM_BEAD, bytes(p));
}

bool SetBeadParam(_BEAD_PARAM* p)
{
    return Flash_WriteParam(PARAM_BEAD, bytes(p));
}

void GetBeadParamRight(_BEAD_PARAM* p)
{
    Flash_ReadParam(PARAM_BEAD_RIGHT, bytes(p));
}

void GetCordParam(_CORD_PARAM* p)
{
    Flash_ReadParam(PARAM_CORD, bytes(p));
}

bool SetCordParam(_CORD_PARAM* p)
{
    return Flash_WriteParam(PARAM_CORD, bytes(p));
}

void GetXMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    // A selector outside the five X sets is logged and the caller's block stays untouched.
    if (motor_selector(type, PARAM_X_OPEN, 5))
        Flash_ReadParam(type, bytes(p));
}

bool SetXMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    // A wrong selector never reaches the store, and the caller sees the same false as for a failed
    // write.
    return motor_selector(type, PARAM_X_OPEN, 5) && Flash_WriteParam(type, bytes(p));
}

void GetYMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    if (motor_selector(type, PARAM_Y_OPEN, 5))
        Flash_ReadParam(type, bytes(p));
}

bool SetYMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    return motor_selector(type, PARAM_Y_OPEN, 5) && Flash_WriteParam(type, bytes(p));
}

void GetMainMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    // The main motor has four register sets, one fewer than X and Y, so the highest mode accepted
    // is 3.
    if (motor_selector(type, PARAM_M_OPEN, 4))
        Flash_ReadParam(type, bytes(p));
}

bool SetMainMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p)
{
    return motor_selector(type, PARAM_M_OPEN, 4) && Flash_WriteParam(type, bytes(p));
}

void GetAllFrameParam(_EMB_FRAME* frames)
{
    // No size goes with the pointer, so the array must have room for the whole frame table.
    Flash_ReadParam(PARAM_ALL_FRAME, bytes(frames));
}

void GetAllCurveParam()
{
    Flash_ReadParam(PARAM_ALL_CURVE, nullptr);
}

// ---- start-up ------------------------------------------------------------------------------------

void powerup_init_param()
{
    // Comes first because it clears the whole record and sets frame type 23; a state put there
    // earlier would be lost.
    InitMacState(&g_mac_state);
    seed_frame_type_from_store();
    GetEmbInfo(&g_emb_info);
    // Defaults go in before the load, so a block that cannot be read still starts with factory
    // values. The machine block below follows the same order.
    InitEmbParam(&g_emb_param);
    GetEmbParam(&g_emb_param);
    InitMacParam(&g_mac_param);
    GetMacParam(&g_mac_param);
    // This block has no default table, so zeros stand in for it before the load and the checks.
    memset(&g_foot_param, 0, sizeof(g_foot_param));
    GetFootParam(&g_foot_param);
    memset(&g_msequ_param, 0, sizeof(g_msequ_param));
    GetMsequParam(&g_msequ_param);
    memset(&g_bead_param, 0, sizeof(g_bead_param));
    GetBeadParam(&g_bead_param);
    memset(&g_bead_param_right, 0, sizeof(g_bead_param_right));
    GetBeadParamRight(&g_bead_param_right);
    memset(&g_cord_param, 0, sizeof(g_cord_param));
    GetCordParam(&g_cord_param);
    memset(&g_laser_param, 0, sizeof(g_laser_param));
    // The lower bounds count for this block, so a field whose minimum is above 0 gets its
    // replacement even when nothing was loaded over the zeros.
    GetLaserParam(&g_laser_param);
    // Zeroed because a refused selector leaves the block untouched; the motor values are then 0
    // and not undefined leftovers.
    memset(&g_x_cloop_param, 0, sizeof(g_x_cloop_param));
    memset(&g_y_cloop_param, 0, sizeof(g_y_cloop_param));
    memset(&g_main_motor_param, 0, sizeof(g_main_motor_param));
    // Needs g_mac_param loaded and checked, since xymotormode picks the register set: mode 0 reads
    // the set at PARAM_X_OPEN, mode 2 the third one, and a mode above 4 is refused by
    // motor_selector. The Y motor uses the same mode field, so both axes are always on matching
    // sets.
    GetXMotorParam(static_cast<_PARAM_TYPE>(PARAM_X_OPEN + g_mac_param.xymotormode), &g_x_cloop_param);
    GetYMotorParam(static_cast<_PARAM_TYPE>(PARAM_Y_OPEN + g_mac_param.xymotormode), &g_y_cloop_param);
    GetMainMotorParam(static_cast<_PARAM_TYPE>(PARAM_M_OPEN + g_mac_param.mmotormode), &g_main_motor_param);
    memset(g_frame_param, 0, sizeof(g_frame_param));
    GetAllFrameParam(g_frame_param);
    GetAllCurveParam();
}
