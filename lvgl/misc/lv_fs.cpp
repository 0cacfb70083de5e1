// File-system drives and the stdio drive X.
//
// Threads: the toolkit's thread only.
#include "lv_fs.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Routes file operations by drive letter to the callbacks of a registered driver. Opening picks
// the driver from the path's first character and stores it with the driver's handle in the file
// object; reading, writing, seeking, telling and closing go through that pair and so need a
// successful open first. Drive X implements the callbacks with C stdio on host paths produced by
// the path map. The list holds pointers to drivers, not copies, so a driver must live as long as
// it is registered or a file of it is open.
static std::vector<lv_fs_drv_t*> s_drvs;
static lv_fs_path_map_cb_t s_map = nullptr;
static lv_fs_drv_t s_stdio_drv;

void lv_fs_set_path_map(lv_fs_path_map_cb_t cb)
{
    s_map = cb;
}

// The map is looked up on each call, so a changed map applies to the next open; a null default map
// leaves the path as it is.
std::string _lv_fs_map_path(const char* path)
{
    lv_fs_path_map_cb_t m = s_map ? s_map : _lv_fs_default_path_map();
    return m ? m(path) : std::string(path);
}

void lv_fs_drv_init(lv_fs_drv_t* drv)
{
    *drv = lv_fs_drv_t{};
}

void lv_fs_drv_register(lv_fs_drv_t* drv)
{
    // A letter occurs once in the list: registering it again replaces the driver in its old place.
    // Files already open keep the driver they were opened with.
    for (lv_fs_drv_t*& d : s_drvs) {
        if (d->letter == drv->letter) {
            d = drv;
            return;
        }
    }
    s_drvs.push_back(drv);
}

lv_fs_drv_t* lv_fs_get_drv(char letter)
{
    for (lv_fs_drv_t* d : s_drvs) {
        if (d->letter == letter)
            return d;
    }
    return nullptr;
}

// A driver without ready_cb counts as ready as soon as it is registered.
bool lv_fs_is_ready(char letter)
{
    lv_fs_drv_t* d = lv_fs_get_drv(letter);
    return d && (!d->ready_cb || d->ready_cb(d));
}

// Drops the letter and one optional colon: "X:/a" and "X/a" both become "/a". The path must not be
// empty, which lv_fs_open checks beforehand.
static const char* real_path(const char* path)
{
    path++;
    if (*path == ':')
        path++;
    return path;
}

lv_fs_res_t lv_fs_open(lv_fs_file_t* file_p, const char* path, lv_fs_mode_t mode)
{
    // Cleared before any check, so after a failed open drv is null and the other calls answer
    // LV_FS_RES_INV_PARAM instead of using a stale handle.
    file_p->file_d = nullptr;
    file_p->drv = nullptr;
    file_p->cache = nullptr;
    if (!path || !path[0])
        return LV_FS_RES_INV_PARAM;
    lv_fs_drv_t* d = lv_fs_get_drv(path[0]);
    if (!d)
        return LV_FS_RES_NOT_EX;
    if (d->ready_cb && !d->ready_cb(d))
        return LV_FS_RES_HW_ERR;
    if (!d->open_cb)
        return LV_FS_RES_NOT_IMP;
    void* f = d->open_cb(d, real_path(path), mode);
    // A driver may report failure either as null or as -1; both end up as LV_FS_RES_UNKNOWN, so
    // the cause is not passed on.
    if (!f || f == (void*)-1)
        return LV_FS_RES_UNKNOWN;
    file_p->drv = d;
    file_p->file_d = f;
    return LV_FS_RES_OK;
}

lv_fs_res_t lv_fs_close(lv_fs_file_t* file_p)
{
    if (!file_p->drv)
        return LV_FS_RES_INV_PARAM;
    // The cast gives both branches of the conditional the type lv_fs_res_t.
    lv_fs_res_t r = file_p->drv->close_cb ? file_p->drv->close_cb(file_p->drv, file_p->file_d)
                                          : (lv_fs_res_t)LV_FS_RES_NOT_IMP;
    // The file object is detached even when closing fails, so a second close returns
    // LV_FS_RES_INV_PARAM and does not reach the driver.
    file_p->file_d = nullptr;
    file_p->drv = nullptr;
    return r;
}

lv_fs_res_t lv_fs_read(lv_fs_file_t* file_p, void* buf, uint32_t btr, uint32_t* br)
{
    if (br)
        *br = 0;
    if (!file_p->drv)
        return LV_FS_RES_INV_PARAM;
    if (!file_p->drv->read_cb)
        return LV_FS_RES_NOT_IMP;
    // The driver gets a valid place for its count even when the caller passes a null br.
    uint32_t tmp = 0;
    lv_fs_res_t r = file_p->drv->read_cb(file_p->drv, file_p->file_d, buf, btr, &tmp);
    if (br)
        *br = tmp;
    return r;
}

lv_fs_res_t lv_fs_write(lv_fs_file_t* file_p, const void* buf, uint32_t btw, uint32_t* bw)
{
    if (bw)
        *bw = 0;
    if (!file_p->drv)
        return LV_FS_RES_INV_PARAM;
    if (!file_p->drv->write_cb)
        return LV_FS_RES_NOT_IMP;
    // As in lv_fs_read, the count is passed on even with an error, so a caller can see a partial
    // write.
    uint32_t tmp = 0;
    lv_fs_res_t r = file_p->drv->write_cb(file_p->drv, file_p->file_d, buf, btw, &tmp);
    if (bw)
        *bw = tmp;
    return r;
}

