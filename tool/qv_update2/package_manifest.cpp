/*
 * Checks an unpacked package against a text manifest of "hash size path" lines, sorted by path and
 * closed by "end N". check_package_manifest reads it once from top to bottom and keeps the order,
 * the count and the end line in check, while check_line compares each entry with the file on disk.
 * The first mismatch is logged and ends the check. A manifest that cannot be opened is reported as
 * missing, apart from a failed one, so the caller can treat the two differently.
 */
#include "tool/qv_update2/package_manifest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/qv_root.h"
#include "tool/uilt/log.h"
#include "uilt/user_xml.h"
#include "uilt/xml.h"

namespace tool
{

const char* const k_manifest_name = "qv_manifest.txt";

namespace
{

const size_t k_hex = 2 * SHA256_DIGEST_SIZE;

// Lower case only, because the hash is later compared as text with the "%02x" output of
// sha256_file.
bool is_hex(const std::string& s)
{
    if (s.size() != k_hex)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool is_decimal(const std::string& s)
{
    // Nineteen digits stay below the 64-bit unsigned limit, so strtoull cannot overflow on a
    // string accepted here.
    if (s.empty() || s.size() > 19)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A relative path that stays inside the folder: no empty, "." or ".."
// component, no leading "/".
bool confined(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t a = 0;
    for (;;) {
        size_t b = path.find('/', a);
        const std::string part = path.substr(a, b == std::string::npos ? std::string::npos : b - a);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (b == std::string::npos)
            return true;
        a = b + 1;
    }
}

// Returns the failed result so that a caller can log and leave in one statement.
manifest_result bad(const char* what, const std::string& detail)
{
    log::d("Manifest Error: %s: %s", what, detail.c_str());
    return manifest_result::failed;
}

// A parameter file or its twin, directly in the folder.
bool is_param_file(const std::string& path)
{
    for (int type : user_xml::get_all_param_types()) {
        const std::string name = user_xml::get_filename_by_type(type);
        if (!name.empty() && (path == name || path == name + ".bak"))
            return true;
    }
    return false;
}

bool reads_as_xml(const std::string& file)
{
    xmlDoc* doc = xml::parse(file);
    // A document without a root element counts as unreadable.
    const bool ok = doc && xmlDocGetRootElement(doc);
    if (doc)
        xmlFreeDoc(doc);
    return ok;
}

// One file line checked against the file below folder.
manifest_result check_line(const std::string& folder, const std::string& line, manifest_mode mode)
{
    // Only the first two blanks separate fields, so the path may contain blanks itself.
    const size_t s1 = line.find(' ');
    const size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    if (s2 == std::string::npos)
        return bad("malformed line", line);
    const std::string hash = line.substr(0, s1), size = line.substr(s1 + 1, s2 - s1 - 1),
                      path = line.substr(s2 + 1);
    if (!is_hex(hash) || !is_decimal(size) || !confined(path))
        return bad("malformed line", line);
    const std::string file = folder + "/" + path;
    struct stat st;
    // lstat does not follow a link, so a symbolic link in the file's place is refused even when it
    // points to a regular file.
    if (lstat(qv_path(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return bad("file missing", path);
    // In this mode a parameter file may differ from what the manifest recorded, so size and hash
    // are not compared; it must be non-empty and parse as XML.
    if (mode == manifest_mode::params_merged && is_param_file(path)) {
        if (st.st_size == 0 || !reads_as_xml(file))
            return bad("parameter file unreadable", path);
        return manifest_result::ok;
    }
    // The size comes first because it costs no reading: a truncated file is refused before the
    // hash pass.
    if (static_cast<unsigned long long>(st.st_size) != strtoull(size.c_str(), nullptr, 10))
        return bad("size differs", path);
    std::string got;
    unsigned long long n = 0;
    if (!sha256_file(file, &got, &n))
        return bad("file unreadable", path);
    if (got != hash)
        return bad("hash differs", path);
    return manifest_result::ok;
}

}  // namespace

// Reads in blocks of 64 KiB, so memory use does not grow with the file. On a read error *hex is
// left untouched, while *size holds the bytes read up to then.
bool sha256_file(const std::string& sys_path, std::string* hex, unsigned long long* size)
{
    int fd = open(qv_path(sys_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    sha256_ctx ctx;
    sha256_init(&ctx);
    unsigned char buf[65536];
    *size = 0;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        // A read interrupted by a signal is repeated; it is not a failure of the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        sha256_update(&ctx, static_cast<size_t>(n), buf);
        *size += static_cast<unsigned long long>(n);
    }
    close(fd);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof(digest), digest);
    char text[k_hex + 1];
    // Each call writes two digits and a zero that the next call overwrites. The last zero lands at
    // index 64, which is why text has one byte more than the digits.
    for (size_t i = 0; i < sizeof(digest); i++)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    hex->assign(text, k_hex);
    return true;
}

manifest_result check_package_manifest(const std::string& folder, manifest_mode mode)
{
    const std::string manifest = folder + "/" + k_manifest_name;
    std::ifstream in(qv_path(manifest), std::ios::binary);
    if (!in) {
        log::d("No manifest found: %s (package checked by its layout only)", manifest.c_str());
        return manifest_result::missing;
    }
    std::string line, last_path;
    unsigned long long files = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        // Once the end line is seen nothing may follow, not even an empty line.
        if (ended)
            return bad("lines after the end line", line);
        if (line.compare(0, 4, "end ") == 0) {
            const std::string count = line.substr(4);
            // The count covers the file lines before it: after three files only "end 3" passes, so
            // a lost line shows up even if the rest is intact.
            if (!is_decimal(count) || strtoull(count.c_str(), nullptr, 10) != files)
                return bad("end line does not match", line);
            ended = true;
            continue;
        }
        const size_t s1 = line.find(' ');
        const size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
        // A line with fewer than two blanks gets an empty path. As the first line it is reported
        // as malformed by check_line; later it already fails the order test.
        const std::string path = s2 == std::string::npos ? "" : line.substr(s2 + 1);
        // Strictly ascending byte order, which also rules out listing the same path twice.
        if (files > 0 && !(last_path < path))
            return bad("lines not sorted by path", line);
        if (check_line(folder, line, mode) != manifest_result::ok)
            return manifest_result::failed;
        last_path = path;
        files++;
    }
    // Catches a manifest cut off between lines, and an empty one.
    if (!ended)
        return bad("no end line", manifest);
    log::d("Manifest check pass: %llu files", files);
    return manifest_result::ok;
}

}  // namespace tool
