// The design browser's file actions: designs imported from the U-disk into
// the design memory within its stitch budget (each with a new sidecar and
// thumbnail), exported to the U-disk, deleted, and new folders.
//
// Threads: main-loop thread only (the board command of a delete waits on it).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "design/qv_design_load.h"
#include "design/qv_emb_store.h"
#include "design/qv_sidecar.h"
#include "design/qv_sidecar_build.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/ximg.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_macstate.h"
#include "platform/qv_root.h"
#include "qv_bsp/qv_keyboard_manager.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

// Both roots end in a slash because paths here are made by plain joining of folder and name;
// without it "a.dst" would become "/mnt/emba.dst".
const char* const k_emb_root = "/mnt/emb/";
const char* const k_udisk_root = "/mnt/udisk/";
constexpr uint8_t k_type_dst = 0, k_type_dsb = 1;
constexpr uint8_t k_dsb_end = 0xF8;

const char* name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

// An empty string also counts as all spaces, since find_first_not_of gives npos for it too.
bool all_spaces(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

// PREPARE is the one state that counts as idle; in every other state the file of the work design
// is neither replaced nor deleted.
bool machine_idle()
{
    return g_mac_state.get().mac_state == MAC_STATE_PREPARE;
}

// The work design is folder + name of the loaded design record.
bool is_work_design(const std::string& folder, const char* name)
{
    // A mem_No of 0 stands for no loaded design, so folder and name left in a reset record cannot
    // match. The folder is compared byte for byte and must be spelled as in filepath, closing
    // slash included.
    return g_emb_info.emb_base.mem_No != 0 && folder == g_emb_info.filepath &&
           strcmp(name, g_emb_info.filename) == 0;
}

// Stitch records of one chunk; *ended when it holds the end record.
uint32_t count_records(const uint8_t* buffer, uint32_t len, uint8_t type, uint32_t total_read, uint32_t size,
                       bool* ended)
{
    // An unknown type counts nothing and leaves *ended untouched, as does a buffer without an end
    // record, so the caller must set it to false first.
    if (type != k_type_dst && type != k_type_dsb && type != 2)
        return 0;
    uint32_t n = 0;
    // Records are three bytes long and whole ones only are looked at: a buffer of 8 bytes has
    // records at 0 and 3, and its last two bytes are ignored. Each call begins a record at byte 0,
    // so a file must be cut into chunks at multiples of three.
    for (uint32_t i = 0; i + 2 < len; i += 3) {
        // A DSB end record shows in its first byte, otherwise the high four bits of the third byte
        // decide: 0xF3 there ends the design, 0xE3 does not. The end record itself is not counted.
        const bool end = type == k_type_dsb ? buffer[i] == k_dsb_end : (buffer[i + 2] & 0xF0) == 0xF0;
        if (end) {
            *ended = true;
            return n;
        }
        // total_read is the file offset of the buffer. A record that begins on the file's last
        // byte or beyond is not counted: offset 600 in a file of 601 bytes stops here. The 64-bit
        // sum cannot wrap.
        if ((uint64_t)total_read + i + 1 >= size)
            return n;
        n++;
    }
    return n;
}

// The stitches of a stored design by its sidecar, 0 without one.
uint32_t stored_stitches(const char* name)
{
    // The record is too large for the stack and is freed before the return. With 0 for a missing
    // sidecar, CheckStitchesLimit deducts nothing for the replaced design.
    _EMB_INFO* rec = new _EMB_INFO();
    const uint32_t n = read_emb_sidecar(k_emb_root, name, rec) ? rec->emb_base.src_stitches : 0;
    delete rec;
    return n;
}

}  // namespace

// ---- files --------------------------------------------------------------------------------------

bool win_pattern_udisk::file_copy(const char* dir_src, const char* dir_des, const char* fname)
{
    const std::string from = std::string(dir_src) + fname, to = std::string(dir_des) + fname;
    log::d("Direct file copy start: %s -> %s", from.c_str(), to.c_str());
    // the copy is written beside the destination and takes its place only
    // whole and synced: a failed copy leaves what was there
    if (!durable_copy(from, to)) {
        log::d("file_copy fail: %s -> %s", from.c_str(), to.c_str());
        return false;
    }
    log::d("Direct file copy success!");
    return true;
}

