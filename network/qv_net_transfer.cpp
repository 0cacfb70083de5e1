#include "network/qv_net_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "design/qv_sidecar.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "network/qv_net_panel.h"
#include "network/qv_net_space.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"

bool (*g_p_net_write_sidecar)(durable_group& group, const char* path, const char* fname,
                              _EMB_INFO* info) = net_write_sidecar;

namespace
{

constexpr uint16_t k_sidecar_mem_no = 1;
constexpr int32_t k_extent_max = 0xFFFF;

std::string design_path(const std::string& name)
{
    return std::string(NET_DESIGN_FOLDER) + name;
}

uint16_t extent16(int32_t v)
{
    return static_cast<uint16_t>(std::min(std::max(v, 0), k_extent_max));
}

// ---- block 1 ------------------------------------------------------------------

// By the reading the status replies give the PC (at most a second old,
// taken again after each stored design): the disk report takes longer than
// many blocks.
bool space_for(uint64_t size)
{
    uint64_t total = 0, free_bytes = 0;
    net_design_volume(&total, &free_bytes);
    return size < free_bytes && free_bytes - size > NET_SPACE_RESERVE;
}

// The kind of the name's last three characters; -1 for none the panel takes.
int file_type_of(const char* name, std::string* ext)
{
    const size_t n = strlen(name);
    ext->clear();
    for (size_t i = n >= 3 ? n - 3 : 0; i < n; i++)
        *ext += static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
    if (*ext == "dst")
        return FILE_DST;
    if (*ext == "dsb")
        return FILE_DSB;
    if (*ext == "qvp")
        return FILE_QVP;
    return -1;
}

// Only a plain name inside the design folder: no "/", and a name part
// (before the extension) that is more than dots.
bool usable_name(const char* name)
{
    if (strchr(name, '/'))
        return false;
    const char* dot = strrchr(name, '.');
    const size_t stem = dot ? static_cast<size_t>(dot - name) : strlen(name);
    for (size_t i = 0; i < stem; i++)
        if (name[i] != '.')
            return true;
    return false;
}

// The work design is not replaced while the machine is busy with it.
bool replaces_busy_work_design(const char* name)
{
    const net_panel_view v = net_panel_get();
    if (v.mem_no == 0 || design_path(name) != v.work_design)
        return false;
    return g_mac_state.get().mac_state != MAC_STATE_PREPARE;
}

NET_PROTOCOL_STATUS refuse_file(const char* why, const char* name)
{
    log::d("NetFileRecProc: %s = %s", why, name);
    g_sys_error = ERROR_ILLEGAL_FILE;
    return ERR_ILLEGAL_FILE;
}

void set_up_thumbnail(net_session& s, _RecProc& rp)
{
    uint32_t w, h;
    net_thumb_size(&w, &h);
    if (w == 0 || h == 0)
        w = NET_THUMB_W, h = NET_THUMB_H;
    rp.img_w = w;
    rp.img_h = h;
    rp.img_data = s.canvas(static_cast<size_t>(w) * h);
    memset(rp.img_data, 0, static_cast<size_t>(w) * h * 4);
    if (static_cast<size_t>(w) * h * 4 > EMB_INFO_IMAGE_SIZE)
        log::d("Error: Image too big for Emb_Info! Need %u, Max %u", w * h * 4,
               (unsigned)EMB_INFO_IMAGE_SIZE);
    const net_panel_view v = net_panel_get();
    memcpy(rp.net_load.colors, v.thumb_colors, sizeof(rp.net_load.colors));
}

NET_PROTOCOL_STATUS start_upload(net_session& s, _RecProc& rp, const _head* ph)
{
    s.abandon_upload();
    memset(&rp, 0, sizeof(rp));
    rp.replaced_fd = -1;
    const char* name = reinterpret_cast<const char*>(ph->m_file_name);
    memcpy(rp.file_name, name, strnlen(name, sizeof(rp.file_name) - 1));  // a longer one is refused below
    rp.file_size = ph->m_data_size;
    log::d("rp.file_size=%llu", static_cast<unsigned long long>(rp.file_size));
    if (!space_for(rp.file_size)) {
        log::d("NetFileRecProc: not enough space for %llu bytes",
               static_cast<unsigned long long>(rp.file_size));
        g_sys_error = ERROR_NO_SPACE_IN_MEMORY;
        return ERR_NO_SPACE_IN_MEMORY;
    }
    rp.block = 0;
    rp.block_tol = static_cast<uint32_t>((rp.file_size + NET_FILE_BLOCK - 1) / NET_FILE_BLOCK);
    rp.block_size = ph->m_block_size;
    InitEmbInfo(k_sidecar_mem_no, &rp.emb_info);
    set_up_thumbnail(s, rp);
    std::string ext;
    const int type = file_type_of(name, &ext);
    log::d("NetFileRecProc: file=%s, ext=%s", name, ext.c_str());
    if (type < 0)
        return refuse_file("unsupported file format", ext.c_str());
    if (strlen(name) >= NET_UPLOAD_NAME)
        return refuse_file("name too long", name);
    if (!usable_name(name))
        return refuse_file("unusable name", name);
    if (replaces_busy_work_design(name)) {
        log::d("NetFileRecProc: %s is the work design and the machine is busy; refused", name);
        return ERR_ILLEGAL_FILE;
    }
    if (rp.block_tol == 0) {
        log::d("NetFileRecProc: an empty file");
        return ERR_BAO_ID_OVER;
    }
    rp.net_load.file_type = type;
    rp.state = UPLOAD_OPEN;
    return ERR_NOTHING;
}

// ---- the blocks -------------------------------------------------------------------

void feed_thumbnail(_RecProc& rp, uint32_t index, const uint8_t* payload, uint32_t len)
{
    draw_net_breviary(&rp.net_load, rp.img_w, rp.img_h, rp.img_data, rp.file_size, index, rp.block_tol,
                      payload, len);
}

// The summary and the thumbnail of the arrived design into its record, and
// the record added to the group as its sidecar; false when it was not.
bool add_summary_and_sidecar(durable_group& group, _RecProc& rp)
{
    _EMB_BASE& b = rp.emb_info.emb_base;
    const _FLOWER_INFO& f = rp.net_load.flw_info;
    b.mem_No = k_sidecar_mem_no;
    b.filesize = net_saturate32(rp.file_size);
    b.cur_xplusa = b.src_xplusa = extent16(f.xp);
    b.cur_xnegative = b.src_xnegative = extent16(f.xn);
    b.cur_yplusa = b.src_yplusa = extent16(f.yp);
    b.cur_ynegative = b.src_ynegative = extent16(f.yn);
    b.cur_colors = b.src_colors = static_cast<uint16_t>(std::max<int16_t>(f.co, 0));
    b.cur_stitches = b.src_stitches = static_cast<uint32_t>(std::max(f.st, 0));
    const size_t bytes = std::min<size_t>(static_cast<size_t>(rp.img_w) * rp.img_h * 4, EMB_INFO_IMAGE_SIZE);
    memcpy(rp.emb_info.image, rp.img_data, bytes);
    if (g_p_net_write_sidecar(group, NET_DESIGN_FOLDER, rp.file_name, &rp.emb_info))
        return true;
    log::d("NetFileRecProc: the sidecar of %s was not written", rp.file_name);
    return false;
}

// The temporary file's data is handed on towards the disk this much at a
// time while the upload runs.
constexpr uint64_t k_hand_on_bytes = 256 * 1024;

// Starts writing what the file's buffer and the page cache hold of the
// upload, on the session's write-out thread, so that the sync at the end
// has little left to write: a hint, whose failure the sync reports.
void hand_on(net_session& s, _RecProc& rp)
{
    if (rp.written - rp.handed_on < k_hand_on_bytes || fflush(rp.pf) != 0)
        return;
    s.writeback().hint(fileno(rp.pf), static_cast<off_t>(rp.handed_on),
                       static_cast<off_t>(rp.written - rp.handed_on));
    rp.handed_on = rp.written;
}

// A middle block's bytes into the temporary file, handed on and drawn;
// false, with the upload abandoned, when they cannot be written.
bool store_bytes(net_session& s, _RecProc& rp, uint32_t index, const uint8_t* payload, uint32_t len)
{
    if (fwrite(payload, 1, len, rp.pf) != len || ferror(rp.pf)) {
        log::d("NetFileRecProc: cannot write %s", s.temp_name().c_str());
        s.abandon_upload();
        return false;
    }
    hand_on(s, rp);
    feed_thumbnail(rp, index, payload, len);
    return true;
}

// The block taken last, stored once its reply is out (NetFileAfterReply)
// or before the next block is taken.
bool store_later(net_session& s, _RecProc& rp)
{
    if (!rp.later_due)
        return true;
    rp.later_due = false;
    return store_bytes(s, rp, rp.later_index, rp.later, rp.later_len);
}

// The arrived design stored with its sidecar in one group: all synced, the
// sidecar renamed into place first and the design added by add_design
// last, so that the design is never there without one. False when any
// step failed; a file of the group that was not there before is then gone.
template <class AddDesign>
bool store_with_sidecar(_RecProc& rp, AddDesign add_design)
{
    durable_group group;
    return add_summary_and_sidecar(group, rp) && add_design(group) && group.commit();
}

NET_PROTOCOL_STATUS store_single(_RecProc& rp, const uint8_t* payload, uint32_t len)
{
    feed_thumbnail(rp, 0, payload, len);
    // replaced whole: a failed write leaves the design that was there
    const bool stored = store_with_sidecar(
        rp, [&rp, payload, len](durable_group& g) { return g.add(design_path(rp.file_name), payload, len); });
    rp.state = UPLOAD_IDLE;
    net_status_space_forget();
    if (!stored)
        return ERR_OPEN_FILE;
    rp.written = len;
    return ERR_NOTHING;
}

NET_PROTOCOL_STATUS store_middle(net_session& s, _RecProc& rp, uint32_t index, const uint8_t* payload,
                                 uint32_t len)
{
    if (!rp.pf) {
        const std::string temp = qv_path(design_path(s.temp_name()));
        if (unlink(temp.c_str()) != 0 && errno != ENOENT)
            log::d("NetFileRecProc: cannot remove %s: %s", s.temp_name().c_str(), strerror(errno));
        rp.pf = fopen(temp.c_str(), "wb");
        if (!rp.pf) {
            log::d("NetFileRecProc: cannot create %s: %s", s.temp_name().c_str(), strerror(errno));
            rp.state = UPLOAD_IDLE;
            return ERR_OPEN_FILE;
        }
        setvbuf(rp.pf, s.temp_buffer(), _IOFBF, NET_TEMP_BUFFER);
    }
    rp.written += len;
    if (len <= sizeof(rp.later)) {
        rp.later_due = true;
        rp.later_index = index;
        rp.later_len = len;
        memcpy(rp.later, payload, len);
    } else if (!store_bytes(s, rp, index, payload, len)) {
        return ERR_OPEN_FILE;
    }
    net_post_app(NET_MSG_RECEIVE_DST_DATA_DO);
    return ERR_NOTHING;
}

NET_PROTOCOL_STATUS store_last(net_session& s, _RecProc& rp, uint32_t index, const uint8_t* payload,
                               uint32_t len)
{
    if (!rp.pf)
        return ERR_OPEN_FILE;
    const std::string temp = design_path(s.temp_name());
    const bool written = fwrite(payload, 1, len, rp.pf) == len;
    s.writeback().finish();
    const bool closed = fclose(rp.pf) == 0;  // synced with its sidecar
    rp.pf = nullptr;
    if (written && closed) {
        feed_thumbnail(rp, index, payload, len);
        rp.replaced_fd = open(qv_path(design_path(rp.file_name)).c_str(), O_RDONLY | O_CLOEXEC);
    }
    const bool stored = written && closed && store_with_sidecar(rp, [&temp, &rp](durable_group& g) {
                            return g.add_written(temp, design_path(rp.file_name));
                        });
    net_status_space_forget();
    if (!stored) {
        s.release_replaced();
        log::d("NetFileRecProc: cannot store %s: %s", rp.file_name, strerror(errno));
        unlink(qv_path(temp).c_str());
        rp.state = UPLOAD_IDLE;
        return ERR_OPEN_FILE;
    }
    rp.written += len;
    rp.state = UPLOAD_IDLE;
    net_post_app(NET_MSG_RECEIVE_DST_DATA_END);
    return ERR_NOTHING;
}

// A block past the announced size, or a last block that leaves it short:
// nothing of the upload is kept.
NET_PROTOCOL_STATUS size_mismatch(net_session& s, _RecProc& rp, uint64_t total)
{
    log::d("NetFileRecProc: %s: %llu bytes where %llu were announced; upload dropped", rp.file_name,
           static_cast<unsigned long long>(total), static_cast<unsigned long long>(rp.file_size));
    s.abandon_upload();
    rp.state = UPLOAD_IDLE;
    return ERR_BAO_ID_OVER;
}

}  // namespace

