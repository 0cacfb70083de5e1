// Any bytes as a design file on the U-disk (first byte: the kind its name
// gives), drawn into a browser cell's thumbnail a step at a time as the
// browser draws it: the drawing ends within the steps a file of its size
// needs.
#include <cstdlib>
#include <cstring>
#include <string>

#include "design/qv_usb_thumb.h"
#include "tests/common/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    if (size < 1)
        return 0;
    const char* const names[] = {"D.DST", "D.DSB", "D.QVP", "D.TXT"};
    const char* name = names[data[0] % 4];
    qv_fuzz::put(std::string("/mnt/udisk/") + name, data + 1, size - 1);
    FILINFO f = {};
    f.fsize = static_cast<uint32_t>(size - 1);
    strcpy(reinterpret_cast<char*>(f.fname), name);
    static uint32_t s_pixels[125 * 153];
    static Usb_Load s_load;
    usb_thumb_file file;
    initusbload(reinterpret_cast<const uint8_t*>("/mnt/udisk/"), &f, &s_load, s_pixels, 125, 153);
    const size_t steps = 2 * (size / USB_LOAD_CHUNK + 1) + 4;
    for (size_t i = 0; i < steps && !usb_load_finished(&s_load); i++)
        drawusbbreviary(&file, &s_load);
    usb_thumb_close(&file);
    if (!usb_load_finished(&s_load))
        abort();
    return 0;
}