// The design and its sidecar go as a pair: "a.dst" takes "a.dst.inf" with it. If one removal fails
// the other is still tried, but the result is false.
bool win_pattern_udisk::file_delete(const char* dir_src, const char* fn)
{
    bool ok = true;
    const std::string design = std::string(dir_src) + fn;
    log::d("Attempting to delete: %s", design.c_str());
    for (const std::string& path : {design, design + ".inf"}) {
        // A file that is already gone counts as removed, so a design without a sidecar still
        // succeeds. errno is looked at only after a failure, because a successful remove may leave
        // an older value in it.
        if (remove(qv_path(path).c_str()) == 0 || errno == ENOENT) {
            log::d("Delete success: %s", path.c_str());
            continue;
        }
        log::d("Delete failed: %s, Error code: %d, Reason: %s", path.c_str(), errno, strerror(errno));
        ok = false;
    }
    // what changed is the folder: the removals are durable once it is synced
    if (!durable_sync_folder(dir_src))
        log::d("Delete: the folder %s was not synced", dir_src);
    return ok;
}

// The end flag is dropped here, so the caller cannot tell an end record from a used-up buffer.
// GetStitchCountFromFile needs that difference to stop reading and calls count_records itself.
uint32_t win_pattern_udisk::ParseStitchesFromBuffer(const uint8_t* buffer, uint32_t buffer_len,
                                                    uint8_t file_type, uint32_t total_read_size,
                                                    uint32_t file_size)
{
    bool ended = false;
    return count_records(buffer, buffer_len, file_type, total_read_size, file_size, &ended);
}

// Reads the file in chunks from behind its header up to the first end record or the end of the
// file. A failed open or seek gives 0, and so does a file without stitch records;
// CheckStitchesLimit refuses the selection in both cases.
uint32_t win_pattern_udisk::GetStitchCountFromFile(const char* path, const char* filename)
{
    FILE* f = file_open(path, filename, "rb");
    if (!f) {
        log::d("Failed to open file: %s/%s", path, filename);
        return 0;
    }
    long size = -1;
    // The position at the end of the file is its size; the last seek then moves behind the header,
    // where the loop's first offset lies.
    if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, DST_HEADER_SIZE, SEEK_SET) != 0) {
        log::d("Failed to seek in file: %s/%s", path, filename);
        fclose(f);
        m_fil = nullptr;
        return 0;
    }
    log::d("File %s/%s size: %ld bytes", path, filename, size);
    // The spellings .dsb and .DSB select the DSB end mark; other names are counted by the DST one.
    const uint8_t type = strstr(filename, ".dsb") || strstr(filename, ".DSB") ? k_type_dsb : k_type_dst;
    uint8_t chunk[USB_LOAD_CHUNK];
    uint32_t count = 0;
    bool ended = false;
    // off counts from the start of the file, header included, as count_records expects it. A file
    // no longer than its header skips the loop and gives 0.
    for (uint32_t off = DST_HEADER_SIZE; off < (uint32_t)size && !ended;) {
        const uint32_t n = (uint32_t)size - off < USB_LOAD_CHUNK ? (uint32_t)size - off : USB_LOAD_CHUNK;
        if (!file_read(f, chunk, n)) {
            log::d("Failed to read file: %s/%s at offset %u", path, filename, off);
            break;
        }
        count += count_records(chunk, n, type, off, (uint32_t)size, &ended);  // up to the first end record
        off += n;
    }
    fclose(f);
    m_fil = nullptr;
    log::d("File %s/%s has %u stitches", path, filename, count);
    return count;
}

