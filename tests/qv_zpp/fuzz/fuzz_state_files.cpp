// Any bytes as one of the program's small state and configuration files
// (first byte: which), read as the program reads it at start-up or in its
// settings windows; what it gives stays within its bounds.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drivers/qv_touch.h"
#include "drivers/qv_touch_adjust.h"
#include "machine/qv_statistic.h"
#include "qv_bsp/ethernet_conf.h"
#include "qv_zpp/qv_ver.h"
#include "tests/common/fuzz_env.h"
#include "uilt/emb_path.h"
#include "uilt/qv_factory.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"
#include "uilt/wifi_dat.h"

namespace
{

// Feeds each fuzz input to one of nine readers: the first byte modulo 9 picks the state file, the
// remaining bytes become its content, and the matching reader then runs on it. Where a result has
// a bound, check() aborts when it is broken, so the fuzzer records that input as a crash; other
// calls are run only for the faults they may hit themselves. The environment and the directories
// in g are set up once, before the first input is used, because one of the paths is built from
// g.dir_user.
void check(bool ok)
{
    if (!ok)
        abort();
}

void read_settings()
{
    for (const char* s :
         {SETTING_ENGINEER_ACCESS_CODE, SETTING_BACKUP_ACCESS_CODE, SETTING_FORCE_UPDATE_MARKER}) {
        const std::string v = qv_setting(s);
        check(v.size() == 8 && v.find_first_not_of("0123456789") == std::string::npos);
        // Both outcomes are valid here, so the result is dropped; the call only has to survive the
        // file's content.
        qv_access_code_matches(s, "00000000");
    }
}

void read_statistics()
{
    if (!read_statistic_from_flash())
        return;
    // Each path needs a zero byte inside its own array, otherwise reading it as a string would run
    // on into the memory behind it.
    for (uint32_t i = 0; i < k_statistic_records; i++)
        check(memchr(Statistic_GetHandle(i)->path, 0, sizeof(_STATISTIC::path)) != nullptr);
    check(Statistic_GetStartIndex() < k_statistic_records);
    Statistic_GetCur();
}

void read_versions()
{
    // The sync works on a copy, so whatever it writes to the table cannot reach g_ver and colour
    // later inputs in the same process.
    VER_ITEM table[VER_ITEM_TOL];
    memcpy(table, g_ver, sizeof(table));
    ver_opt_clear();
    ver_resources_other_sync(VER_RECORD_FILE, table, VER_ITEM_TOL);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = [] {
        qv_fuzz::init();
        char arg0[] = "/opt/QV3KA90N/QV3KA90N";
        char* argv[] = {arg0, nullptr};
        g.get_process_dir(1, argv);
        return true;
    }();
    (void)s_ready;
    // One byte is enough: the selector is then present and the chosen file is written with no
    // content.
    if (size < 1)
        return 0;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 9) {
    case 0:
        qv_fuzz::put(SETTINGS_FILE, body, n);
        read_settings();
        break;
    case 1:
        // Bit 7 chooses between the two files: 0x01 writes the name, 0x88 (136 = 15 * 9 + 1) the
        // key. Both are read back either way.
        qv_fuzz::put(data[0] & 0x80 ? WIFI_KEY_FILE : WIFI_NAME_FILE, body, n);
        check(get_wifi_name().size() <= WIFI_DAT_MAX && get_wifi_key().size() <= WIFI_DAT_MAX);
        break;
    case 2:
        qv_fuzz::put(EMB_PATH_FILE, body, n);
        check(get_emb_path().size() <= EMB_PATH_MAX);
        get_emb_info_path();
        break;
    case 3:
        qv_fuzz::put(g.dir_user + "param_user.xml", body, n);
        clear_emb_path(g.dir_user + "param_user.xml");
        break;
    case 4: {
        qv_fuzz::put(data[0] & 0x80 ? "/mnt/factory/qv_factory.dat" : "/mnt/factory/qv_factory_id.dat", body,
                     n);
        check(get_device_code_string().size() == 12);
        break;
    }
    case 5:
        qv_fuzz::put(path_statistic_name, body, n);
        read_statistics();
        break;
    case 6:
        qv_fuzz::put(file_path_adjust, body, n);
        // The values must be finite only when the loader accepts the file.
        if (tp_load_adjdata())
            for (float c : tp_dev.check)
                check(std::isfinite(c));
        break;
    case 7: {
        qv_fuzz::put(ETHERNET_CONF_FILE, body, n);
        ethernet_conf c;
        ethernet_conf_load(&c);
        break;
    }
    default:
        qv_fuzz::put(VER_RECORD_FILE, body, n);
        read_versions();
        break;
    }
    return 0;
}
