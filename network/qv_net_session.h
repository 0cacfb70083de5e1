// The PC link's state of one connection: its order counters, its design
// listing, its upload and its download. Each connected PC has a session of
// its own, so that two PCs never write into each other's transfer; the
// panel-wide work order (g_WorkOrder.IfOpen, which holds the main loop's
// network popup) is raised while any session has a listing or a
// multi-block upload open.
//
// A session left silent with a listing or an upload open is cleared after
// a while (net_session_expire), so that a PC program that stops half-way
// never holds the main loop for good.
//
// Threads: the network data thread alone creates, uses and destroys
// sessions (tests: the test thread); g_WorkOrder is the only thing the main
// loop reads of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "machine/qv_embinfo.h"
#include "network/qv_net_breviary.h"
#include "network/qv_net_wire.h"
#include "network/qv_net_writeback.h"

constexpr const char* NET_DESIGN_FOLDER = "/mnt/emb/";
constexpr size_t NET_UPLOAD_NAME = 20;  // bytes of an upload name with its terminator
constexpr uint16_t NET_ORDER_NONE = 0xFFFF;
constexpr unsigned NET_SILENCE_MS = 10000;
// The temporary file of an upload is written through a buffer of this
// size, not a write a block; what it holds is synced once, at the end.
constexpr size_t NET_TEMP_BUFFER = 64 * 1024;

// The listing of one session.
struct workorders {
    bool IfOpen;        // a listing is under way
    bool IfFinish;      // its last page was sent
    int32_t recvBlock;  // pages sent
    int32_t recvSize;
    int32_t recvPos;  // index of the next entry to send
    int32_t recvCfile;
};
typedef workorders workOrder;

enum net_upload_state : uint8_t {
    UPLOAD_IDLE = 0,     // none under way
    UPLOAD_OPEN = 1,     // block 1 taken, more to come
    UPLOAD_REFUSED = 2,  // block 1 was refused: the rest of it is refused too
};

// One upload.
struct _RecProc {
    uint32_t flower;
    uint32_t block;      // index (from 0) of the block stored last
    uint32_t block_tol;  // blocks of the file
    char file_name[NET_UPLOAD_NAME];
    uint32_t block_size;  // payload bytes of the current block
    uint64_t file_size;   // announced with block 1
    FILE* pf;             // the open temporary file
    uint32_t* img_data;   // the thumbnail, img_w x img_h ARGB
    uint32_t img_w;
    uint32_t img_h;
    _EMB_INFO emb_info;  // the sidecar being made
    net_breviary net_load;

    net_upload_state state;
    NET_PROTOCOL_STATUS refusal;  // what later blocks of a refused upload get
    uint64_t written;             // payload bytes taken so far (the last may wait in later)
    uint64_t handed_on;           // of them, handed on towards the disk

    // The middle block taken last, written to the temporary file and drawn
    // into the thumbnail once its reply is out (NetFileAfterReply) or
    // before the next block is taken.
    bool later_due;
    uint32_t later_index;
    uint32_t later_len;
    uint8_t later[NET_BLOCK_SIZE_MAX];

    // The design the upload replaced, held open from before the rename until
    // the reply is out, so that freeing its storage (milliseconds for a
    // large one) does not hold the reply; -1 for none.
    int replaced_fd;
};
typedef _RecProc RecProc;

// One download.
struct _SendProc {
    uint32_t flower;     // listing index of the file
    uint32_t block;      // index of the block being sent
    uint64_t block_tol;  // blocks of the file
    char file_name[128];
    uint32_t block_size;  // data bytes of this block
    uint64_t file_size;
};
typedef _SendProc SendProc;

class net_session
{
public:
    net_session();
    ~net_session();
    net_session(const net_session&) = delete;
    net_session& operator=(const net_session&) = delete;

    // The temporary file of this session's uploads, in the design folder:
    // "tmp.dat" for the first session, "tmp<slot>.dat" for others.
    const std::string& temp_name() const { return m_temp; }
    unsigned slot() const { return m_slot; }

    // The upload record, made on first use.
    _RecProc& upload();
    bool has_upload() const { return m_up != nullptr; }
    // True while a listing or a multi-block upload is open.
    bool holds_open() const;
    // Closes the temporary file of an open upload and removes it; the upload
    // is then over.
    void abandon_upload();
    // Lets go of the design the last upload replaced (see replaced_fd).
    void release_replaced();

    // The thumbnail canvas of at least that many pixels, made on first use
    // and kept for later uploads (its user clears it).
    uint32_t* canvas(size_t pixels);
    // The buffer of the temporary file (NET_TEMP_BUFFER bytes), made on
    // first use and kept; it must outlive the file's handle.
    char* temp_buffer();
    // The write-out of the temporary file while an upload runs; finished
    // when the upload ends.
    net_writeback& writeback() { return m_writeback; }

    uint16_t m_send_order = 0;                   // order number of the next reply
    uint16_t m_get_order = NET_ORDER_NONE;       // order number of the last request taken
    workorders m_list = {};                      // the listing
    _SendProc m_send = {};                       // the download
    NET_PROTOCOL_STATUS m_status = ERR_NOTHING;  // of the download block being served
    unsigned m_last_ms = 0;                      // ms() of the last packet

private:
    unsigned m_slot;
    std::string m_temp;
    std::unique_ptr<_RecProc> m_up;
    std::vector<uint32_t> m_canvas;
    std::vector<char> m_temp_buffer;
    net_writeback m_writeback;
};

// Resets the session after its connection ended or its state was lost:
// listing closed, open upload abandoned, order counters as new.
void NetInitData(net_session& s);

// Raises or lowers g_WorkOrder.IfOpen by the open state of every session.
void net_work_order_update();

// Clears a listing or upload that has been open for silence_ms without a
// packet; true when it did.
bool net_session_expire(net_session& s, unsigned now_ms, unsigned silence_ms);

// The sessions alive now.
const std::vector<net_session*>& net_sessions();
