/*
 * Builds the devices one after another under the root and folds each result into one flag, so that
 * a failing device does not keep the later ones from being made. Most steps look for the mapped
 * path first, which lets a second caller leave the state of a running program alone. The device
 * contents come from the seams; only the plain files, the folder and the FIFO are made here.
 */
#include "platform/qv_panel_standin.h"

#include <linux/input.h>
#include <sys/stat.h>

#include "platform/qv_evdev_seam.h"
#include "platform/qv_fb_seam.h"
#include "platform/qv_files.h"
#include "platform/qv_i2c_seam.h"
#include "platform/qv_root.h"
#include "platform/qv_touch_standin.h"
#include "platform/qv_uevent_seam.h"

namespace
{

const int k_fb_pages = 2;
const int k_touch_code = 24;
const char* const k_backlight = "/sys/class/backlight/pwm-backlight/brightness";
// The sysfs GPIO interface as it stands once line 64 is exported: plain
// files that take what is written.
const char* const k_gpio_files[] = {"/sys/class/gpio/export", "/sys/devices/virtual/gpio/gpio64/direction",
                                    "/sys/devices/virtual/gpio/gpio64/value"};
const char* const k_phy = "/sys/bus/mdio_bus/devices/4a101000.mdio:00";

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool make_fifo(const std::string& path)
{
    // mkfifo() makes no parent folders, so they come first; a path that exists counts as made.
    return exists(path) || (qv_make_dirs(qv_dir_of(path)) && mkfifo(path.c_str(), 0666) == 0);
}

}  // namespace

bool qv_panel_standin_setup()
{
    if (qv_on_panel())
        return false;
    bool ok = qv_fb_standin_create("/dev/fb0", k_fb_pages);
    // The call stands before "&& ok" here and below: the other way round, an earlier failure would
    // skip it.
    if (!exists(qv_path("/dev/input/event1")))
        ok = qv_evdev_standin_create("/dev/input/event1", {{EV_ABS, {k_touch_code}}}) && ok;
    if (!exists(qv_path("/dev/i2c-1")))
        ok = qv_i2c_standin_set_reply("/dev/i2c-1", qv_touch_standin_reply()) && ok;
    if (!exists(qv_path(k_backlight)))
        ok = qv_make_dirs(qv_dir_of(qv_path(k_backlight))) &&
             qv_replace_file(qv_path(k_backlight), "100\n") && ok;
    // The files start empty.
    for (const char* f : k_gpio_files)
        if (!exists(qv_path(f)))
            ok = qv_make_dirs(qv_dir_of(qv_path(f))) && qv_replace_file(qv_path(f), "") && ok;
    // The PHY is an empty folder.
    ok = qv_make_dirs(qv_path(k_phy)) && ok;
    return make_fifo(qv_uevent_standin_path()) && ok;
}