// The selection's stitches on top of the design memory's, within the
// budget; a design replacing a stored one takes the stored one's place.
bool win_pattern_udisk::CheckStitchesLimit()
{
    // The sum is compared with the budget only after the last slot, so a replacement later in the
    // selection can make room for an earlier design.
    uint64_t total = s_total_stitches;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++) {
        if (!m_file_state[s] || is_picture_name(name_of(m_sel_fil_name[s])))
            continue;
        const char* name = name_of(m_sel_fil_name[s]);
        const uint32_t n = GetStitchCountFromFile(current_folder().c_str(), name);
        // One design that cannot be counted refuses the whole selection, before anything has been
        // written.
        if (n == 0) {
            log::d("Failed to get stitch count for file: %s", name);
            return false;
        }
        const uint32_t replaced = file_exist(k_emb_root, name) ? stored_stitches(name) : 0;
        // With 1000 stitches stored, a design of 300 that replaces one of 200 gives 1100. The
        // deduction is capped at the total because the unsigned sum must not fall below zero and
        // wrap.
        total = total + n - (replaced <= total ? replaced : total);
    }
    if (total <= PATTERN_STITCH_BUDGET)
        return true;
    log::d("Stitch limit exceeded: %u > %u", (unsigned)total, (unsigned)PATTERN_STITCH_BUDGET);
    return false;
}

// ---- import -------------------------------------------------------------------------------------

// The design of the current folder stored in the design memory with its new
// sidecar (summary and thumbnail drawn from the design on the U-disk) and a
// laser colour file of defaults: the sidecar goes into place first and the
// design last, so that the design is never there without it. False, with
// both files as they were, when the design or its sidecar cannot be
// written.
bool win_pattern_udisk::import_design(const FILINFO& entry)
{
    static _EMB_INFO rec;  // 83 KB: kept off the stack
    const char* name = name_of(entry);
    // The thumbnail is built in the size of the image widget when there is one, otherwise in the
    // fixed thumbnail size.
    const uint16_t w = s_p_img_pattern_emb ? (uint16_t)s_p_img_pattern_emb->w() : EMB_THUMB_W;
    const uint16_t h = s_p_img_pattern_emb ? (uint16_t)s_p_img_pattern_emb->h() : EMB_THUMB_H;
    emb_sidecar_build(current_folder().c_str(), entry, w, h, &rec);
    log::d("m_file_state[i] = %s", name);
    const std::string from = current_folder() + name;
    log::d("Direct file copy start: %s -> %s%s", from.c_str(), k_emb_root, name);
    if (!copy_emb_with_sidecar(from, k_emb_root, name, &rec)) {
        log::d("file_copy fail: %s -> %s%s", from.c_str(), k_emb_root, name);
        return false;
    }
    log::d("Direct file copy success!");
    // Written only once the design is in place, so a failed import leaves no laser file behind;
    // its own outcome does not enter the result.
    write_default_laser_file(k_emb_root, name);
    return true;
}

// The checks cover the whole selection before the first file is written: a picture or the busy
// work design refuses it, then the user is asked about replacing, and the budget, which means
// reading each design, comes last.
void win_pattern_udisk::import_selection()
{
    if (!app)
        return;
    m_exist_state = false;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++) {
        if (!m_file_state[s])
            continue;
        const char* name = name_of(m_sel_fil_name[s]);
        if (is_picture_name(name)) {
            app->show_pop(e_tip, TEXT_PATTERN_PICTURE_SELECTED);
            return;
        }
        if (is_work_design(k_emb_root, name) && !machine_idle()) {
            app->show_pop(e_auto_hide, TEXT_PATTERN_WORK_BUSY);
            return;
        }
        // Once a stored namesake is found the flag stays true and further lookups are skipped, so
        // one question covers the whole selection.
        m_exist_state = m_exist_state || file_exist(k_emb_root, name);
    }
    if (m_exist_state && !app->show_pop(e_tip, TEXT_PATTERN_EXISTS))
        return;
    if (!CheckStitchesLimit()) {
        app->show_pop(e_err, TEXT_PATTERN_BUDGET);
        return;
    }
    app->show_pop(e_gif);
    int copied = 0;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++) {
        if (!m_file_state[s])
            continue;
        // A design that fails does not stop the ones after it; the success notice and the sound
        // need at least one copy.
        if (!import_design(m_sel_fil_name[s])) {
            app->show_pop(e_auto_hide, TEXT_PATTERN_COPY_FAILED);
            continue;
        }
        copied++;
    }
    app->hide_pop(e_gif);
    if (copied > 0) {
        app->show_pop(e_auto_hide, TEXT_PATTERN_IMPORTED);
        app->open_speaker(2, 6, 8);
    }
}

