/*
 * Moves hoop records between memory and an XML file, with one attribute table driving both
 * directions so that reading and writing agree on names and fields. A caller opens the internal or
 * the U-disk batch, reads or writes hoops through it, and then releases that same batch to save
 * it. Both batches share a single family and its lock.
 */
#include "machine/qv_frame_xml.h"

#include "qv_param_xml/param_defaults.h"
#include "uilt/tstr.h"

pthread_mutex_t frame_xml::m_lock = PTHREAD_MUTEX_INITIALIZER;
batch_xml::family frame_xml::s_family(&frame_xml::m_lock);

namespace
{

const char* const k_file = "param_frame.xml";
static_assert(FRAME_GEO_COUNT == FRAME_TYPE_COUNT, "one default hoop per hoop number");

// the stored fields in file order, as attribute and field
struct frame_attr {
    const char* name;
    // In each row of k_attrs one of the two pointers is null; both loops test s to choose the
    // field.
    int16_t _EMB_FRAME::*s;   // signed field, or
    uint16_t _EMB_FRAME::*u;  // unsigned field
};

// clang-format off
const frame_attr k_attrs[] = {
    {"x_center",   &_EMB_FRAME::x_center, nullptr},
    {"y_center",   &_EMB_FRAME::y_center, nullptr},
    {"x_size",     &_EMB_FRAME::x_size,   nullptr},
    {"y_size",     &_EMB_FRAME::y_size,   nullptr},
    {"rangle",     nullptr,               &_EMB_FRAME::rangle},
    {"main_speed", nullptr,               &_EMB_FRAME::maxspeed},
    {"frame_type", nullptr,               &_EMB_FRAME::frametype},
};
// clang-format on

}  // namespace

frame_xml* frame_xml::Inst()
{
    return static_cast<frame_xml*>(
        open_batch(s_family, k_internal, new frame_xml(), param_folder_file(k_file)));
}

frame_xml* frame_xml::Inst_udisk()
{
    return static_cast<frame_xml*>(open_batch(s_family, k_udisk, new frame_xml(), udisk_export_file(k_file)));
}

bool frame_xml::Release()
{
    return release_batch(s_family, k_internal);
}

bool frame_xml::Release_udisk()
{
    return release_batch(s_family, k_udisk);
}

void frame_xml::WriteFrame(int type, const _EMB_FRAME* frame)
{
    // type indexes g_frame_geo_table for the element name, so the range is checked before the
    // lookup.
    if (type < 0 || type >= FRAME_TYPE_COUNT)
        return;
    const char* path[] = {g_frame_geo_table[type].tagName, "FRAME_BASE"};
    for (const frame_attr& a : k_attrs) {
        // Both kinds widen to int, so a signed -5 is written as "-5" and not as 65531.
        int v = a.s ? frame->*a.s : frame->*a.u;
        set_val(path, 2, a.name, tprintf("%d", v));
    }
}

void frame_xml::ReadFrame(int type, _EMB_FRAME* frame)
{
    if (type < 0 || type >= FRAME_TYPE_COUNT)
        return;
    const char* path[] = {g_frame_geo_table[type].tagName, "FRAME_BASE"};
    for (const frame_attr& a : k_attrs) {
        uint16_t v = get_u16(path, 2, a.name);
        // The same 16 bits are taken as signed: 65531 becomes -5.
        if (a.s)
            frame->*a.s = static_cast<int16_t>(v);
        else
            frame->*a.u = v;
    }
}
