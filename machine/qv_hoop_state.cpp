/*
 * Keeps one hoop number across restarts in a small text file and skips writes that would not
 * change it. Reading and successful writing both update a cached copy, which later stores are
 * compared with.
 */
#include "machine/qv_hoop_state.h"

#include <cstdlib>
#include <string>

#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

const char* const FRAME_TYPE_FILE = "/opt/qv_frame_type.dat";

namespace
{

constexpr size_t k_file_max = 16;
int s_stored = -1;  // the frame type in the file, -1 unknown

}  // namespace

bool stored_frame_type(uint8_t* type)
{
    std::string text;
    if (!qv_read_small_file(qv_path(FRAME_TYPE_FILE), &text, k_file_max) || text.empty())
        return false;
    char* end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    // Text without a leading number, a negative value or 24 and up is refused; anything after the
    // digits is ignored, so "7" followed by a newline gives 7.
    if (end == text.c_str() || v < 0 || v >= FRAME_TYPE_COUNT)
        return false;
    s_stored = (int)v;
    *type = (uint8_t)v;
    return true;
}

bool store_frame_type(uint8_t type)
{
    if (s_stored == type)
        return true;
    if (!durable_replace(FRAME_TYPE_FILE, std::to_string(type))) {
        log::d("store_frame_type(%u) fail", type);
        return false;
    }
    // Set after a successful write alone, so a failed one is tried again at the next call.
    s_stored = type;
    return true;
}

void seed_frame_type_from_store()
{
    s_stored = -1;
    uint8_t t = 0;
    if (stored_frame_type(&t))
        g_mac_state.update([t](_MAC_STATE& s) { s.frame_type = t; });
}
