// Any bytes as a picture on the U-disk (first byte: its name's extension):
// a size the probe gives is above zero, and a refusal leaves the size as it
// was.
#include <cstdlib>
#include <string>

#include "tests/common/fuzz_env.h"
#include "uilt/img_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    if (size < 1)
        return 0;
    const char* const exts[] = {".png", ".jpg", ".jpeg", ".bmp", ".PNG", ".JPG", ".BMP", ".Png"};
    const std::string path = std::string("/mnt/udisk/PIC") + exts[data[0] % 8];
    qv_fuzz::put(path, data + 1, size - 1);
    int w = -7, h = -7;
    if (img_probe_size(path, &w, &h) ? w <= 0 || h <= 0 : w != -7 || h != -7)
        abort();
    return 0;
}
