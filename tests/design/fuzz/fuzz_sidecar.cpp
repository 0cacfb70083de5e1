// Any bytes as the sidecar of a stored design: its browser cell's
// thumbnail and summary, then the design record with its settings (turns,
// scale, repeats) as a select for work takes it, building a small design
// with them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "design/qv_design_load.h"
#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "design/qv_usb_thumb.h"
#include "machine/qv_macstate.h"
#include "tests/common/fuzz_env.h"

namespace
{

// A design of 60 stitches in a zigzag.
std::string small_design()
{
    uint16_t words[60];
    for (int i = 0; i < 60; i++)
        words[i] = st_move_word(12, i % 2 ? 9 : -9);
    std::string file(DST_HEADER_SIZE + 60 * 3 + 4, ' ');
    _FLOWER_INFO info = {61, 1, 720, 0, 9, 9, 720, 0};
    SetDstDsbHeader(&info, reinterpret_cast<uint8_t*>(&file[0]));
    uint16_t* start = words;
    const long n = DecodeToDstFile(&start, words + 60, reinterpret_cast<uint8_t*>(&file[DST_HEADER_SIZE]),
                                   file.size() - DST_HEADER_SIZE);
    file.resize(DST_HEADER_SIZE + static_cast<size_t>(n));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_design = [] {
        qv_fuzz::init();
        InitMacState(&g_mac_state);
        const std::string d = small_design();
        qv_fuzz::put("/mnt/emb/ROSE.DST", d);
        return d;
    }();
    qv_fuzz::put("/mnt/emb/ROSE.DST.inf", data, size);
    static uint32_t s_pixels[125 * 153];
    FILINFO f = {};
    f.fsize = static_cast<uint32_t>(s_design.size());
    strcpy(reinterpret_cast<char*>(f.fname), "ROSE.DST");
    static Usb_Load s_load;
    initusbload(reinterpret_cast<const uint8_t*>("/mnt/emb/"), &f, &s_load, s_pixels, 125, 153);
    drawflashbreviary(&s_load);
    if (!usb_load_finished(&s_load))
        abort();
    if (!readembinfo("/mnt/emb/", "ROSE.DST", &g_emb_info))
        return 0;
    selfileforwork("/mnt/emb/", "ROSE.DST", &g_emb_info.emb_base);
    return 0;
}
