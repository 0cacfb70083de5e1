/*
 * Builds each package path from the global project name and passes it through qv_path before
 * touching the file system. Version data comes either from a fixed-size binary record or from a
 * text matched by a regular expression; both parsers fill the same app_version_info_t, which the
 * comparison then reads field by field. The methods share no stored data, so the caller carries
 * the records from one step to the next and may use a record only after its parser returned true.
 */
#include "qv_zpp/app_updater.h"

#include <regex.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

namespace
{

// clang-format off
const char* const k_package_folders[] = {
    "resources", "share", "top_trace", "win_factory", "win_main", "win_pattern", "win_set",
    "win_set/win_set_engineer", "win_set/win_set_frame", "win_set/win_set_param",
    "win_set/win_set_special_emb", "win_set/win_set_statistic", "win_set/win_set_user",
};
// clang-format on

const char* const k_version_pattern =
    "V([0-9]+\\.[0-9]+\\.[0-9]+)[[:space:]]*&[[:space:]]*([0-9]{8})([a-zA-Z]+)?(_[a-zA-Z0-9]+)?";
// Lower than the record size: a file of 70 or 71 bytes passes this gate and is refused later by
// the full read of 72.
const long k_record_min = 70;

// The field up to its first NUL.
std::string field(const char* f, size_t n)
{
    // strnlen keeps the scan inside the field, so a text that fills it without a NUL does not run
    // into the next one.
    return std::string(f, strnlen(f, n));
}

// An optional group that took no part in the match has offset -1 and gives an empty text.
std::string group(const char* s, const regmatch_t& m)
{
    return m.rm_so < 0 ? std::string() : std::string(s + m.rm_so, static_cast<size_t>(m.rm_eo - m.rm_so));
}

// Compares character by character, which for YYYYMMDD dates is also time order: "20260923" against
// "20261001" differs first at the fifth digit and gives -1.
int compare_texts(const std::string& a, const std::string& b)
{
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

app_updater& app_updater::getInstance()
{
    static app_updater s_inst;
    return s_inst;
}

std::string app_updater::package_dir() const
{
    return "/mnt/udisk/" + g.project_name;
}

bool app_updater::is_update_file_completed()
{
    const std::string dir = package_dir();
    log::d("Verifying path: %s", dir.c_str());
    struct stat st;
    const std::string exe = dir + "/" + g.project_name;
    if (stat(qv_path(exe).c_str(), &st) != 0) {
        log::d("Error: Executable file missing: %s", exe.c_str());
        return false;
    }
    // A parent folder stands before its subfolders in the list, so a missing "win_set" is logged
    // itself and not as one of its children.
    for (const char* sub : k_package_folders) {
        const std::string p = dir + "/" + sub;
        if (stat(qv_path(p).c_str(), &st) != 0) {
            log::d("Error: Missing directory: %s", p.c_str());
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            log::d("Error: Not a directory: %s", p.c_str());
            return false;
        }
    }
    log::d("Structure check pass: %s", dir.c_str());
    return true;
}

// info is written only after every check has passed; on false it keeps its former content.
bool app_updater::parse_appVersionFile(app_version_info_t& info)
{
    const std::string path = package_dir() + "/app_version.dat";
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f) {
        log::d("错误: 无法打开版本文件: %s", path.c_str());
        return false;
    }
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < k_record_min) {
        log::d("错误: 文件大小不正确，期望至少70字节，实际: %lld", static_cast<long long>(st.st_size));
        fclose(f);
        return false;
    }
    // The record holds only char arrays, so its bytes can be read straight into the struct; bytes
    // after the 72nd are ignored.
    app_version_info_t raw;
    bool read_all = fread(&raw, 1, sizeof(raw), f) == sizeof(raw);
    fclose(f);
    if (!read_all) {
        log::d("错误: 读取文件内容失败");
        return false;
    }
    const std::string ver = field(raw.sem_ver, sizeof(raw.sem_ver));
    const std::string date = field(raw.build_date, sizeof(raw.build_date));
    if (ver.empty() || date.empty()) {
        log::d("错误: 必需字段为空");
        return false;
    }
    // The copy reserves one byte for the terminator, so a version filling all 16 bytes keeps its
    // first 15 characters.
    safe_strcpy(info.sem_ver, ver, sizeof(info.sem_ver));
    safe_strcpy(info.build_date, date, sizeof(info.build_date));
    safe_strcpy(info.build_suffix, field(raw.build_suffix, sizeof(raw.build_suffix)),
                sizeof(info.build_suffix));
    safe_strcpy(info.build_user, field(raw.build_user, sizeof(raw.build_user)), sizeof(info.build_user));
    log::d("解析版本信息成功:");
    log::d("版本号: %s", info.sem_ver);
    log::d("构建日期: %s", info.build_date);
    log::d("构建后缀: %s", info.build_suffix);
    log::d("构建用户: %s", info.build_user);
    return true;
}