NET_PROTOCOL_STATUS NetFileRecProc(net_session& s, const uint8_t* buf, const _head* ph)
{
    const char* name = reinterpret_cast<const char*>(ph->m_file_name);
    if (net_logs_packet(buf))
        log::d("NetFileRecProc => %s,%d,%d,%d,%d", name, ph->m_data_size, ph->m_trans_mark, ph->m_block_lvl,
               ph->m_block_size);
    _RecProc& rp = s.upload();
    if (ph->m_block_lvl == 1) {
        const NET_PROTOCOL_STATUS r = start_upload(s, rp, ph);
        if (r != ERR_NOTHING) {
            rp.state = UPLOAD_REFUSED;
            rp.refusal = r;
            return r;
        }
    } else if (rp.state == UPLOAD_REFUSED) {
        return rp.refusal;
    } else if (rp.state != UPLOAD_OPEN) {
        return ERR_FILE_ID_CHECK;
    }
    if (name[0] == 0 || strcmp(name, rp.file_name) != 0)
        return ERR_FILE_ID_CHECK;
    const uint32_t index = ph->m_block_lvl - 1;
    if (index >= rp.block_tol || (ph->m_block_lvl != 1 && index != rp.block + 1)) {
        log::d("NetFileRecProc: block %u out of order (last stored %u of %u)", ph->m_block_lvl, rp.block + 1,
               rp.block_tol);
        return ERR_BAO_ID_OVER;
    }
    const uint8_t* payload = buf + NET_HEAD_SIZE;
    const uint32_t len = ph->m_block_size;
    const uint64_t total = rp.written + len;
    const bool last = index + 1 == rp.block_tol;
    if (total > rp.file_size || (last && total != rp.file_size))
        return size_mismatch(s, rp, total);
    if (!store_later(s, rp))
        return ERR_OPEN_FILE;
    rp.block = index;
    rp.block_size = len;
    if (index == 0 && rp.file_size <= NET_FILE_BLOCK)
        return store_single(rp, payload, len);
    if (!last)
        return store_middle(s, rp, index, payload, len);
    return store_last(s, rp, index, payload, len);
}

