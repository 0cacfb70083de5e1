// Folder listings, counts by extension and the design volume's size.
#include "uilt/fs_opt.h"

#include <dirent.h>
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/img_probe.h"
#include "uilt/log.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

std::vector<FILINFO> v_inf;      // filled by dir_open
std::vector<FILINFO> v_inf_emb;  // filled by dir_open_emb

const char* const k_emb_exts[] = {".dst", ".dsb", ".DST", ".DSB"};
const char* const k_jpeg_tails[] = {".JPG", ".jpg", "jpeg", "JPEG"};
// the design volume's device in df's first column, padded
const std::string k_design_device = std::string("dev/ubi2_0") + std::string(13, ' ');
const int k_df_buf = 1024;

// Entries that are neither folders nor files of their own are not listed.
bool skipped_type(unsigned char t)
{
    return t == DT_FIFO || t == DT_BLK || t == DT_LNK || t == DT_SOCK || t == DT_WHT;
}

// Calls fn for every entry of the folder but ".", ".." and the temporary
// of a durable write ("<name>.tmp": a write under way, or one a kill cut
// short); false when the folder cannot be opened.
bool each_entry(const std::string& mapped_dir, const std::function<void(const dirent*)>& fn)
{
    DIR* d = opendir(mapped_dir.c_str());
    if (!d)
        return false;
    while (const dirent* e = readdir(d)) {
        const bool temporary = e->d_type != DT_DIR && durable_is_temporary(e->d_name);
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && !temporary)
            fn(e);
    }
    closedir(d);
    return true;
}

// A new entry of that name and type; false when the name does not fit (a
// shortened name would no longer open the file).
bool start_entry(FILINFO* f, const dirent* e)
{
    size_t n = strlen(e->d_name);
    if (n >= sizeof(f->fname))
        return false;
    memset(f, 0, sizeof(*f));
    memcpy(f->fname, e->d_name, n + 1);
    f->fattrib = e->d_type;
    return true;
}

void set_time(FILINFO* f, const struct timespec& t)
{
    f->st_mtim.tv_sec = static_cast<int32_t>(t.tv_sec);
    f->st_mtim.tv_nsec = static_cast<int32_t>(t.tv_nsec);
}

// Size and time from the file's status; both stay 0 when it cannot be read.
void stat_entry(FILINFO* f, const std::string& path, bool with_time)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    f->fsize = static_cast<uint32_t>(st.st_size);
    if (with_time)
        set_time(f, st.st_mtim);
}

bool is_jpeg_name(const char* name)
{
    size_t n = strlen(name);
    if (n <= 3)
        return false;
    for (const char* tail : k_jpeg_tails) {
        if (memcmp(name + n - 4, tail, 4) == 0)
            return true;
    }
    return false;
}

// Negative when a goes first, positive when b does, 0 when it does not tell.
int by_kind(const FILINFO& a, const FILINFO& b)
{
    bool da = a.fattrib == k_fattrib_dir, db = b.fattrib == k_fattrib_dir;
    return da == db ? 0 : (da ? -1 : 1);
}

// The later time first; nanoseconds only when asked.
int by_time(const FILINFO& a, const FILINFO& b, bool nanoseconds)
{
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec > b.st_mtim.tv_sec ? -1 : 1;
    if (nanoseconds && a.st_mtim.tv_nsec != b.st_mtim.tv_nsec)
        return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec ? -1 : 1;
    return 0;
}

// Folders first; then the later second first; then names descending.
bool cmp_filinfo(const FILINFO& a, const FILINFO& b)
{
    if (int o = by_kind(a, b))
        return o < 0;
    if (int o = by_time(a, b, false))
        return o < 0;
    return strncmp(reinterpret_cast<const char*>(a.fname), reinterpret_cast<const char*>(b.fname),
                   sizeof(a.fname)) > 0;
}

int name_nocase(const FILINFO& a, const FILINFO& b)
{
    return strcasecmp(reinterpret_cast<const char*>(a.fname), reinterpret_cast<const char*>(b.fname));
}

int read_entry(const std::vector<FILINFO>& list, int i, FILINFO* out)
{
    if (!out || i < 0 || static_cast<size_t>(i) >= list.size())
        return 0;
    *out = list[static_cast<size_t>(i)];
    return 1;
}

