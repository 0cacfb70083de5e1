// Any bytes as the board firmware file on the U-disk: a file that loads is
// kept as read, 56 header bytes and its payload, and fits its chunks.
#include <cstdlib>
#include <cstring>

#include "machine/qv_dsp_update.h"
#include "tests/common/fuzz_env.h"
#include "uilt/qv_gob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    qv_fuzz::put(DSP_FILE_PATH, data, size);
    _DSP_UPDATE u;
    const dsp_load_result r = dsp_load_file(DSP_FILE_PATH, &u);
    if (r != DSP_LOAD_OK ? u.dataaddr != nullptr
                         : u.updatasize != size || memcmp(u.dataaddr, data, size) != 0 ||
                               dsp_chunk_count(u.updatasize) > DSP_CHUNKS_MAX)
        abort();
    dsp_update_clear(&u);
    return 0;
}