// ---- export -------------------------------------------------------------------------------------

void win_pattern_udisk::export_selection()
{
    if (!app)
        return;
    // With multiple selection the counter decides; with single selection the list must have a
    // selected item and slot 0 must hold it.
    const bool any = m_sel_state ? m_mul_num > 0 : m_xlist.selitem != k_list_no_item && m_file_state[0] != 0;
    if (!any) {
        app->show_pop(e_tip, TEXT_PATTERN_NOTHING_SELECTED);
        return;
    }
    if (qv_udisk_tol() == 0) {  // the empty mount point is the panel's own flash
        app->show_pop(e_auto_hide, TEXT_PATTERN_NO_UDISK);
        return;
    }
    bool exists = false;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++)
        exists = exists || (m_file_state[s] && file_exist(k_udisk_root, name_of(m_sel_fil_name[s])));
    if (exists && !app->show_pop(e_tip, TEXT_PATTERN_EXISTS))
        return;
    app->show_pop(e_gif);
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++) {
        if (m_file_state[s] &&
            !file_copy(current_folder().c_str(), k_udisk_root, name_of(m_sel_fil_name[s]))) {
            // The busy picture makes way for the notice and then returns, because the remaining
            // slots are still to be copied.
            app->hide_pop(e_gif);
            app->show_pop(e_auto_hide, TEXT_PATTERN_COPY_FAILED);
            app->show_pop(e_gif);
        }
    }
    app->hide_pop(e_gif);
    app->open_speaker(2, 6, 8);
}

// ---- delete -------------------------------------------------------------------------------------

void win_pattern_udisk::delete_selection()
{
    if (!app)
        return;
    if (!m_file_state[0]) {
        app->show_pop(e_tip, TEXT_PATTERN_DELETE_NONE);
        return;
    }
    if (!app->show_pop(e_tip, TEXT_PATTERN_DELETE_ASK))
        return;
    app->show_pop(e_gif);
    const std::string folder = current_folder();
    int deleted = 0;
    bool work_deleted = false, work_kept = false;
    std::vector<uint16_t> positions;
    for (int s = PATTERN_SEL_SLOTS - 1; s >= 0; s--) {
        busy_repaint();
        if (!m_file_state[s])
            continue;
        const char* name = name_of(m_sel_fil_name[s]);
        const bool work = is_work_design(folder, name);
        // The work design is skipped while the machine is not idle, but the other slots are still
        // deleted; the notice about it follows at the end.
        if (work && !machine_idle()) {
            work_kept = true;  // the machine works on it
            continue;
        }
        if (!file_delete(folder.c_str(), name))
            continue;
        deleted++;
        work_deleted = work_deleted || work;
        // A slot holds the list position plus one, with 0 for a free slot, so a slot value of 13
        // means entry 12. Positions are needed in search mode alone, where the results are patched
        // instead of listed again.
        if (m_is_search_mode)
            positions.push_back((uint16_t)(m_file_state[s] - 1));
    }
    if (work_deleted) {
        // The loaded record named a file that is now gone. It is reset first and then sent, so
        // that the board receives the emptied base block and not the old one.
        g_emb_info.emb_base.mem_No = 0;
        InitEmbInfo(0, &g_emb_info);
        SendParamBlockToBoard(BLOCK_EMB_BASE, &g_emb_info.emb_base, sizeof(g_emb_info.emb_base), true);
    }
    app->hide_pop(e_gif);
    // Cleared before the redraw: is_marked compares slots with list positions, and old values
    // would mark whatever entries have moved up to them.
    memset(m_file_state, 0, sizeof(m_file_state));
    // the notices come over the page that no longer lists what went
    refresh_after_delete(positions);
    if (deleted > 0)
        app->show_pop(e_auto_hide, TEXT_PATTERN_DELETED);
    if (work_kept)
        app->show_pop(e_auto_hide, TEXT_PATTERN_WORK_BUSY);
    app->open_speaker(2, 6, 8);
}

