// Any bytes as a parameter file brought on the U-disk for an import (first
// byte: which file): read, every row walked through the value and option
// lookups the parameter windows use, merged into the panel's own file of
// its kind as the import merges it, and that file loaded into its
// parameter block. The panel's file is made afresh for every input.
#include <fstream>
#include <sstream>
#include <string>

#include "machine/qv_embparam.h"
#include "machine/qv_paramflash.h"
#include "platform/qv_root.h"
#include "qv_param_xml/param_repair.h"
#include "tests/common/fuzz_env.h"
#include "uilt/e_param_type.h"
#include "uilt/param_sync.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

namespace
{

struct kind {
    int import;    // the U-disk source
    int internal;  // the panel's file
    int block;     // its parameter block, -1 for none
    const char* file;
};

const kind k_kinds[] = {
    {e_param_udisk_emb_import, e_param_emb, PARAM_EMB, "param_emb.xml"},
    {e_param_udisk_mac_import, e_param_mac, PARAM_MAC, "param_mac.xml"},
    {e_param_udisk_foot_import, e_param_foot, PARAM_FOOT, "param_foot.xml"},
    {e_param_udisk_msequ_import, e_param_msequ, PARAM_GOLD, "param_gold.xml"},
    {e_param_udisk_cord_import, e_param_cord, PARAM_CORD, "param_cord.xml"},
    {e_param_udisk_bead_import, e_param_bead, PARAM_BEAD, "param_bead.xml"},
    {e_param_udisk_axis_import, e_param_axis, PARAM_M_SERVO, "param_axis.xml"},
    {e_param_udisk_curve_import, e_param_curve, PARAM_ALL_CURVE, "param_curve.xml"},
    {e_param_udisk_frame_import, e_param_frame, PARAM_ALL_FRAME, "param_frame.xml"},
    {e_param_udisk_x_import, e_param_x, PARAM_X_SERVO, "param_x.xml"},
    {e_param_udisk_y_import, e_param_y, PARAM_Y_KZ2, "param_y.xml"},
    {e_param_udisk_config_import, e_param_config, -1, "param_config.xml"},
    {e_param_udisk_user_import, e_param_user, -1, "param_user.xml"},
};

std::string own_path(const kind& k)
{
    return (k.internal == e_param_user ? g.dir_user : g.dir_param) + k.file;
}

// The panel's files as the built-in tables make them.
std::string s_made[sizeof(k_kinds) / sizeof(k_kinds[0])];

void walk(user_xml* x)
{
    for (xml_node n = xml_node(x->m_p_root).child_first(); n.exist(); n = n.brother_next()) {
        const std::string tag = n.tag();
        int dbid = 0;
        const int v = x->get_hex(tag);
        x->get_hex_left(tag, v);
        x->get_hex_right(tag, v);
        x->get_ui(tag, &dbid, v);
        x->get_ui_left(tag, &dbid, v);
        x->get_ui_right(tag, &dbid, v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = [] {
        qv_fuzz::init();
        char arg0[] = "/opt/QV3KA90N/QV3KA90N";
        char* argv[] = {arg0, nullptr};
        g.get_process_dir(1, argv);
        user_xml::SetUdiskPath("/mnt/udisk/QV3KA90N");
        for (size_t i = 0; i < sizeof(k_kinds) / sizeof(k_kinds[0]); i++) {
            recovery_xml(own_path(k_kinds[i]));
            std::ifstream in(qv_path(own_path(k_kinds[i])), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            s_made[i] = ss.str();
        }
        return true;
    }();
    (void)s_ready;
    if (size < 1)
        return 0;
    const size_t i = data[0] % (sizeof(k_kinds) / sizeof(k_kinds[0]));
    const kind& k = k_kinds[i];
    qv_fuzz::put(own_path(k), s_made[i]);
    user_xml::forget_file(own_path(k));
    qv_fuzz::put(std::string("/mnt/udisk/QV3KA90N/") + k.file, data + 1, size - 1);
    user_xml* source = user_xml::Inst_udisk_import_param(k.import);
    if (!source)
        return 0;
    walk(source);
    if (user_xml* target = user_xml::Inst(k.internal)) {
        ParamValOnlySyncStrategy flat;
        RecursiveAttrSyncStrategy tree;
        const bool whole = k.internal == e_param_curve || k.internal == e_param_frame;
        (whole ? static_cast<ISyncStrategy&>(tree) : flat).sync(target, source);
        user_xml::Release();
    }
    user_xml::Release();
    static unsigned char s_block[1 << 20];  // room for any block, the 24 hoops too
    if (k.block >= 0)
        Flash_ReadParam(static_cast<_PARAM_TYPE>(k.block), s_block);
    return 0;
}
