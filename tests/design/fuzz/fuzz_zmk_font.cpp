// Any bytes as a lettering font file (first byte: the font kind, the next
// eight: a text of four UTF-16 units), loaded and a lettering built from
// it: the build ends, and a design it makes fits the design area.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "design/qv_zmkfont.h"
#include "design/qv_zmklayout.h"
#include "tests/common/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = [] {
        qv_fuzz::init();
        static std::vector<uint8_t> s_mem(ZMK_MEM_SIZE), s_load(ZMK_LOAD_MEM_SIZE);
        init_zmk_mem(s_mem.data(), ZMK_MEM_SIZE, s_load.data(), ZMK_LOAD_MEM_SIZE);
        return true;
    }();
    (void)s_ready;
    if (size < 9)
        return 0;
    const int kind = data[0] % ZMK_FONT_KINDS;
    const std::string dir = "/opt/QV3KA90N/resources/new_zmk/";
    qv_fuzz::put(dir + g_zmk_font_names[kind], data + 9, size - 9);
    if (!load_zmk_file_ex_new(dir, kind))
        return 0;
    _ZMK_PARAM p;
    init_zmk_param(&p);
    p.zmk_type = static_cast<uint8_t>(kind);
    memcpy(p.character, data + 1, 8);
    _ZMK_EMB emb = {};
    if (BuildFontFlower_new(p, &emb, 1.0f) > ZMK_EMB_BUFF_SIZE)
        abort();
    return 0;
}
