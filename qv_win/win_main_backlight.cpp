#include "qv_win/win_main_backlight.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/qv_root.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "uilt/log.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

const char* const k_backlight = "/sys/class/backlight/pwm-backlight/brightness";

}  // namespace

bool stored_brightness(long* v)
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return false;
    *v = strtol(x->get_val(SETTING_BRIGHTNESS, "val").c_str(), nullptr, 10);
    user_xml::Release();
    return true;
}

// The level is appended to the backlight's brightness file as "echo" would
// append it, written straight into the file (no shell is started for it).
bool apply_brightness(long setting)
{
    const std::string line = tprintf("%d\n", backlight_level(setting));
    const int fd = open(qv_path(k_backlight).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::d("win_main: the backlight cannot be opened");
        return false;
    }
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed)
        log::d("win_main: the backlight level was not written");
    return written && closed;
}
