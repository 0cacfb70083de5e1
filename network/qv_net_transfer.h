// The two file transfers of the PC link, 1,024 bytes a block: the upload of
// a design into the design folder "/mnt/emb/" (through the session's
// temporary file, moved to its name when the last block is in, with its
// thumbnail drawn as the blocks arrive and its sidecar written), and the
// download of a listed design.
//
// An upload is refused whole when its first block is refused (no space, a
// name or type the panel does not take, the work design while the machine
// is busy); its blocks are taken only in order, and its bytes must add up
// to the size announced with block 1, else nothing is kept. Nothing is
// loaded for work and nothing goes to the board.
//
// Threads: the network data thread (tests: the test thread).
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"
#include "network/qv_net_session.h"
#include "network/qv_net_wire.h"

class durable_group;

// Less free space than this is left after an upload: the upload is refused.
constexpr uint64_t NET_SPACE_RESERVE = 10 * 1024 * 1024;

// Stores one upload block; the payload (ph->m_block_size bytes) starts at
// byte 50 of buf. ERR_NOTHING (block stored), ERR_FILE_ID_CHECK,
// ERR_BAO_ID_OVER, ERR_OPEN_FILE, ERR_NO_SPACE_IN_MEMORY or ERR_ILLEGAL_FILE.
NET_PROTOCOL_STATUS NetFileRecProc(net_session& s, const uint8_t* buf, const _head* ph);

// What the middle block taken last leaves for after its reply, so that the
// PC need not wait for it: its bytes written to the temporary file and its
// part of the thumbnail drawn while the reply travels and the PC sends its
// next block (a write that fails abandons the upload, and that next block
// is refused, as a failed flush of the file's buffer always was); after
// the last block, the design it replaced let go, its storage freed. The
// dispatcher calls it once the reply is out; the next block does it first
// when nobody did.
void NetFileAfterReply(net_session& s);

// Puts one download block at byte 50 of buf (room for 1,024 bytes) and sets
// the data size, block size and finish mark; returns the data length. A
// failure leaves its code in s.m_status (the block then gets no reply).
uint32_t NetFileSendProc(net_session& s, uint8_t* buf, const _head* ph);

// Adds the sidecar of an uploaded design (and its laser colour file of
// defaults, left out when it cannot be written) to the group that stores
// the design, as the design browser writes the sidecar of an imported one.
// The browser may point it at its own writer. True when added.
extern bool (*g_p_net_write_sidecar)(durable_group& group, const char* path, const char* fname,
                                     _EMB_INFO* info);
bool net_write_sidecar(durable_group& group, const char* path, const char* fname, _EMB_INFO* info);
