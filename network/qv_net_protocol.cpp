/*
 * Turns one request packet into at most one reply. NetHandle checks the packet's length and order
 * number, copies it into a full-size buffer and passes it by way of NetDateRdAndFenxi to
 * NetDateProc_s, which picks a handler by protocol type. The handlers write the reply's fields
 * over that buffer, or over a copied header for a listing page, and number it from the session's
 * send counter. A listing spans several packets: the session keeps the position, and each
 * acknowledgement from the PC fetches the next page.
 */
#include "network/qv_net_protocol.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "machine/qv_macstate.h"
#include "network/qv_net_panel.h"
#include "network/qv_net_space.h"
#include "network/qv_net_transfer.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"
#include "uilt/text_encoding.h"

namespace
{

constexpr uint32_t k_thumb_margin = 10;  // the PC is told the thumbnail less this
const char* const k_design_exts[] = {"dst", "dsb", "DST", "DSB"};
void stamp(net_session& s, uint8_t* buf, uint16_t type)
{
    // The counter moves on after use, so the first reply after a reset carries 0; at 16 bits it
    // wraps from 65535 to 0.
    SetNetProtocolType(buf, type, s.m_send_order++);
}

uint16_t send(net_link* ptcp, const uint8_t* buf, size_t len)
{
    ptcp->SendBuf(buf, len, 0);
    return static_cast<uint16_t>(len);
}

// A bare 50-byte reply of that type.
uint16_t reply_header(net_link* ptcp, uint8_t* buf, uint16_t type)
{
    stamp(ptcp->session(), buf, type);
    SetNetBlockSize(buf, 0);
    return send(ptcp, buf, NET_HEAD_SIZE);
}

uint16_t send_list_page(net_link* ptcp, const uint8_t* request)
{
    uint8_t reply[NET_LIST_REPLY_MAX] = {0};
    memcpy(reply, request, NET_HEAD_SIZE);
    stamp(ptcp->session(), reply, _SENDALLFILEINFO);
    char name[NET_EQUIP_NAME_LEN + 1];
    net_equip_name(name);
    SetNetEquipName(reply, name);
    pmas_SetTheNetEquipStatus(reply);
    const int16_t len = pmas_GetMemroyFileInfo(ptcp->session(), reply, sizeof(reply));
    SetNetBlockSize(reply, static_cast<uint16_t>(len));
    return send(ptcp, reply, NET_HEAD_SIZE + static_cast<size_t>(len));
}

uint16_t upload_block(net_link* ptcp, uint8_t* buf)
{
    _head h;
    get_head(buf, &h);
    switch (NetFileRecProc(ptcp->session(), buf, &h)) {
    case ERR_NOTHING: {
        const uint16_t sent = reply_header(ptcp, buf, _ACTRECIBLOCK);
        // Runs the work put off until the reply is out: closing the replaced design, then writing
        // and drawing the middle block, so that the PC does not wait for them.
        NetFileAfterReply(ptcp->session());
        return sent;
    }
    case ERR_ILLEGAL_FILE: return reply_header(ptcp, buf, _FILETYPEERROR);
    case ERR_NO_SPACE_IN_MEMORY: return reply_header(ptcp, buf, _MEMORYFULLFAIL);
    // Other failures, such as a block out of order or a file that cannot be written, get no reply
    // at all.
    default: return 0;
    }
}

uint16_t download_block(net_link* ptcp, uint8_t* buf)
{
    net_session& s = ptcp->session();
    _head h;
    get_head(buf, &h);
    // NetFileSendProc sets the status only on failure, so an error left by an earlier block would
    // otherwise suppress this reply.
    s.m_status = ERR_NOTHING;
    const uint32_t len = NetFileSendProc(s, buf, &h);
    if (s.m_status != ERR_NOTHING)
        return 0;
    const _MAC_STATE st = g_mac_state.get();
    pmas_SetTheNetEquipStatus(buf);
    SetNetErrorCode(buf, 0);
    SetNetMacState(buf, st.mac_state);
    SetNetWorkNeedle(buf, st.cur_stitch);
    stamp(s, buf, _DATAFILETYPE);
    return send(ptcp, buf, NET_HEAD_SIZE + len);
}

uint16_t thumbnail_size(net_link* ptcp, uint8_t* buf)
{
    uint32_t w, h;
    net_thumb_size(&w, &h);
    stamp(ptcp->session(), buf, _ACKBMPXYSIZE);
    SetNetBlockSize(buf, 0);
    // With the default size of 125 x 153 the PC is told 115 x 143.
    SetQvcXYSize(buf, w - k_thumb_margin, h - k_thumb_margin);
    return send(ptcp, buf, NET_HEAD_SIZE);
}

uint16_t link_check(net_link* ptcp, uint8_t* buf)
{
    stamp(ptcp->session(), buf, _ORDERLINKACT);
    SetNetBlockSize(buf, 0);
    pmas_SetTheNetEquipStatus(buf);
    char name[NET_EQUIP_NAME_LEN + 1];
    net_equip_name(name);
    SetNetEquipName(buf, name);
    return send(ptcp, buf, NET_HEAD_SIZE);
}

void write_entry(uint8_t* at, const FILINFO& f, uint16_t index)
{
    char unicode[512] = {0};
    char gbk[512] = {0};
    const int units = utf8_to_unicode(reinterpret_cast<const char*>(f.fname), unicode, 512);
    int bytes = 0;
    UnicodeToGBK(unicode, static_cast<unsigned>(units * 2), gbk, &bytes);
    // An entry is 20 bytes: the name at 0, the index at 12, the file size at 14 and two 0xFF at
    // 18. A GBK name under 12 bytes is padded with zeros from the cleared buffer; a longer one is
    // cut and has no terminator.
    memcpy(at, gbk, 12);
    net_put16(at + 12, index);
    net_put32(at + 14, f.fsize);
    at[18] = 0xFF;
    at[19] = 0xFF;
}

}  // namespace

