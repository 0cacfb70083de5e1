/*
 * Moves curve records between g_curve_param and the XML document. Writecurve and Readcurve both
 * run through visit(), which pairs each field with its path and attribute name, so the two
 * directions cannot drift apart. They are called on an instance from Inst or Inst_udisk, between
 * opening that batch and the matching release.
 */
#include "machine/qv_curve_xml.h"

#include "machine/qv_embparam.h"
#include "qv_param_xml/param_defaults.h"
#include "uilt/tstr.h"

pthread_mutex_t curve_xml::m_lock = PTHREAD_MUTEX_INITIALIZER;
batch_xml::family curve_xml::s_family(&curve_xml::m_lock);

namespace
{

const char* const k_file = "param_curve.xml";
// The array type in regs_map carries this length, so changing the size of a register array in the
// record stops the build here.
constexpr int k_block_regs = 6;  // register values a block holds per array
static_assert(CURVE_FAMILIES == CURVE_KIND_COUNT, "one default family per curve record");
static_assert(sizeof(_CURVE_PARAM::curve_regs) / sizeof(_CURVE_REGS) == CURVE_REG_SETS, "register sets");

// an axis element and the record's fields under its three children
struct axis_map {
    const char* element;
    uint16_t _CURVE_PARAM::*move_curve;
    uint16_t _CURVE_PARAM::*start_angle;
    uint16_t _CURVE_PARAM::*response_delay;
};

// clang-format off
// XT carries the y fields and YA the x2 fields
const axis_map k_axes[] = {
    {"XA", &_CURVE_PARAM::xframectrltype,  &_CURVE_PARAM::xframemoveangle,  &_CURVE_PARAM::xdelaytime},
    {"XT", &_CURVE_PARAM::yframectrltype,  &_CURVE_PARAM::yframemoveangle,  &_CURVE_PARAM::ydelaytime},
    {"YA", &_CURVE_PARAM::x2framectrltype, &_CURVE_PARAM::x2framemoveangle, &_CURVE_PARAM::x2delaytime},
    {"YT", &_CURVE_PARAM::y2framectrltype, &_CURVE_PARAM::y2framemoveangle, &_CURVE_PARAM::y2delaytime},
};

// register arrays matched by name, not by their order in the record
struct regs_map {
    const char* name;
    uint16_t (_CURVE_REGS::*array)[k_block_regs];
};
const regs_map k_regs[] = {
    {"k1",  &_CURVE_REGS::K1},
    {"k2",  &_CURVE_REGS::K2},
    {"ks1", &_CURVE_REGS::KS1},
    {"ks2", &_CURVE_REGS::KS2},
    {"m",   &_CURVE_REGS::M},
    {"n",   &_CURVE_REGS::N},
};
// clang-format on

}  // namespace

curve_xml* curve_xml::Inst()
{
    return static_cast<curve_xml*>(
        open_batch(s_family, k_internal, new curve_xml(), param_folder_file(k_file)));
}

curve_xml* curve_xml::Inst_udisk()
{
    return static_cast<curve_xml*>(open_batch(s_family, k_udisk, new curve_xml(), udisk_export_file(k_file)));
}

bool curve_xml::Release()
{
    return release_batch(s_family, k_internal);
}

bool curve_xml::Release_udisk()
{
    return release_batch(s_family, k_udisk);
}

template <class Fn>
void curve_xml::visit(int type, Fn fn)
{
    // type indexes both g_curve_param and the family tags, so it is checked before either is
    // touched.
    if (type < 0 || type >= CURVE_KIND_COUNT)
        return;
    // A family yields 120 values: 4 axes of 3 fields, then 3 sets of 6 indexes in 6 arrays, which
    // is the whole 240-byte record.
    _CURVE_PARAM& rec = g_curve_param[type];
    const char* family_tag = TAG_CURVE_TYPES[type];
    for (const axis_map& a : k_axes) {
        const char* names[] = {"move_curve", "start_angle", "response_delay"};
        uint16_t* fields[] = {&(rec.*a.move_curve), &(rec.*a.start_angle), &(rec.*a.response_delay)};
        for (int i = 0; i < 3; i++) {
            // The child's name serves twice, as the last path element and as the attribute.
            const char* path[] = {family_tag, a.element, names[i]};
            fn(path, names[i], fields[i]);
        }
    }
    for (int set = 0; set < CURVE_REG_SETS; set++) {
        for (int index = 0; index < k_block_regs; index++) {
            // The arrays are the innermost loop, so k1_00, k2_00, ks1_00 and the rest of index 0
            // come before k1_01.
            for (const regs_map& r : k_regs) {
                const char* path[] = {family_tag, TAG_F_NODES[set], r.name};
                // For set 1, index 3 and array ks1 this gives attribute ks1_03 under
                // TAG_F_NODES[1]. The string lives only for this pass, so fn must not keep the
                // pointer.
                const std::string atr = tprintf("%s_%02d", r.name, index);
                fn(path, atr.c_str(), &(rec.curve_regs[set].*r.array)[index]);
            }
        }
    }
}

void curve_xml::Writecurve(int type)
{
    visit(type, [this](const char* const* path, const char* atr, uint16_t* field) {
        set_val(path, 3, atr, tprintf("%u", static_cast<unsigned>(*field)));
    });
}

void curve_xml::Readcurve(int type)
{
    // The field is assigned whatever get_u16 returns, so reading overwrites the whole record and
    // keeps no earlier values.
    visit(type, [this](const char* const* path, const char* atr, uint16_t* field) {
        *field = get_u16(path, 3, atr);
    });
}
