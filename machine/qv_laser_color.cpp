// The laser colour file and the laser tables.
#include "machine/qv_laser_color.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd_table.h"
#include "platform/qv_root.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/le_bytes.h"
#include "uilt/log.h"

_LASER_COLOR_INFO g_laser_color_info[LASER_COLOR_ITEMS];
// Null entries are skipped by call(), so the tables can be sent with none of the hooks set.
laser_send_ui_hooks g_laser_send_ui = {nullptr, nullptr, nullptr, nullptr};

namespace
{

void sleep_us(uint32_t us)
{
    usleep(us);
}

// ---- file layout --------------------------------------------------------------------------------

const char s_magic[4] = {'L', 'C', 'I', '1'};
const char s_suffix[] = ".lci";
constexpr uint16_t LCI_VERSION = 2;
constexpr uint16_t LCI_HEADER_SIZE = 16;
constexpr uint16_t LCI_ITEM_SIZE = 8;
constexpr uint16_t LCI_ITEM_SIZE_MAX = 256;
// The writer sets bits 0 and 1, while the reader tests bit 1 alone.
constexpr uint8_t LCI_FLAGS_CRC = 3;  // bit 1: a check value follows the items
constexpr uint8_t LCI_FLAG_HAS_CRC = 0x02;
constexpr uint16_t LCI_CRC_SIZE = 4;

// Decoded header values, not the file layout: parse_header does not look at the version (bytes 4
// and 5) or at byte 12.
struct lci_header {
    uint16_t header_size;
    uint16_t item_size;
    uint16_t item_count;
    uint8_t flags;
    uint16_t ext_len;
};

void put16(std::string& out, uint16_t v)
{
    out.push_back((char)(v & 0xFF));
    out.push_back((char)(v >> 8));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, (uint16_t)(v & 0xFFFF));
    put16(out, (uint16_t)(v >> 16));
}

// The header as read; false for one a reader cannot use.
bool parse_header(const uint8_t* h, lci_header* out)
{
    if (memcmp(h, s_magic, sizeof(s_magic)) != 0)
        return false;
    out->header_size = le16(h + 6);
    out->item_size = le16(h + 8);
    out->item_count = le16(h + 10);
    out->flags = h[13];
    out->ext_len = le16(h + 14);
    // A header longer than 16 bytes is accepted because read_items seeks to header_size. The upper
    // item limit equals the item buffer there, so a larger item size would overrun it.
    return out->header_size >= LCI_HEADER_SIZE && out->item_size >= 1 &&
           out->item_size <= LCI_ITEM_SIZE_MAX && out->item_count >= 1;
}

// One item of item_size bytes into the record: the four u16 of the 8-byte
// layout, or the 6-byte layout with one-byte light values.
void convert_item(const uint8_t* b, uint16_t item_size, _LASER_COLOR_INFO* item)
{
    // Bytes past the eighth are ignored. A 6-byte item 80, 20, 0xE8, 0x03, 0x64, 0x00 gives lights
    // 80 and 20 and speeds 1000 and 100; below six bytes the record keeps its defaults.
    if (item_size >= 8) {
        item->lasermaxlight = le16(b);
        item->laserminlight = le16(b + 2);
        item->lasermaxspeed = le16(b + 4);
        item->laserminspeed = le16(b + 6);
    } else if (item_size >= 6) {
        item->lasermaxlight = b[0];
        item->laserminlight = b[1];
        item->lasermaxspeed = le16(b + 2);
        item->laserminspeed = le16(b + 4);
    }
}

// Leaves the position at the end of the file, so the caller has to seek before it reads on.
long file_size(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    return ftell(f);
}

