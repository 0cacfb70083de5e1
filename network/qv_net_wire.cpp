/*
 * Reads and writes the fixed fields of a packet header in place and unpacks a received header into
 * a _head. Each setter touches just its own bytes, so bytes nobody sets keep what the buffer held
 * before. The file name, file number, status block and thumbnail size all start at offset 13, so
 * one packet can carry just one of them. No function here checks a length: the caller's buffer
 * must hold the whole header.
 */
#include "network/qv_net_wire.h"

#include <cctype>
#include <cstring>

#include "uilt/log.h"
#include "uilt/text_encoding.h"

void SetNetProtocolType(uint8_t* buf, uint16_t type, uint16_t order)
{
    net_put16(buf + NET_AT_TYPE, type);
    SetNetOrderNum(buf, order);
}

uint16_t GetNetProtocolType(const uint8_t* buf)
{
    return net_get16(buf + NET_AT_TYPE);
}

void SetNetOrderNum(uint8_t* buf, uint16_t order)
{
    net_put16(buf + NET_AT_ORDER, order);
}

uint16_t GetNetOrderNum(const uint8_t* buf)
{
    return net_get16(buf + NET_AT_ORDER);
}

void SetNetDataSize(uint8_t* buf, uint64_t size)
{
    net_put32(buf + NET_AT_DATA_SIZE, net_saturate32(size));
}

uint32_t GetNetDataSize(const uint8_t* buf)
{
    return net_get32(buf + NET_AT_DATA_SIZE);
}

void SetNetDataBlockNo(uint8_t* buf, uint32_t no)
{
    net_put32(buf + NET_AT_BLOCK_NO, no);
}

uint32_t GetNetDataBlockNo(const uint8_t* buf)
{
    return net_get32(buf + NET_AT_BLOCK_NO);
}

void SetNetDataFinishMark(uint8_t* buf, bool last)
{
    buf[NET_AT_FINISH] = last ? 1 : 0;
}

void GetNetFileName(const uint8_t* buf, uint8_t* name)
{
    memcpy(name, buf + NET_AT_FILE_NAME, NET_NAME_WIRE);
}

uint16_t GetNetFileMemoryNo(const uint8_t* buf)
{
    return net_get16(buf + NET_AT_FILE_NO);
}

void SetNetEquipStatus(uint8_t* buf, uint16_t designs, uint16_t mem_no, uint64_t total, uint64_t spare)
{
    uint8_t* s = buf + NET_AT_STATUS;
    net_put16(s, designs);
    // The top bit is the ready bit, which leaves 15 bits for the number: 0x0123 goes out as 0x81
    // 0x23, and a number above 0x7FFF loses its top bit.
    s[4] = static_cast<uint8_t>(0x80 | ((mem_no >> 8) & 0x7F));  // ready, always
    s[5] = static_cast<uint8_t>(mem_no);
    net_put32(s + 6, net_saturate32(total));
    net_put32(s + 10, net_saturate32(spare));
}

void SetQvcXYSize(uint8_t* buf, uint32_t x, uint32_t y)
{
    net_put32(buf + NET_AT_BMP_XY, x);
    net_put32(buf + NET_AT_BMP_XY + 4, y);
}

void SetNetFileNum(uint8_t* buf, uint16_t n)
{
    net_put16(buf + NET_AT_LIST_COUNT, n);
}

void SetNetBlockSize(uint8_t* buf, uint16_t n)
{
    net_put16(buf + NET_AT_BLOCK_SIZE, n);
}

uint16_t GetNetBlockSize(const uint8_t* buf)
{
    return net_get16(buf + NET_AT_BLOCK_SIZE);
}

void SetNetEquipName(uint8_t* buf, const char* name)
{
    uint8_t* d = buf + NET_AT_EQUIP_NAME;
    memset(d, 0, NET_EQUIP_NAME_LEN);
    // A null name leaves the field all zero, and a name of ten or more bytes fills it with no
    // terminator.
    for (size_t i = 0; name && i < NET_EQUIP_NAME_LEN && name[i]; i++)
        d[i] = static_cast<uint8_t>(name[i]);
}

void SetNetMacState(uint8_t* buf, uint8_t state)
{
    buf[NET_AT_MAC_STATE] = state;
}