void net_equip_name(char out[NET_EQUIP_NAME_LEN + 1])
{
    char host[200] = {0};
    // One byte is held back because a truncated host name may come without a terminator; the
    // cleared array supplies it, and also pads names shorter than the 10 bytes copied below.
    gethostname(host, sizeof(host) - 1);
    memcpy(out, host, NET_EQUIP_NAME_LEN);
    out[NET_EQUIP_NAME_LEN] = 0;
}

void pmas_SetTheNetEquipStatus(uint8_t* buf)
{
    const uint32_t designs = dir_file_tol_no_sub(NET_DESIGN_FOLDER, k_design_exts, 4);
    uint64_t total, spare;
    net_design_volume(&total, &spare);
    SetNetEquipStatus(buf, static_cast<uint16_t>(std::min<uint32_t>(designs, 0xFFFF)), net_panel_get().mem_no,
                      total, spare);
}

int16_t pmas_GetMemroyFileInfo(net_session& s, uint8_t* buf, size_t buf_size)
{
    workorders& w = s.m_list;
    // Counted anew for every page, so the total can change while a listing is under way.
    const int total = dir_open_emb(NET_DESIGN_FOLDER);
    if (!w.IfOpen)
        w = workorders{true, false, 0, 0, 0, 0};
    // An empty folder, or one that shrank below the position between pages, closes the listing;
    // the caller then sends a bare header.
    if (w.recvPos >= total) {
        w = {};
        return 0;
    }
    SetNetFileNum(buf, static_cast<uint16_t>(std::min(total, 0xFFFF)));
    const int left = total - w.recvPos;
    const int room = static_cast<int>((buf_size - NET_HEAD_SIZE) / NET_LIST_ENTRY);
    int n = std::min(left, std::min(NET_LIST_PAGE, room));
    // The last page is the one that takes everything left. When the buffer has room for fewer
    // entries than that, n stays below left and the listing remains open.
    if (left <= NET_LIST_PAGE && n == left) {
        w.IfFinish = true;
        w.IfOpen = false;
    }
    w.recvBlock++;
    for (int k = 0; k < n; k++) {
        FILINFO f;
        memset(&f, 0, sizeof(f));
        dir_inf_emb(w.recvPos + k, &f);
        write_entry(buf + NET_HEAD_SIZE + NET_LIST_ENTRY * k, f, static_cast<uint16_t>(w.recvPos + k));
    }
    // The data size covers the whole listing, while the block size covers this page alone; page
    // numbers start at 1 because recvBlock was raised above.
    SetNetDataSize(buf, uint64_t{NET_LIST_ENTRY} * static_cast<uint64_t>(total));
    SetNetBlockSize(buf, static_cast<uint16_t>(NET_LIST_ENTRY * n));
    SetNetDataBlockNo(buf, static_cast<uint32_t>(w.recvBlock));
    w.recvPos += n;
    // The counters restart but IfFinish stays set; with IfOpen false, the PC's acknowledgement of
    // this last page brings no further page.
    if (!w.IfOpen)
        w = workorders{false, true, 0, 0, 0, 0};
    return static_cast<int16_t>(NET_LIST_ENTRY * n);
}