void win_pattern_udisk::refresh_after_delete(std::vector<uint16_t> positions)
{
    if (m_is_search_mode) {
        std::sort(positions.begin(), positions.end());
        // Removal runs from the highest position down, since each one shifts the entries behind
        // it. With 2 and 5, removing 2 first would move entry 5 to 4.
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            m_searcher.remove_at(*it);
        file_totle = m_searcher.get_total_count();
        uint16_t first = m_xlist.cur_first_data_id;
        // A page that has lost its last entry gives way to the one before: with nine cells a page,
        // first 18 and 18 entries left, the list shows from 9.
        if (first != 0 && first >= file_totle)
            first = first < PATTERN_CELLS ? 0 : (uint16_t)(first - PATTERN_CELLS);
        // No page starts at this value, so the next cell drawn finds a mismatch in
        // file_draw_template and prepares the page anew.
        m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
        InitList(&m_xlist, m_xlist.rect, 3, 3, (uint16_t)file_totle, usb_file_draw_template);
        // Set after InitList, so that the page worked out above holds whatever the list was
        // initialised to.
        m_xlist.cur_first_data_id = first;
        List_Draw(&m_xlist);
    } else {
        list_current(0);
        m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
        show_grid(file_totle);
    }
    set_widget_text(txt_stitches_max_total, tprintf("/ %d", (int)PATTERN_STITCH_BUDGET));
    // This total is also the base to which CheckStitchesLimit adds the next import, so it must be
    // counted again after each deletion.
    s_total_stitches = calculate_totalStitches(g.dir_dst.c_str());
    set_widget_text(txt_stitches_cur_total, tprintf("%d", (int)s_total_stitches));
    show_empty_note();
    m_mul_num = 0;
    for (qvbtn2* b : {btn_png_edit, btn_load, btn_delete, btn_save, btn_pattern_devide, btn_pattern_combine})
        set_widget_state(b, QV_STATE_DISABLE);
}

// ---- new folder ---------------------------------------------------------------------------------

void win_pattern_udisk::new_folder()
{
    if (!app)
        return;
    // The flag is up only while the keyboard runs, and it is lowered before the result is looked
    // at, so a cancelled entry does not leave it set.
    b_add_floder = true;
    const bool typed = QvKeyboardManager::show_appropriate_keyboard();
    b_add_floder = false;
    if (!typed)
        return;
    const std::string name = QvKeyboardManager::get_input_text();
    if (name.empty() || all_spaces(name))
        return;
    if (!IsValidFileName(name)) {
        app->show_pop(e_err, TEXT_PATTERN_NAME_BAD);
        return;
    }
    std::string path = current_folder();
    if (path.empty() || path.back() != '/')
        path += "/";
    path += name;
    // The test finds a file of that name as well as a folder. It is needed because mkdir -p
    // reports success for a folder that already exists.
    if (access(qv_path(path).c_str(), F_OK) == 0) {
        app->show_pop(e_err, TEXT_PATTERN_NAME_TAKEN);
        return;
    }
    // the name goes to mkdir as an argument of its own: no shell reads it
    if (shell::run({"mkdir", "-p", "--", qv_path(path)}) != 0)
        log::d("design browser: the folder %s was not made", path.c_str());
    // Slots hold list positions, and a new folder can shift the entries, so the selection is
    // dropped before the list is read again.
    memset(m_file_state, 0, sizeof(m_file_state));
    m_mul_num = 0;
    list_current(0);
    m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
    show_grid(file_totle);
    app->update_lv_hander();
    app->open_speaker(2, 6, 8);
}