// The items and the check value of an open file. Whatever goes wrong, the
// table keeps defaults or the items read so far; a wrong check value resets
// it to defaults.
void read_items(FILE* f, _LASER_COLOR_INFO* out, int count)
{
    uint8_t head[LCI_HEADER_SIZE];
    lci_header h;
    if (fread(head, 1, sizeof(head), f) != sizeof(head) || !parse_header(head, &h))
        return;
    long size = file_size(f);
    // Everything the header promises must be present before the first item is converted: with
    // 1,000 items of 8 bytes and a check value that is 16 + 8000 + 4 = 8020 bytes. Extra bytes at
    // the end are tolerated.
    if (size < 0 || (unsigned long)size <
                        (unsigned long)h.header_size + (unsigned long)h.item_size * h.item_count + h.ext_len)
        return;
    if (fseek(f, h.header_size, SEEK_SET) != 0)
        return;
    uint32_t crc = 0;
    uint8_t item[LCI_ITEM_SIZE_MAX];
    // Runs over all items of the file even when count is smaller, since the check value covers the
    // raw bytes of them all and lies behind them.
    for (int i = 0; i < h.item_count; i++) {
        if (fread(item, 1, h.item_size, f) != h.item_size)
            return;
        crc = laser_crc32_update(crc, item, h.item_size);
        if (i < count)
            convert_item(item, h.item_size, &out[i]);
    }
    // Without the flag, or with fewer than four extra bytes, there is nothing to compare and the
    // items are kept as read.
    if (!(h.flags & LCI_FLAG_HAS_CRC) || h.ext_len < LCI_CRC_SIZE)
        return;
    uint8_t stored[LCI_CRC_SIZE];
    if (fread(stored, 1, sizeof(stored), f) != sizeof(stored)) {
        InitLaserColorInfoDefault(out, count);
        return;
    }
    if (le32(stored) != crc) {
        log::d("ReadLaserColorInfoFile: crc mismatch, file=%u calc=%u", le32(stored), crc);
        InitLaserColorInfoDefault(out, count);
    }
}

// The whole file image: header, 1,000 items, check value.
std::string file_image(const _LASER_COLOR_INFO* items, int count, bool with_crc)
{
    std::string out(s_magic, sizeof(s_magic));
    put16(out, LCI_VERSION);
    put16(out, LCI_HEADER_SIZE);
    put16(out, LCI_ITEM_SIZE);
    put16(out, LASER_COLOR_ITEMS);
    out.push_back(1);  // align_size
    out.push_back((char)(with_crc ? LCI_FLAGS_CRC : 0));
    put16(out, with_crc ? LCI_CRC_SIZE : 0);
    uint32_t crc = 0;
    // The number of items written is fixed: positions from count onward go out as zeros, and
    // records past 1,000 are dropped.
    for (int i = 0; i < LASER_COLOR_ITEMS; i++) {
        const _LASER_COLOR_INFO item = i < count ? items[i] : _LASER_COLOR_INFO{0, 0, 0, 0};
        // Marks where this item starts, so each update takes in its 8 bytes alone. The data
        // pointer is fetched again each time because appending can move the string.
        const size_t at = out.size();
        put16(out, item.lasermaxlight);
        put16(out, item.laserminlight);
        put16(out, item.lasermaxspeed);
        put16(out, item.laserminspeed);
        if (with_crc)
            crc = laser_crc32_update(crc, reinterpret_cast<const uint8_t*>(out.data()) + at, LCI_ITEM_SIZE);
    }
    if (with_crc)
        put32(out, crc);
    return out;
}

}  // namespace

void (*g_p_sleep_us)(uint32_t us) = sleep_us;

bool build_laser_color_file_path(const char* path, const char* fname, const char* suffix, char* out,
                                 size_t out_size)
{
    if (!path || !fname || !suffix || !out || out_size == 0)
        return false;
    // Cleared before the slash test, so a refused name leaves an empty string rather than an old
    // path.
    memset(out, 0, out_size);
    if (strchr(fname, '/'))
        return false;
    // No separator is inserted, so a directory in path has to end with one. A result that does not
    // fit with its terminator is refused, not truncated.
    int n = snprintf(out, out_size, "%s%s%s", path, fname, suffix);
    if (n <= 0 || (size_t)n >= out_size) {
        memset(out, 0, out_size);
        return false;
    }
    return true;
}

void InitLaserColorInfoDefault(_LASER_COLOR_INFO* items, int count)
{
    if (!items || count <= 0)
        return;
    memset(items, 0, sizeof(*items) * (size_t)count);
}

uint32_t laser_crc32_update(uint32_t crc, const uint8_t* data, size_t n)
{
    // zlib's crc32 can be chained: starting at 0 and feeding item after item gives the same value
    // as one pass over all the bytes.
    return (uint32_t)crc32(crc, data, (uInt)n);
}

