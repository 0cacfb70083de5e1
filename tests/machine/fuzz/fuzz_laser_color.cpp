// Any bytes as a design's laser colour file: it always reads, and the
// table read, written back, reads back the same.
#include <cstdlib>
#include <cstring>

#include "machine/qv_laser_color.h"
#include "tests/common/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    qv_fuzz::put("/mnt/emb/ROSE.DST.lci", data, size);
    static _LASER_COLOR_INFO s_read[LASER_COLOR_ITEMS], s_back[LASER_COLOR_ITEMS];
    if (!ReadLaserColorInfoFile("/mnt/emb/", "ROSE.DST", s_read, LASER_COLOR_ITEMS) ||
        !WriteLaserColorInfoFile("/mnt/emb/", "ROSE.DST", s_read, LASER_COLOR_ITEMS, size % 2 == 0) ||
        !ReadLaserColorInfoFile("/mnt/emb/", "ROSE.DST", s_back, LASER_COLOR_ITEMS) ||
        memcmp(s_read, s_back, sizeof(s_read)) != 0)
        abort();
    return 0;
}
