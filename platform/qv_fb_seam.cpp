/*
 * Gives callers the framebuffer's screen information, panning and blanking, from the driver on the
 * panel and from plain files elsewhere. There the size of the open file decides the number of
 * lines, and the pan offset lives in a separate text file, found again from the descriptor through
 * sys_path_of. standin_pan writes that file and standin_var reads it, so a pan shows in the next
 * qv_fb_get_var, also through another descriptor. qv_fb_open does not create the file;
 * qv_fb_standin_create has to come first.
 */
#include "platform/qv_fb_seam.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/qv_files.h"
#include "platform/qv_root.h"

namespace
{

const unsigned k_bpp = 32;
const unsigned k_line_bytes = QV_FB_XRES * 4;

// ---- the stand-in: a plain file with fixed information --------------------

// System path of the file behind fd ("/dev/fb0"), from the descriptor's link.
std::string sys_path_of(int fd)
{
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0)
        return "";
    // readlink adds no terminating zero, so the length it returned bounds the text.
    return qv_unpath(std::string(target, static_cast<size_t>(n)));
}

int standin_fix(int fd, fb_fix_screeninfo* fix)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    memset(fix, 0, sizeof(*fix));
    snprintf(fix->id, sizeof(fix->id), "qv-standin");
    fix->smem_len = static_cast<uint32_t>(st.st_size);
    fix->type = FB_TYPE_PACKED_PIXELS;
    fix->visual = FB_VISUAL_TRUECOLOR;
    fix->ypanstep = 1;
    fix->line_length = k_line_bytes;
    return 0;
}

int standin_var(int fd, fb_var_screeninfo* var)
{
    fb_fix_screeninfo fix;
    if (standin_fix(fd, &fix) != 0)
        return -1;
    memset(var, 0, sizeof(*var));
    var->xres = var->xres_virtual = QV_FB_XRES;
    var->yres = QV_FB_YRES;
    // Two pages, 8,192,000 bytes, over lines of 5120 bytes give 1600 lines.
    var->yres_virtual = fix.smem_len / k_line_bytes;
    var->bits_per_pixel = k_bpp;
    // Offset and length in bits: as a 32-bit value a pixel reads 0xAARRGGBB.
    var->blue = {0, 8, 0};
    var->green = {8, 8, 0};
    var->red = {16, 8, 0};
    var->transp = {24, 8, 0};
    int x = 0, y = 0;
    qv_fb_standin_read_pan(sys_path_of(fd), &x, &y);
    var->xoffset = static_cast<uint32_t>(x);
    var->yoffset = static_cast<uint32_t>(y);
    return 0;
}

// As the driver does: the panned window must lie inside the virtual screen.
int standin_pan(int fd, const fb_var_screeninfo* var)
{
    fb_var_screeninfo cur;
    if (standin_var(fd, &cur) != 0)
        return -1;
    // With 1600 lines, yoffset 800 is the last one accepted: 800 + 800 = 1600, while 801 fails.
    // Sideways panning is refused, as the virtual width equals the visible one.
    if (var->xoffset != 0 || var->yoffset + cur.yres > cur.yres_virtual) {
        errno = EINVAL;
        return -1;
    }
    char text[32];
    int n = snprintf(text, sizeof(text), "%u,%u\n", var->xoffset, var->yoffset);
    if (!qv_replace_file(qv_fb_standin_pan_path(sys_path_of(fd)),
                         std::string(text, static_cast<size_t>(n)))) {
        // The helper's own cleanup can overwrite errno, so callers get a fixed value.
        errno = EIO;
        return -1;
    }
    return 0;
}

std::string fb_name(const std::string& sys_path)
{
    size_t slash = sys_path.rfind('/');
    return slash == std::string::npos ? sys_path : sys_path.substr(slash + 1);
}

}  // namespace

int qv_fb_open(const std::string& sys_path)
{
    return open(qv_path(sys_path).c_str(), O_RDWR | O_CLOEXEC);
}

int qv_fb_blank(int fd, int mode)
{
    if (qv_on_panel())
        return ioctl(fd, FBIOBLANK, mode);
    struct stat st;
    // fstat still makes a bad descriptor fail with -1 and errno set.
    return fstat(fd, &st);  // a plain file has no screen to blank
}

int qv_fb_get_fix(int fd, fb_fix_screeninfo* fix)
{
    return qv_on_panel() ? ioctl(fd, FBIOGET_FSCREENINFO, fix) : standin_fix(fd, fix);
}

int qv_fb_get_var(int fd, fb_var_screeninfo* var)
{
    return qv_on_panel() ? ioctl(fd, FBIOGET_VSCREENINFO, var) : standin_var(fd, var);
}

int qv_fb_pan(int fd, const fb_var_screeninfo* var)
{
    return qv_on_panel() ? ioctl(fd, FBIOPAN_DISPLAY, var) : standin_pan(fd, var);
}

bool qv_fb_standin_create(const std::string& sys_path, int pages)
{
    if (qv_on_panel() || pages < 1)
        return false;
    const std::string path = qv_path(sys_path);
    const off_t size = static_cast<off_t>(QV_FB_PAGE_BYTES) * pages;
    struct stat st;
    // An existing regular file is kept whatever its size, so pages counts for a new file only;
    // another kind of node gives false.
    if (stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode);
    if (!qv_make_dirs(qv_dir_of(path)) || !qv_make_dirs(qv_dir_of(qv_fb_standin_pan_path(sys_path))))
        return false;
    // With O_EXCL this fails, rather than resize the file, when another process creates it after
    // the stat.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, size) == 0;
    // the pages' blocks taken now: a sparse file's first write through the
    // mapping would otherwise need a block then, and a disk short of space
    // at that moment ends the writer with SIGBUS instead of an error here
    const int rc = ok ? posix_fallocate(fd, 0, size) : 0;
    // posix_fallocate returns its error instead of setting errno. The two codes let through cover
    // file systems that cannot reserve blocks; ftruncate has already set the size.
    ok = ok && (rc == 0 || rc == EOPNOTSUPP || rc == EINVAL);
    ok = close(fd) == 0 && ok;
    return ok && qv_replace_file(qv_fb_standin_pan_path(sys_path), "0,0\n");
}

std::string qv_fb_standin_pan_path(const std::string& sys_path)
{
    return qv_path("/sys/class/graphics/" + fb_name(sys_path) + "/pan");
}

void qv_fb_standin_read_pan(const std::string& sys_path, int* xoffset, int* yoffset)
{
    *xoffset = *yoffset = 0;
    std::string text;
    if (qv_read_small_file(qv_fb_standin_pan_path(sys_path), &text))
        sscanf(text.c_str(), "%d,%d", xoffset, yoffset);
}
