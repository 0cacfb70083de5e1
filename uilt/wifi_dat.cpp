/*
 * Keeps the Wi-Fi name and key in two small files and takes older copies out of the parameter
 * file. Writing cuts each text to the byte limit that is also the reader's buffer size, so what
 * was stored fits one read. The clear functions lock the parameter file's family themselves, so a
 * thread already holding it must not call them.
 */
#include "uilt/wifi_dat.h"

#include <cstdio>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

const char* const WIFI_NAME_FILE = "/opt/qv_wifi_name.dat";
const char* const WIFI_KEY_FILE = "/opt/qv_wifi_key.dat";

namespace
{

const char* const k_legacy_node = "已连wifi";

std::string read_dat(const char* path, const char* error_line)
{
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f)
        return "";
    // Needs no terminator, as the string is built from the count; after a read error the bytes got
    // so far are still returned.
    char buf[WIFI_DAT_MAX];
    size_t n = fread(buf, 1, sizeof(buf), f);
    if (ferror(f))
        log::d(error_line);
    fclose(f);
    return std::string(buf, n);
}

// The attribute of the legacy element, emptied in the file.
std::string take_legacy(const char* attr, const char* fail_line)
{
    user_xml* x = user_xml::Inst(e_param_config);
    // Null means no lock is held, so that path returns without Release.
    if (!x) {
        log::d(fail_line);
        return "";
    }
    std::string old = x->get_val(k_legacy_node, attr);
    // An empty value skips the save, so later starts leave the file alone. If saving fails, the
    // old text is still returned.
    if (!old.empty()) {
        x->set_val(k_legacy_node, attr, "");
        if (!x->save())
            log::d("clear_wifi: param_config not saved");
    }
    user_xml::Release();
    return old;
}

}  // namespace

bool set_wifi(const std::string& name, const std::string& key)
{
    bool name_ok = durable_replace(WIFI_NAME_FILE, name.substr(0, WIFI_DAT_MAX));
    if (!name_ok)
        log::d("set_wifi: the name file was not written");
    bool key_ok = durable_replace_mode(WIFI_KEY_FILE, key.substr(0, WIFI_DAT_MAX), WIFI_KEY_MODE);
    if (!key_ok)
        log::d("set_wifi: the key file was not written");
    return name_ok && key_ok;
}

std::string get_wifi_name()
{
    return read_dat(WIFI_NAME_FILE, "Dat file read WiFi name error");
}

std::string get_wifi_key()
{
    return read_dat(WIFI_KEY_FILE, "Dat file read WiFi key error");
}

std::string clear_wifi_name()
{
    return take_legacy("ssid", "严重错误: param_config 加载失败，无法clear_wifi_name()！");
}

std::string clear_wifi_key()
{
    return take_legacy("val", "严重错误: param_config 加载失败，无法clear_wifi_key()！");
}