lv_fs_res_t lv_fs_seek(lv_fs_file_t* file_p, uint32_t pos, lv_fs_whence_t whence)
{
    if (!file_p->drv)
        return LV_FS_RES_INV_PARAM;
    if (!file_p->drv->seek_cb)
        return LV_FS_RES_NOT_IMP;
    return file_p->drv->seek_cb(file_p->drv, file_p->file_d, pos, whence);
}

lv_fs_res_t lv_fs_tell(lv_fs_file_t* file_p, uint32_t* pos)
{
    *pos = 0;
    if (!file_p->drv)
        return LV_FS_RES_INV_PARAM;
    if (!file_p->drv->tell_cb)
        return LV_FS_RES_NOT_IMP;
    return file_p->drv->tell_cb(file_p->drv, file_p->file_d, pos);
}

// The buffer needs one byte per registered drive and one for the terminating zero. Letters come in
// order of first registration.
char* lv_fs_get_letters(char* buf)
{
    size_t i = 0;
    for (lv_fs_drv_t* d : s_drvs)
        buf[i++] = d->letter;
    buf[i] = '\0';
    return buf;
}

// The result points into fn, or to an empty string when there is no dot: "a.tar.gz" gives "gz".
const char* lv_fs_get_ext(const char* fn)
{
    const char* dot = strrchr(fn, '.');
    return dot ? dot + 1 : "";
}

// A failed open leaves out untouched; a later failure leaves in it what was read so far, so its
// content counts only when the result is true.
bool lv_fs_load_file(const char* path, std::string* out, size_t max_size)
{
    lv_fs_file_t f;
    if (lv_fs_open(&f, path, LV_FS_MODE_RD) != LV_FS_RES_OK)
        return false;
    out->clear();
    char buf[16384];
    bool ok = true;
    for (;;) {
        uint32_t br = 0;
        if (lv_fs_read(&f, buf, sizeof(buf), &br) != LV_FS_RES_OK) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the file; a short read alone does not
        // end the loop.
        if (br == 0)
            break;
        // Checked before appending, so out never grows beyond max_size, and a file of exactly that
        // size is accepted. With a limit of 20000, blocks of 16384 and 3616 bytes pass, while
        // 16384 and 3617 fail.
        if (out->size() + br > max_size) {
            ok = false;
            break;
        }
        out->append(buf, br);
    }
    lv_fs_close(&f);
    return ok;
}

static void* stdio_open(lv_fs_drv_t*, const char* path, lv_fs_mode_t mode)
{
    // Write alone creates or empties the file. Both flags together give "rb+", which keeps the
    // content and needs an existing file.
    const char* m = mode == LV_FS_MODE_WR ? "wb" : mode == LV_FS_MODE_RD ? "rb" : "rb+";
    std::string real = _lv_fs_map_path(path);
    return fopen(real.c_str(), m);
}

static lv_fs_res_t stdio_close(lv_fs_drv_t*, void* f)
{
    return fclose((FILE*)f) == 0 ? LV_FS_RES_OK : LV_FS_RES_FS_ERR;
}

static lv_fs_res_t stdio_read(lv_fs_drv_t*, void* f, void* buf, uint32_t btr, uint32_t* br)
{
    *br = (uint32_t)fread(buf, 1, btr, (FILE*)f);
    // A short count at the end of the file is no error; ferror tells the two apart.
    return ferror((FILE*)f) ? LV_FS_RES_FS_ERR : LV_FS_RES_OK;
}

static lv_fs_res_t stdio_write(lv_fs_drv_t*, void* f, const void* buf, uint32_t btw, uint32_t* bw)
{
    *bw = (uint32_t)fwrite(buf, 1, btw, (FILE*)f);
    // Data may still sit in the stdio buffer here, so a write error can first show up when
    // stdio_close flushes it.
    return *bw == btw ? LV_FS_RES_OK : LV_FS_RES_FS_ERR;
}

static lv_fs_res_t stdio_seek(lv_fs_drv_t*, void* f, uint32_t pos, lv_fs_whence_t whence)
{
    int w = whence == LV_FS_SEEK_CUR ? SEEK_CUR : whence == LV_FS_SEEK_END ? SEEK_END : SEEK_SET;
    return fseek((FILE*)f, (long)pos, w) == 0 ? LV_FS_RES_OK : LV_FS_RES_FS_ERR;
}

static lv_fs_res_t stdio_tell(lv_fs_drv_t*, void* f, uint32_t* pos)
{
    // ftell returns -1 on failure, which must not be turned into an unsigned position.
    long p = ftell((FILE*)f);
    if (p < 0)
        return LV_FS_RES_FS_ERR;
    *pos = (uint32_t)p;
    return LV_FS_RES_OK;
}

void lv_fs_stdio_init(void)
{
    // Resetting the driver leaves ready_cb null, so drive X is ready once registered. Calling this
    // again is harmless to the list, as the same letter replaces itself.
    lv_fs_drv_init(&s_stdio_drv);
    s_stdio_drv.letter = 'X';
    s_stdio_drv.open_cb = stdio_open;
    s_stdio_drv.close_cb = stdio_close;
    s_stdio_drv.read_cb = stdio_read;
    s_stdio_drv.write_cb = stdio_write;
    s_stdio_drv.seek_cb = stdio_seek;
    s_stdio_drv.tell_cb = stdio_tell;
    lv_fs_drv_register(&s_stdio_drv);
}

void _lv_fs_deinit(void)
{
    // Only the list is emptied: the path map stays set, and opens return LV_FS_RES_NOT_EX until a
    // drive is registered again.
    s_drvs.clear();
}
