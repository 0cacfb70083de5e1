// The page shown to a BMP on the U-disk.
#include "design/qv_screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

std::string shot_name(time_t now)
{
    struct tm t;
    // UTC, not local time. The name has no date, so a shot at the same second of another day
    // replaces the older file; 14:05:09 gives 14_05_09.bmp.
    gmtime_r(&now, &t);
    char name[64];
    snprintf(name, sizeof(name), "/mnt/udisk/%02d_%02d_%02d.bmp", t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

bool write_shot(FILE* f, const uint32_t* page)
{
    _BMP_HEAD head{{'B', 'M'}, SCR_BMP_SIZE, 0, 0, sizeof(_BMP_HEAD) + sizeof(_BMP_INFO)};
    _BMP_INFO info{sizeof(_BMP_INFO), QV_FB_XRES, QV_FB_YRES, 1, 24, 0, 0, 0, 0, 0, 0};
    if (fwrite(&head, sizeof(head), 1, f) != 1 || fwrite(&info, sizeof(info), 1, f) != 1)
        return false;
    // Rows are written without padding, while BMP wants them in multiples of 4 bytes, so
    // QV_FB_XRES * 3 must be one.
    uint8_t row[QV_FB_XRES * 3];
    // With a positive height a BMP stores its bottom row first.
    for (int y = QV_FB_YRES - 1; y >= 0; y--) {
        const uint8_t* src = (const uint8_t*)(page + (size_t)y * QV_FB_XRES);
        for (int x = 0; x < QV_FB_XRES; x++)
            memcpy(row + 3 * x, src + 4 * x, 3);  // blue, green, red
        if (fwrite(row, sizeof(row), 1, f) != 1)
            return false;
    }
    return true;
}

}  // namespace

bool ScrToBmp()
{
    return ScrToBmpAt(time(nullptr));
}

bool ScrToBmpAt(time_t now)
{
    if (qv_udisk_tol() < 1)
        return false;
    log::d("s1=%d,s2=%d", (int)sizeof(_BMP_HEAD), (int)sizeof(_BMP_INFO));
    // Read once, so that all rows come from the same page.
    const uint32_t* page = plcd_cur;  // the page shown may change meanwhile
    if (!page)
        return false;
    const std::string name = shot_name(now), path = qv_path(name);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        log::d("ScrToBmp: cannot create %s", name.c_str());
        return false;
    }
    bool ok = write_shot(f, page);
    // Closed in either case, and before ok is tested: buffered data may fail to reach the disk
    // only here.
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        log::d("ScrToBmp: write failed, %s removed", name.c_str());
        unlink(path.c_str());
    }
    return ok;
}
