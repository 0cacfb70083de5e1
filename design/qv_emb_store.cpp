/*
 * Turns a run of stitch words and its summary into a DST file and a sidecar and hands both to the
 * caller's group. The file is built in the shared output image first, because the thumbnail in the
 * sidecar is drawn from those finished bytes and not from the words. Nothing here commits the
 * group, so a number already chosen can still look free on disk; the caller lists such numbers in
 * taken.
 */
#include "design/qv_emb_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "design/qv_devide_image.h"
#include "design/qv_embmemory.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

constexpr uint16_t k_sidecar_mem_no = 1;
const uint8_t k_end_record[4] = {0x00, 0x00, 0xF3, 0x1A};
static_assert(EMB_THUMB_W * EMB_THUMB_H * 4 <= EMB_INFO_IMAGE_SIZE, "thumbnail fits the record");

bool exists(const std::string& sys_path)
{
    FILE* f = fopen(qv_path(sys_path).c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

// Header and records into the output image; the file's size, 0 when it
// does not fit.
uint32_t build_image(const _FLOWER_INFO& info, const uint16_t* begin, const uint16_t* end)
{
    uint8_t* out = MEM_DEVIDE_COMBINE_FILE_ADDR;
    const size_t cap = MEM_DEVIDE_COMBINE_FILE_ADDR_SIZE - DST_HEADER_SIZE;
    // Blanks first, since the header writer fills only its own fields and leaves the bytes between
    // them alone.
    memset(out, ' ', DST_HEADER_SIZE);
    SetDstDsbHeader(&info, out);
    // The encoder moves this copy forward as it reads; the words themselves are not written.
    uint16_t* at = const_cast<uint16_t*>(begin);
    const long n = DecodeToDstFile(&at, end, out + DST_HEADER_SIZE, cap);
    if (n < 0)
        return 0;
    size_t len = (size_t)n;
    // An end word inside the range has already produced these four bytes. Two plain moves without
    // one give 6 bytes, and the record added here makes the file 512 + 10 = 522 bytes.
    const bool closed = len >= 4 && memcmp(out + DST_HEADER_SIZE + len - 4, k_end_record, 4) == 0;
    if (!closed) {
        if (len + 4 > cap)
            return 0;
        memcpy(out + DST_HEADER_SIZE + len, k_end_record, 4);
        len += 4;
    }
    return (uint32_t)(DST_HEADER_SIZE + len);
}

void fill_sidecar(_EMB_INFO* rec, const _FLOWER_INFO& info, uint32_t file_size, const std::string& name)
{
    memset(rec, 0, sizeof(*rec));
    InitEmbInfo(k_sidecar_mem_no, rec);
    _DEVIDE_IMAGE img;
    init_devide_image(&img, reinterpret_cast<uint32_t*>(rec->image), EMB_THUMB_W, EMB_THUMB_H,
                      (uint32_t)(info.xn + info.xp), (uint32_t)(info.yn + info.yp));
    load_devide_image(&img, &info, MEM_DEVIDE_COMBINE_FILE_ADDR, file_size);
    _EMB_BASE& b = rec->emb_base;
    b.filesize = file_size;
    // Clamped because the fields have 16 bits: 70000 is stored as 65535 and does not wrap to 4464.
    b.cur_xplusa = b.src_xplusa = (uint16_t)std::min(info.xp, 0xFFFF);
    b.cur_xnegative = b.src_xnegative = (uint16_t)std::min(info.xn, 0xFFFF);
    b.cur_yplusa = b.src_yplusa = (uint16_t)std::min(info.yp, 0xFFFF);
    b.cur_ynegative = b.src_ynegative = (uint16_t)std::min(info.yn, 0xFFFF);
    b.cur_colors = b.src_colors = (uint16_t)info.co;
    b.cur_stitches = b.src_stitches = (uint32_t)info.st;
    snprintf(rec->filepath, sizeof(rec->filepath), "%s", EMB_STORE_FOLDER);
    snprintf(rec->filename, sizeof(rec->filename), "%s", name.c_str());
}

}  // namespace

std::string emb_store_name(const char* pattern, int n)
{
    char name[64];
    snprintf(name, sizeof(name), pattern, (unsigned)n);
    return name;
}

int emb_store_free_number(const char* pattern, const std::vector<int>& taken)
{
    // Counting from 1 on each call fills gaps in the numbering first.
    for (int n = 1; n <= EMB_STORE_MAX_NUMBER; n++)
        if (std::find(taken.begin(), taken.end(), n) == taken.end() &&
            !exists(std::string(EMB_STORE_FOLDER) + emb_store_name(pattern, n)))
            return n;
    return 0;
}

int emb_store_add(durable_group& group, const std::string& name, const _FLOWER_INFO& info,
                  const uint16_t* begin, const uint16_t* end)
{
    const uint32_t size = build_image(info, begin, end);
    if (size == 0) {
        log::d("emb_store: %s does not fit the output image", name.c_str());
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    // The record holds at least 125 * 153 * 4 = 76500 thumbnail bytes, so it is kept off the
    // stack.
    std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO);
    fill_sidecar(rec.get(), info, size, name);
    const std::string path = std::string(EMB_STORE_FOLDER) + name;
    // the sidecar first: the design goes into place only after it
    if (!group.add(path + ".inf", rec.get(), sizeof(*rec)) ||
        !group.add(path, MEM_DEVIDE_COMBINE_FILE_ADDR, size)) {
        log::d("emb_store: %s cannot be written", name.c_str());
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    return ERROR_NOTHING;
}