// The pattern is not anchored, so the version may stand anywhere in the text. "V1.2.3 &
// 20260923D_abc" gives "1.2.3", "20260923", "D" and "abc".
bool app_updater::parse_app_version_string(const char* s, app_version_info_t& info)
{
    if (!s) {
        log::d("错误: 版本字符串为空指针");
        return false;
    }
    regex_t re;
    if (regcomp(&re, k_version_pattern, REG_EXTENDED) != 0) {
        log::d("正则表达式编译失败");
        return false;
    }
    // Slot 0 is the whole match, slots 1 to 4 the groups of the pattern.
    regmatch_t m[5];
    int rc = regexec(&re, s, 5, m, 0);
    if (rc != 0) {
        if (rc != REG_NOMATCH) {
            char err[128];
            regerror(rc, &re, err, sizeof(err));
            log::d("正则匹配错误: %s", err);
        }
        regfree(&re);
        return false;
    }
    // The offsets in m refer to s, not to the compiled pattern, so they stay valid after this.
    regfree(&re);
    const std::string suffix = group(s, m[3]);
    const std::string user = group(s, m[4]);
    safe_strcpy(info.sem_ver, group(s, m[1]), sizeof(info.sem_ver));
    safe_strcpy(info.build_date, group(s, m[2]), sizeof(info.build_date));
    safe_strcpy(info.build_suffix, suffix.empty() ? "null" : suffix, sizeof(info.build_suffix));
    // The fourth group includes its leading underscore, which substr(1) drops.
    safe_strcpy(info.build_user, user.empty() ? "unknown" : user.substr(1), sizeof(info.build_user));
    log::d("parse string sem_ver :%s", info.sem_ver);
    log::d("parse string build_date :%s", info.build_date);
    log::d("parse string build_suffix :%s", info.build_suffix);
    log::d("parse string build_user :%s", info.build_user);
    return true;
}

// Numbers decide first, then the date, then the suffix; the build user is not compared. "1.10.0"
// beats "1.9.3" because 10 and 9 are compared as integers.
int app_updater::app_compare_versions(const app_version_info_t& a, const app_version_info_t& b)
{
    std::vector<int> va = parse_app_version(field(a.sem_ver, sizeof(a.sem_ver)));
    std::vector<int> vb = parse_app_version(field(b.sem_ver, sizeof(b.sem_ver)));
    // A missing part counts as 0, so "1.2" equals "1.2.0".
    for (size_t i = 0; i < va.size() || i < vb.size(); i++) {
        int x = i < va.size() ? va[i] : 0;
        int y = i < vb.size() ? vb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    const std::string da = trim(field(a.build_date, sizeof(a.build_date)));
    const std::string db = trim(field(b.build_date, sizeof(b.build_date)));
    if (da != db)
        return compare_texts(da, db);
    const std::string sa = trim(field(a.build_suffix, sizeof(a.build_suffix)));
    const std::string sb = trim(field(b.build_suffix, sizeof(b.build_suffix)));
    // A record without a suffix ranks below one that has it.
    if (sa.empty() || sb.empty())
        return sa.empty() == sb.empty() ? 0 : (sa.empty() ? -1 : 1);
    return compare_texts(sa, sb);
}

bool app_updater::force_update_marked(const std::string& marker)
{
    const std::string path = package_dir() + "/qv_forceupdate.txt";
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f)
        return false;
    char line[64] = {};
    bool got = fgets(line, sizeof(line), f) != nullptr;
    fclose(f);
    if (!got)
        return false;
    std::string first = line;
    // Only the end is stripped; a leading blank stays and prevents a match.
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r' || first.back() == ' '))
        first.pop_back();
    // Without the empty test, a blank first line would match an empty marker.
    if (marker.empty() || first != marker)
        return false;
    log::d("Force update detected! marker file %s", path.c_str());
    return true;
}

std::string app_updater::trim(const std::string& s)
{
    const char* blanks = " \t\n\r\f\v";
    size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

void app_updater::safe_strcpy(char* dest, const std::string& s, size_t size)
{
    if (!dest || size == 0)
        return;
    // size - 1 cannot wrap here, since size 0 has already returned.
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    memcpy(dest, s.data(), n);
    dest[n] = '\0';
}

std::vector<int> app_updater::parse_app_version(const std::string& s)
{
    std::vector<int> out;
    size_t start = 0;
    // The <= admits one last empty part, so "1." gives 1, 0 and an empty text gives a single 0.
    while (start <= s.size()) {
        size_t dot = s.find('.', start);
        std::string part = s.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        out.push_back(static_cast<int>(strtol(part.c_str(), nullptr, 10)));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return out;
}
