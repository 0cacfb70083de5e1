// Any bytes as a boot logo (first two bytes: the preview size asked for)
// converted into the browser's preview BMP: a BMP written fits the size
// asked for and is as long as its header says.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "design/qv_logo_bmp.h"
#include "platform/qv_root.h"
#include "tests/common/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    if (size < 2)
        return 0;
    const int w = 1 + data[0] % 160, h = 1 + data[1] % 160;
    qv_fuzz::put("/mnt/udisk/LOGO.z", data + 2, size - 2);
    const std::string bmp = qv_path("/tmp/logo_prev_0.bmp");
    if (!ConvertLogoToBmp("/mnt/udisk/LOGO.z", "/tmp/logo_prev_0.bmp", w, h))
        return 0;
    BMPHeader head = {};
    FILE* f = fopen(bmp.c_str(), "rb");
    struct stat st;
    const bool read = f && fread(&head, sizeof(head), 1, f) == 1 && fstat(fileno(f), &st) == 0;
    if (f)
        fclose(f);
    unlink(bmp.c_str());
    if (!read || head.bfSize != static_cast<uint64_t>(st.st_size) || head.biBitCount != 32 ||
        head.biWidth < 1 || head.biWidth > w || head.biHeight < 1 || head.biHeight > h ||
        head.bfSize != sizeof(head) + 4ull * head.biWidth * head.biHeight)
        abort();
    return 0;
}
