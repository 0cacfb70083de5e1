// Hoops for the hoop tests: a hoop record of a size, and added hoops with
// pictures named in the configuration file as the design browser leaves
// them.
#pragma once

#include <string>

#include "machine/qv_devparam.h"
#include "qv_win/frame_rules.h"
#include "tests/common/test_root.h"
#include "uilt/e_param_type.h"
#include "uilt/user_xml.h"

namespace hoop_fixture
{

inline _EMB_FRAME hoop(int x, int y, int rangle)
{
    _EMB_FRAME f = {};
    f.x_size = (int16_t)x, f.y_size = (int16_t)y, f.rangle = (uint16_t)rangle;
    f.maxspeed = 850, f.frametype = 1;
    return f;
}

// The "up" picture of added slot i in the configuration file.
inline std::string up_of(int slot)
{
    user_xml* cfg = user_xml::Inst(e_param_config);
    const std::string v = cfg ? cfg->get_val(frame_added_entry(slot), "up") : "";
    if (cfg)
        user_xml::Release();
    return v;
}

// Added slots 0 .. n-1 each get the picture file "picture <slot>", named in
// their configuration entries; false when the file cannot be saved.
inline bool give_added_pictures(int n)
{
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg)
        return false;
    for (int slot = 0; slot < n; slot++) {
        qv_test::write_file(frame_added_picture(slot), "picture " + std::to_string(slot));
        cfg->set_val(frame_added_entry(slot), "up", frame_added_picture(slot));
    }
    const bool ok = cfg->save();
    user_xml::Release();
    return ok;
}

}  // namespace hoop_fixture