uint16_t NetHandle(net_link* ptcp, const uint8_t* buff, uint16_t rtsize)
{
    net_session& s = ptcp->session();
    // Taken before the checks, so a malformed or repeated packet also counts as activity and puts
    // off net_session_expire.
    s.m_last_ms = ms();
    // The length is tested first: the header fields are read only once the packet is known to hold
    // a whole header, and the subtraction cannot go below zero.
    if (rtsize < NET_HEAD_SIZE || rtsize > NET_PACKET_MAX || GetNetBlockSize(buff) > rtsize - NET_HEAD_SIZE) {
        log::d("NetHandle: a packet of %u bytes that its header does not match; not taken", rtsize);
        return 0;
    }
    const uint16_t order = GetNetOrderNum(buff);
    if (order == s.m_get_order)
        return 0;
    s.m_get_order = order;
    // Larger than the request on purpose: a download writes its data block behind a request that
    // may be a bare header.
    uint8_t buf[NET_PACKET_MAX] = {0};
    memcpy(buf, buff, rtsize);
    const uint16_t sent = NetDateRdAndFenxi(ptcp, buf, rtsize);
    // Any handler may have opened or closed a listing or an upload, so the panel-wide flag is
    // worked out again after each dispatched packet.
    net_work_order_update();
    return sent;
}

uint16_t NetDateRdAndFenxi(net_link* ptcp, uint8_t* buf, uint16_t bsize)
{
    if (bsize < NET_HEAD_SIZE)
        return NET_HEAD_SIZE;
    return NetDateProc_s(ptcp, buf, GetNetProtocolType(buf), bsize);
}

uint16_t NetDateProc_s(net_link* ptcp, uint8_t* buf, uint16_t protocoltp, int32_t)
{
    net_session& s = ptcp->session();
    switch (protocoltp) {
    case _CLEARRCSEVMARK:
        s.m_send_order = 0;
        // NetHandle stored this request's own number before dispatching, so it has to be cleared
        // here for a restarted numbering not to be taken as a repeat.
        s.m_get_order = NET_ORDER_NONE;
        return 0;
    case _ALLFILEINFOTYPE: return send_list_page(ptcp, buf);
    case _CANCELDATE: return 0;
    case _ORDERLINKONLY: return link_check(ptcp, buf);
    case _DATAFILETYPE: return upload_block(ptcp, buf);
    case _GETSOMEFILE: return download_block(ptcp, buf);
    // The same type acknowledges list pages; with no listing open there is nothing to continue and
    // no reply goes out.
    case _ACTRECIBLOCK: return s.m_list.IfOpen ? send_list_page(ptcp, buf) : 0;
    case _GETBMPXYSIZE: return thumbnail_size(ptcp, buf);
    case _OP_DUMMY_RUN_ACK: {
        const uint16_t sent = reply_header(ptcp, buf, _OP_BACK_TO_ORIGN_ACK);
        log::d("已经发送_SETEMBCOLOR的ack");
        return sent;
    }
    default: return 0;
    }
}