void SetNetWorkNeedle(uint8_t* buf, uint32_t stitch)
{
    // Three bytes, high one first: stitch 70,000 (0x011170) goes out as 01 11 70.
    buf[NET_AT_STITCH] = static_cast<uint8_t>(stitch >> 16);
    buf[NET_AT_STITCH + 1] = static_cast<uint8_t>(stitch >> 8);
    buf[NET_AT_STITCH + 2] = static_cast<uint8_t>(stitch);
}

void SetNetErrorCode(uint8_t* buf, uint8_t code)
{
    buf[NET_AT_ERROR] = code;
}

namespace
{

// A byte fit for a log line.
char shown(uint8_t c)
{
    return isprint(c) ? static_cast<char>(c) : '?';
}

bool design_extension(const uint8_t* ext)
{
    // The fourth byte stays zero and ends the string for strcmp; lowering the case lets "DST" pass
    // as "dst".
    char e[4] = {0};
    for (int i = 0; i < 3; i++)
        e[i] = static_cast<char>(tolower(ext[i]));
    return strcmp(e, "dst") == 0 || strcmp(e, "dsb") == 0 || strcmp(e, "qvp") == 0;
}

}  // namespace

bool net_logs_packet(const uint8_t* buf)
{
    const uint16_t type = GetNetProtocolType(buf);
    if (type != _DATAFILETYPE && type != _GETSOMEFILE)
        return true;
    const uint32_t block = GetNetDataBlockNo(buf);
    if (block <= 1 || block % NET_LOG_BLOCK_EVERY == 0)
        return true;
    // an upload's blocks carry the size of the whole file
    const uint64_t blocks = (uint64_t{GetNetDataSize(buf)} + NET_FILE_BLOCK - 1) / NET_FILE_BLOCK;
    // Rounding up gives the last block's number: 2,500 bytes make 3,523 / 1,024 = 3 blocks, so
    // block 3 is logged. The sum is taken in 64 bits, as a size near 4 GiB would wrap in 32.
    return type == _DATAFILETYPE && block >= blocks;
}

void get_head(const uint8_t* buf, _head* ph)
{
    // m_mac_name and m_reserve are not filled below and stay zero.
    memset(ph, 0, sizeof(*ph));
    ph->m_type = net_get16(buf + NET_AT_TYPE);
    ph->m_commi_bianhao = net_get16(buf + NET_AT_COMMI);
    ph->m_data_size = net_get32(buf + NET_AT_DATA_SIZE);
    ph->m_block_lvl = net_get32(buf + NET_AT_BLOCK_NO);
    ph->m_trans_mark = buf[NET_AT_FINISH];

    uint8_t gbk[NET_NAME_WIRE];
    GetNetFileName(buf, gbk);
    const bool logged = net_logs_packet(buf);
    // A foreign extension is only logged here; the header is decoded all the same.
    if (logged && !design_extension(gbk + 8))
        log::d("get_head: unsupported file format in header, gbk[8-10]=%c%c%c", shown(gbk[8]), shown(gbk[9]),
               shown(gbk[10]));
    char full[NET_NAME_WIRE + 2] = {0};
    size_t n = 0;
    while (n < 8 && gbk[n])
        full[n] = static_cast<char>(gbk[n]), n++;
    // At most 8 name bytes, the dot and 3 extension bytes make 12, so the 13th byte of full stays
    // zero. "ROSE" with "DST" becomes "ROSE.DST", n = 8.
    full[n++] = '.';
    memcpy(full + n, gbk + 8, 3);
    n += 3;
    char unicode[2 * sizeof(full)] = {0};
    char utf8[3 * sizeof(full)] = {0};
    int units = 0, bytes = 0;
    GBKToUnicode(full, static_cast<unsigned>(n), unicode, &units);
    UnicodeToUTF8(unicode, static_cast<unsigned>(units), utf8, &bytes);
    // Cut to 41 bytes, so that the zero left by the memset still ends the name.
    const size_t keep = strnlen(utf8, sizeof(ph->m_file_name) - 1);
    memcpy(ph->m_file_name, utf8, keep);
    if (logged)
        log::d("m_file_name=%s", reinterpret_cast<const char*>(ph->m_file_name));

    ph->m_file_num = net_get16(buf + NET_AT_LIST_COUNT);
    ph->m_block_size = net_get16(buf + NET_AT_BLOCK_SIZE);
    ph->m_order_num = net_get16(buf + NET_AT_ORDER);
}
