// The empty design record and the start-up load of the current one.
#include "machine/qv_embinfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/qv_paramflash.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

_EMB_INFO g_emb_info;

void InitEmbInfo(unsigned short mem_No, _EMB_INFO* info)
{
    memset(info, 0, sizeof(*info));
    _EMB_BASE& b = info->emb_base;
    b.mem_No = mem_No;
    b.xrate = 100;
    b.yrate = 100;
    b.xrepeat = 1;
    b.yrepeat = 1;
}

bool LoadEmbInfoFile(const std::string& sys_path, _EMB_INFO* info)
{
    // Cleared before the first possible return, so an empty path or a failed open already reads as
    // "no design" while the rest of the record stays untouched.
    info->emb_base.mem_No = 0;
    if (sys_path.empty())
        return false;
    FILE* f = fopen(qv_path(sys_path).c_str(), "rb");
    if (!f) {
        log::d("design record %s: cannot open (%s)", sys_path.c_str(), strerror(errno));
        return false;
    }
    struct stat st = {};
    // Checked before fread writes anything: a file one byte too long or too short is refused with
    // only mem_No changed.
    bool ok = fstat(fileno(f), &st) == 0 && st.st_size == (off_t)sizeof(*info);
    if (!ok) {
        log::d("design record %s: %lld bytes, a record has %u", sys_path.c_str(), (long long)st.st_size,
               (unsigned)sizeof(*info));
    } else if (fread(info, sizeof(*info), 1, f) != 1) {
        log::d("design record %s: read failed", sys_path.c_str());
        ok = false;
    }
    fclose(f);
    if (!ok) {
        // A failed fread may have filled part of the record, a non-zero number included, so the
        // mark is set again.
        info->emb_base.mem_No = 0;
        return false;
    }
    info->filepath[sizeof(info->filepath) - 1] = 0;
    info->filename[sizeof(info->filename) - 1] = 0;
    return true;
}

void GetEmbInfo(_EMB_INFO* info)
{
    Flash_ReadParam(PARAM_EMB_INFO, reinterpret_cast<unsigned char*>(info));
    // mem_No is the one failure signal looked at here; InitEmbInfo also wipes whatever a partial
    // read left behind.
    if (info->emb_base.mem_No == 0)
        InitEmbInfo(0, info);
}
