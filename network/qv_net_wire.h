// The PC link's packet: a 50-byte header, every multi-byte field
// big-endian, followed by as many payload bytes as its block size says.
// The packet types, the result codes of the transfers, the field
// accessors over a raw header and the decoded header (get_head).
//
// Threads: pure functions over the buffers they are given; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t NET_HEAD_SIZE = 50;
constexpr uint16_t NET_BLOCK_SIZE_MAX = 3172;                          // largest payload accepted
constexpr size_t NET_PACKET_MAX = NET_HEAD_SIZE + NET_BLOCK_SIZE_MAX;  // 3,222
constexpr uint32_t NET_FILE_BLOCK = 1024;                              // bytes of a design per transfer block
constexpr int NET_LIST_PAGE = 51;                                      // listing entries per page
constexpr size_t NET_LIST_ENTRY = 20;
constexpr size_t NET_LIST_REPLY_MAX = NET_HEAD_SIZE + NET_LIST_PAGE * NET_LIST_ENTRY;  // 1,070
constexpr size_t NET_NAME_WIRE = 11;  // 8 name bytes and 3 extension bytes

// Byte offsets of the header's fields.
enum net_field : size_t {
    NET_AT_TYPE = 0,         // u16 packet type
    NET_AT_COMMI = 2,        // u16 communication number (echoed)
    NET_AT_DATA_SIZE = 4,    // u32 file size; listing: 20 x files listed
    NET_AT_BLOCK_NO = 8,     // u32 block number from 1; listing: page number
    NET_AT_FINISH = 12,      // u8 last block of a download
    NET_AT_FILE_NAME = 13,   // 11 bytes: upload name in 8.3 form without the dot
    NET_AT_FILE_NO = 13,     // u16 download: listing index + 1
    NET_AT_STATUS = 13,      // 14 bytes: the status block
    NET_AT_BMP_XY = 13,      // 2 x u32 thumbnail width and height
    NET_AT_LIST_COUNT = 27,  // u16 listing: files listed
    NET_AT_BLOCK_SIZE = 29,  // u16 payload bytes after the header
    NET_AT_ORDER = 31,       // u16 the sender's running number
    NET_AT_EQUIP_NAME = 33,  // 10 bytes of the panel's host name
    NET_AT_MAC_STATE = 43,   // u8 machine state
    NET_AT_STITCH = 44,      // u24 current stitch
    NET_AT_ERROR = 47,       // u8 error code
};
constexpr size_t NET_EQUIP_NAME_LEN = 10;

enum HEAD_TYPES : uint16_t {
    _DATAFILETYPE = 0,  // an upload block; a download block
    _DATANOFILETYPE = 1,
    _ORDERLINKONLY = 2,  // link check
    _ORDERLINKACT = 3,   // reply to 2
    _ACTRECIBLOCK = 4,   // upload block accepted; listing page received
    _CANCELDATE = 5,
    _MEMORYFULLFAIL = 6,   // upload refused for space
    _FILETYPEERROR = 7,    // upload refused for its name or type
    _ALLFILEINFOTYPE = 8,  // listing request
    _SENDALLFILEINFO = 9,  // one listing page
    _BUSYSOCANC = 10,
    _GETSOMEFILE = 11,     // download request for one block
    _CLEARRCSEVMARK = 12,  // reset the order numbers
    _DELETEFILE = 13,
    _REPDELWCFILE = 14,
    _GETBMPXYSIZE = 21,  // thumbnail size request
    _ACKBMPXYSIZE = 22,
    _QUERY_STITCH_PARAM = 50,
    _SET_STITCH_PARAM = 51,
    _SET_MECHINE_PARAM = 52,
    _QUERY_MECHINE_STATE = 53,
    _OP_START_MEC = 54,
    _OP_STOP_MEC = 55,
    _OP_CUT_LINE = 56,
    _OP_CHG_MODE = 57,
    _OP_DUMMY_RUN = 58,
    _OP_BACK_TO_ORIGN = 59,
    _OP_BACK_TO_STAND = 60,
    _OP_JIGGLE_MEC = 61,
    _SELECT_FILE_TO_BREDE = 62,
    _QUERY_STITCH_PARAM_ACK = 100,
    _SET_STITCH_PARAM_ACK = 101,
    _SET_MECHINE_PARAM_ACK = 102,
    _QUERY_MECHINE_STATE_ACK = 103,
    _OP_START_MEC_ACK = 104,
    _OP_STOP_MEC_ACK = 105,
    _OP_CUT_LINE_ACK = 106,
    _OP_CHG_MODE_ACK = 107,
    _OP_DUMMY_RUN_ACK = 108,      // taken as a colour setting; only acknowledged
    _OP_BACK_TO_ORIGN_ACK = 109,  // reply to 108
    _OP_BACK_TO_STAND_ACK = 110,
    _OP_JIGGLE_MEC_ACK = 111,
    _SELECT_FILE_TO_BREDE_ACK = 112,
    _unkow = 113,
};