void NetFileAfterReply(net_session& s)
{
    if (!s.has_upload())
        return;
    s.release_replaced();
    store_later(s, s.upload());  // a failure abandons the upload; its next block is refused
}

// ---- download -------------------------------------------------------------------------

namespace
{

uint64_t file_size_of(const std::string& sys_path, uint32_t listed)
{
    struct stat st;
    if (stat(qv_path(sys_path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return static_cast<uint64_t>(st.st_size);
    return listed;
}

void start_download(net_session& s, const uint8_t* buf)
{
    _SendProc& sp = s.m_send;
    memset(&sp, 0, sizeof(sp));
    const uint16_t file_no = GetNetFileMemoryNo(buf);
    const int listed = dir_open_emb(NET_DESIGN_FOLDER);
    if (file_no == 0 || file_no > listed) {
        log::d("NetFileSendProc: no file %u among %d", file_no, listed);
        s.m_status = ERR_FILE_ID_OVER;
        return;
    }
    sp.flower = file_no - 1u;
    FILINFO f;
    dir_inf_emb(static_cast<int>(sp.flower), &f);
    snprintf(sp.file_name, sizeof(sp.file_name), "%s", reinterpret_cast<const char*>(f.fname));
    sp.file_size = file_size_of(design_path(sp.file_name), f.fsize);
    sp.block_tol = (sp.file_size + NET_FILE_BLOCK - 1) / NET_FILE_BLOCK;
}

}  // namespace

uint32_t NetFileSendProc(net_session& s, uint8_t* buf, const _head* ph)
{
    _SendProc& sp = s.m_send;
    if (ph->m_block_lvl == 1) {
        start_download(s, buf);
        if (s.m_status != ERR_NOTHING)
            return 0;
    }
    if (GetNetFileMemoryNo(buf) != sp.flower + 1) {
        s.m_status = ERR_FILE_ID_CHECK;
        return 0;
    }
    sp.block = ph->m_block_lvl - 1;
    if (ph->m_block_lvl == 0 || sp.block >= sp.block_tol) {
        s.m_status = ERR_BAO_ID_OVER;
        return 0;
    }
    const bool last = sp.block + 1 == sp.block_tol;
    const uint32_t len =
        last ? static_cast<uint32_t>(sp.file_size - uint64_t{NET_FILE_BLOCK} * (sp.block_tol - 1))
             : NET_FILE_BLOCK;
    FILE* f = fopen(qv_path(design_path(sp.file_name)).c_str(), "rb");
    const bool read = f && fseeko(f, static_cast<off_t>(sp.block) * NET_FILE_BLOCK, SEEK_SET) == 0 &&
                      fread(buf + NET_HEAD_SIZE, 1, len, f) == len;
    if (f)
        fclose(f);
    if (!read) {
        log::d("NetFileSendProc: cannot read block %u of %s", ph->m_block_lvl, sp.file_name);
        s.m_status = ERR_OPEN_FILE;
        return 0;
    }
    sp.block_size = len;
    SetNetDataSize(buf, sp.file_size);
    SetNetBlockSize(buf, static_cast<uint16_t>(len));
    SetNetDataFinishMark(buf, last);
    return len;
}

// ---- the sidecar -------------------------------------------------------------------

bool net_write_sidecar(durable_group& group, const char* path, const char* fname, _EMB_INFO* info)
{
    if (!add_emb_sidecar(group, path, fname, info))
        return false;
    std::unique_ptr<_LASER_COLOR_INFO[]> defaults(new _LASER_COLOR_INFO[LASER_COLOR_ITEMS]);
    InitLaserColorInfoDefault(defaults.get(), LASER_COLOR_ITEMS);
    std::string file, image;
    if (!LaserColorInfoFileImage(path, fname, defaults.get(), LASER_COLOR_ITEMS, true, &file, &image) ||
        !group.add_if_written(file, image.data(), image.size()))
        log::d("writeembinfo: write default lci failed, file=%s%s", path, fname);
    return true;
}
