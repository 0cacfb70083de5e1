// Any bytes as the user parameter file the boot launcher reads the screen
// rotation from, line by line: the rotation is one the screen has.
#include <cstdlib>

#include "tests/common/fuzz_env.h"
#include "tool/qv_app_launcher/launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    qv_fuzz::put(tool::ROTATE_CONFIG_PATH, data, size);
    const int r = tool::get_screen_rotate(tool::ROTATE_CONFIG_PATH);
    if (r != 0 && r != 90 && r != 180 && r != 270)
        abort();
    return 0;
}