// True says that the arguments were usable, not that a file was read: an absent, short or
// mismatching file also returns true. The caller then finds zeros, or the items read before a
// failure.
bool ReadLaserColorInfoFile(const char* path, const char* fname, _LASER_COLOR_INFO* out_items, int count)
{
    if (!out_items || count <= 0)
        return false;
    InitLaserColorInfoDefault(out_items, count);
    char file[LASER_COLOR_PATH_SIZE];
    if (!build_laser_color_file_path(path, fname, s_suffix, file, sizeof(file))) {
        log::d("ReadLaserColorInfoFile: invalid path/fname");
        return false;
    }
    FILE* f = fopen(qv_path(file).c_str(), "rb");
    if (!f)
        return true;
    read_items(f, out_items, count);
    fclose(f);
    return true;
}

bool LaserColorInfoFileImage(const char* path, const char* fname, const _LASER_COLOR_INFO* items, int count,
                             bool with_crc, std::string* file, std::string* image)
{
    char name[LASER_COLOR_PATH_SIZE];
    if (!items || count <= 0 || !build_laser_color_file_path(path, fname, s_suffix, name, sizeof(name)))
        return false;
    // Keeps room for a ".tmp" suffix and the terminator, so the longest accepted name has
    // LASER_COLOR_TMP_PATH_MAX - 5 characters. Both outputs are still unchanged when it is
    // refused.
    if (strlen(name) + strlen(".tmp") >= LASER_COLOR_TMP_PATH_MAX)
        return false;
    *file = name;
    *image = file_image(items, count, with_crc);
    return true;
}

bool WriteLaserColorInfoFile(const char* path, const char* fname, const _LASER_COLOR_INFO* items, int count,
                             bool with_crc)
{
    std::string file, image;
    return LaserColorInfoFileImage(path, fname, items, count, with_crc, &file, &image) &&
           durable_replace(file, image);
}

void usleep_with_gif_refresh(uint32_t total_us)
{
    const uint32_t slice = 10000;
    while (total_us > 0) {
        // 25,000 us becomes slices of 10,000, 10,000 and 5,000 with a repaint after each; taking
        // the smaller value also keeps the unsigned total from wrapping below zero.
        const uint32_t us = total_us < slice ? total_us : slice;
        g_p_sleep_us(us);
        total_us -= us;
        busy_repaint();
    }
}

namespace
{

void call(void (*fn)())
{
    if (fn)
        fn();
}

// The four tables outlive the sends, which are not waited for.
uint16_t s_laser_tables[4][LASER_COLOR_ITEMS];

}  // namespace

void SendLaserColorParam()
{
    // Splits the records into one array per field, since each field goes to the board as a block
    // of its own.
    for (int i = 0; i < LASER_COLOR_ITEMS; i++) {
        s_laser_tables[0][i] = g_laser_color_info[i].lasermaxlight;
        s_laser_tables[1][i] = g_laser_color_info[i].laserminlight;
        s_laser_tables[2][i] = g_laser_color_info[i].lasermaxspeed;
        s_laser_tables[3][i] = g_laser_color_info[i].laserminspeed;
    }
    struct table_send {
        uint8_t sub;
        uint32_t pause_us;
    };
    static const table_send sends[4] = {
        {.sub = BLOCK_LASER_LIGHT_MAX, .pause_us = 500000},
        {.sub = BLOCK_LASER_LIGHT_MIN, .pause_us = 500000},
        {.sub = BLOCK_LASER_SPEED_MAX, .pause_us = 800000},
        {.sub = BLOCK_LASER_SPEED_MIN, .pause_us = 800000},
    };
    call(g_laser_send_ui.blink_pause);
    call(g_laser_send_ui.busy_show);
    // The sends are not waited for, so the pause after each one spaces them out. The pauses add up
    // to 2.6 s, during which the calling thread stays here and only repaints.
    for (int t = 0; t < 4; t++) {
        SendParamBlockToBoard(sends[t].sub, s_laser_tables[t], sizeof(s_laser_tables[t]), false);
        usleep_with_gif_refresh(sends[t].pause_us);
    }
    call(g_laser_send_ui.busy_hide);
    call(g_laser_send_ui.blink_resume);
}