// The leading digits of [p, end) as a number; false when there are none.
bool integer_part(const char* p, const char* end, uint32_t* out)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    if (p >= end || !isdigit(static_cast<unsigned char>(*p)))
        return false;
    uint32_t v = 0;
    for (; p < end && isdigit(static_cast<unsigned char>(*p)); p++)
        v = v * 10 + static_cast<uint32_t>(*p - '0');
    *out = v;
    return true;
}

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// The design volume's line of "df -h" (rows run together): size, used,
// available, in megabytes.
void parse_df(const char* text, uint32_t* tol_mb, uint32_t* spare_mb)
{
    const char* p = strstr(text, k_design_device.c_str());
    if (!p)
        return;
    p += k_design_device.size();
    const char* m = strstr(p, "M ");
    if (!m)
        return;
    uint32_t v;
    if (tol_mb && integer_part(p, m, &v))
        *tol_mb = v;
    p = skip_blanks(m + 2);
    while (*p && *p != ' ')
        p++;  // the used space
    p = skip_blanks(p);
    m = strchr(p, 'M');
    if (m && spare_mb && integer_part(p, m, &v))
        *spare_mb = v;
}

}  // namespace

int dir_open(const char* dir)
{
    v_inf.clear();
    const std::string base = qv_path(dir ? dir : "");
    struct stat dir_st;
    bool have_dir_time = stat(base.c_str(), &dir_st) == 0;
    bool opened = each_entry(base, [&](const dirent* e) {
        FILINFO f;
        if (skipped_type(e->d_type) || !start_entry(&f, e))
            return;
        if (e->d_type == DT_DIR) {
            if (have_dir_time)
                set_time(&f, dir_st.st_mtim);
        } else {
            int w, h;
            if (is_jpeg_name(e->d_name) && !img_probe_size(base + e->d_name, &w, &h))
                return;
            stat_entry(&f, base + e->d_name, true);
        }
        v_inf.push_back(f);
    });
    if (!opened)
        return 0;
    std::sort(v_inf.begin(), v_inf.end(), cmp_filinfo);
    return static_cast<int>(v_inf.size());
}

int dir_inf(int i, FILINFO* out)
{
    return read_entry(v_inf, i, out);
}

int dir_open_emb(const char* dir)
{
    v_inf_emb.clear();
    const std::string base = qv_path(dir ? dir : "");
    each_entry(base, [&](const dirent* e) {
        FILINFO f;
        if (skipped_type(e->d_type) || e->d_type == DT_DIR || !b_is_emb_file(e->d_name) ||
            !start_entry(&f, e))
            return;
        stat_entry(&f, base + e->d_name, false);
        v_inf_emb.push_back(f);
    });
    return static_cast<int>(v_inf_emb.size());
}

int dir_inf_emb(int i, FILINFO* out)
{
    return read_entry(v_inf_emb, i, out);
}

bool b_is_emb_file(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    for (const char* ext : k_emb_exts) {
        if (name.rfind(ext) == name.size() - 4)
            return true;
    }
    return false;
}

// Counted from the folder itself rather than through a shell command line,
// so that a folder name from a U-disk cannot change what runs.
uint32_t dir_file_tol_no_sub(const char* dir, const char* const exts[], uint8_t n)
{
    uint32_t total = 0;
    each_entry(qv_path(dir ? dir : ""), [&](const dirent* e) {
        for (uint8_t i = 0; i < n; i++) {
            if (exts[i] && tends_with(e->d_name, std::string(".") + exts[i]))
                total++;
        }
    });
    return total;
}

void fs_get_info(uint32_t* tol_mb, uint32_t* spare_mb)
{
    char out[k_df_buf] = {0};
    if (!shell::cmd_ex("df -h", out, sizeof(out)))
        return;
    parse_df(out, tol_mb, spare_mb);
}

bool compare_filinfo_cpp(const FILINFO& a, const FILINFO& b)
{
    if (int o = by_kind(a, b))
        return o < 0;
    return name_nocase(a, b) < 0;
}

bool compare_filinfo_mtime_desc(const FILINFO& a, const FILINFO& b)
{
    if (int o = by_kind(a, b))
        return o < 0;
    if (int o = by_time(a, b, true))
        return o < 0;
    return name_nocase(a, b) < 0;
}

bool open_to_everyone(const std::string& sys_path)
{
    if (chmod(qv_path(sys_path).c_str(), 0777) == 0)
        return true;
    log::d("chmod 777 %s failed: %s", sys_path.c_str(), strerror(errno));
    return false;
}

bool make_open_folder(const std::string& sys_dir)
{
    const std::string p = qv_path(sys_dir);
    if (!qv_make_dirs(p)) {
        log::d("make_open_folder: cannot create %s: %s", p.c_str(), strerror(errno));
        return false;
    }
    return open_to_everyone(sys_dir);
}