enum NET_PROTOCOL_STATUS : uint8_t {
    ERR_NOTHING = 0,
    ERR_FILE_ID_OVER = 1,   // download: no such file
    ERR_FILE_ID_CHECK = 2,  // download: another file; upload: another name
    ERR_BAO_ID_OVER = 3,    // block number out of order or range, or sizes that do not add up
    ERR_OPEN_FILE = 4,
    NET_STATUS_BUSY = 5,
    NET_STATUS_IDEL = 6,
    ERR_NO_SPACE_IN_MEMORY = 200,
    ERR_READ_DEVICE_ERROR = 201,
    ERR_ILLEGAL_FILE = 202,
    ERR_READ_FALSH_FILE = 207,
    ERR_VERSION_WRONG = 210,
    ERR_WIFI_STATE = 211,
    ERR_WIFI_DATA = 212,
};

// A received header, decoded.
struct _head {
    uint16_t m_type;
    uint16_t m_commi_bianhao;  // communication number
    uint32_t m_data_size;
    uint32_t m_block_lvl;     // block number
    uint8_t m_trans_mark;     // finish mark
    uint8_t m_file_name[42];  // "name.ext" in UTF-8, NUL-terminated
    uint16_t m_file_num;
    uint16_t m_block_size;
    uint16_t m_order_num;
    uint8_t m_mac_name[10];
    uint8_t m_reserve[7];
};
typedef _head head;
typedef _head Head;
typedef _head HEAD;

// ---- big-endian fields ----------------------------------------------------------

inline uint16_t net_get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t net_get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void net_put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void net_put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
// A size that does not fit 32 bits goes out as the largest one.
inline uint32_t net_saturate32(uint64_t v)
{
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// Type at 0-1 and the order number at 31-32.
void SetNetProtocolType(uint8_t* buf, uint16_t type, uint16_t order);
uint16_t GetNetProtocolType(const uint8_t* buf);
void SetNetOrderNum(uint8_t* buf, uint16_t order);
uint16_t GetNetOrderNum(const uint8_t* buf);
void SetNetDataSize(uint8_t* buf, uint64_t size);  // saturated
uint32_t GetNetDataSize(const uint8_t* buf);
void SetNetDataBlockNo(uint8_t* buf, uint32_t no);
uint32_t GetNetDataBlockNo(const uint8_t* buf);
void SetNetDataFinishMark(uint8_t* buf, bool last);
// Bytes 13-23 into name (NET_NAME_WIRE bytes).
void GetNetFileName(const uint8_t* buf, uint8_t* name);
uint16_t GetNetFileMemoryNo(const uint8_t* buf);
// The status block: design count, the ready bit with the memory number, the
// design volume's size and free space in bytes (saturated); 15-16 untouched.
void SetNetEquipStatus(uint8_t* buf, uint16_t designs, uint16_t mem_no, uint64_t total, uint64_t spare);
void SetQvcXYSize(uint8_t* buf, uint32_t x, uint32_t y);
void SetNetFileNum(uint8_t* buf, uint16_t n);
void SetNetBlockSize(uint8_t* buf, uint16_t n);
uint16_t GetNetBlockSize(const uint8_t* buf);
// The first 10 bytes of name, NUL-padded.
void SetNetEquipName(uint8_t* buf, const char* name);
void SetNetMacState(uint8_t* buf, uint8_t state);
void SetNetWorkNeedle(uint8_t* buf, uint32_t stitch);  // low 24 bits
void SetNetErrorCode(uint8_t* buf, uint8_t code);

// The lines logged for each packet (its cutting, its header, the upload's
// block) are written for every packet but the steady run of a transfer's
// blocks, of which only the first, the last of an upload and every
// NET_LOG_BLOCK_EVERY-th are logged: a design of a few megabytes would
// otherwise write thousands of lines and empty the 2 MiB log of all else.
constexpr uint32_t NET_LOG_BLOCK_EVERY = 1024;
bool net_logs_packet(const uint8_t* buf);

// Decodes a received header into *ph; the 8.3 name is rebuilt as
// "name.ext" (name bytes up to the first NUL) and turned from GBK into UTF-8.
void get_head(const uint8_t* buf, _head* ph);
