// The parameter windows' editing kit: rows, edits, the dirty check, Return
// and Save.
//
// Threads: main-loop thread only.
#include "qv_win/param_edit.h"

#include <cstdlib>
#include <cstring>

#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/param_words.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/win.h"
#include "uilt/log.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

// The Save beep pattern: three beeps of about 60 ms, 80 ms apart.
constexpr uint16_t k_save_beeps = 2, k_save_beep_on = 6, k_save_beep_off = 8;

// Finds a catalogue entry by its caption, the first match winning. Entries without a place in the
// block are passed over, and a block without a table yields null like an unknown caption. The bind
// functions keep the result as the row's meta, which the edit functions test before use.
const ParamMeta* row_of(const param_block& b, const char* caption)
{
    for (int i = 0; b.table && i < *b.count; i++)
        if (strcmp(b.table[i].tag_name, caption) == 0 && b.table[i].offset_in_struct != k_no_field)
            return &b.table[i];
    log::d("parameter page: the catalogue has no field %s", caption);
    return nullptr;
}

field_kind kind_of(const param_row& r)
{
    // A row given its own place by param_row_place overrides the catalogue here and in offset_of;
    // the two must agree, or a field would be read at one place with the width of another. A row
    // that was not placed needs its meta.
    return r.field != k_no_field ? r.kind : field_kind_of(r.meta->data_type);
}

uint32_t offset_of(const param_row& r)
{
    return r.field != k_no_field ? r.field : r.meta->offset_in_struct;
}

// The words of a file's literal value "<number>mm" ("0.8mm"), its "%s"
// the number: the unit as the operator's language writes it.
constexpr int TEXT_VALUE_MM = 63126;

// The number of a literal value in millimetres, or "" for any other text.
std::string mm_number(const std::string& text)
{
    const size_t n = text.size();
    // At least one character must precede the unit. "0.8mm" gives "0.8", while "mm" and "-1mm"
    // give "", the latter because a minus sign is not among the accepted characters.
    if (n < 3 || text.compare(n - 2, 2, "mm") != 0)
        return "";
    const std::string number = text.substr(0, n - 2);
    return number.find_first_not_of("0123456789.") == std::string::npos ? number : "";
}

// A text id shown from the database, else the text itself: an option word
// of the file as its text id, a value in millimetres with the table's unit.
void show_text(const param_row& r, int id, const std::string& text)
{
    // Three sources are tried in turn: the id from the file, the id of a known option word, then
    // the text itself. The last also serves when the database has no text for the word's id.
    const int word = id > 0 ? 0 : param_word_id(text);
    if (r.txt) {
        if (id > 0) {
            r.txt->set_db_id(id);
        } else if (word == 0 || !r.txt->set_db_id(word)) {
            // Only the text widget gets the millimetre pattern; a button shows such a value as it
            // is written.
            const std::string mm = mm_number(text);
            if (mm.empty() || !show_db_pattern(r.txt, TEXT_VALUE_MM, mm))
                r.txt->set_txt(text);
        }
    }
    if (r.button) {
        if (id > 0)
            r.button->set_db_id(id);
        else if (word == 0 || !r.button->set_db_id(word))
            r.button->set_txt(text);
    }
}

// The element of the row and both ends of its range are in the file.
bool steps(user_xml* file, const char* caption)
{
    xml_node n = file->find_node(caption);
    // Both ends are needed before an option is stepped, since the values to its left and right
    // depend on the range.
    if (n.exist() && n.has_attr("min") && n.has_attr("max"))
        return true;
    log::d("parameter page: %s has no range in its file, left as it is", caption);
    return false;
}

int16_t attr16(user_xml* file, const char* caption, const char* attr)
{
    // Text that does not begin with a number reads as 0, which is why param_number_entry refuses a
    // multiplier of 0.
    return static_cast<int16_t>(atoi(file->get_val(caption, attr).c_str()));
}

}  // namespace

void param_missing(const std::string& name)
{
    log::d("parameter page: no widget %s", name.c_str());
}

// ---- blocks ---------------------------------------------------------------------------------

bool param_block_dirty(const param_block& b)
{
    // The compare covers the raw bytes of the whole block, so a change taken back by hand makes it
    // clean again. No separate flag has to be maintained.
    return memcmp(b.saved, b.edit, b.size) != 0;
}

void param_block_reset(const param_block& b)
{
    memcpy(b.edit, b.saved, b.size);
}

// ---- rows -----------------------------------------------------------------------------------

bool param_bind_option(param_row* r, const param_block& b, xobj* root, const param_row_def& def)
{
    // A stem "x" stands for the widgets txt_x, btn_x_left and btn_x_right. Every pointer is
    // assigned before the result is formed, so a row that fails to bind may still hold some of
    // them.
    const std::string stem = def.stem;
    r->meta = row_of(b, def.caption);
    r->txt = param_widget<xtxt>(root, "txt_" + stem);
    r->left = param_widget<qvbtn2>(root, "btn_" + stem + "_left");
    r->right = param_widget<qvbtn2>(root, "btn_" + stem + "_right");
    return r->meta && r->txt && r->left && r->right;
}

bool param_bind_number(param_row* r, const param_block& b, xobj* root, const param_row_def& def)
{
    r->meta = row_of(b, def.caption);
    r->button = param_widget<qvbtn2>(root, std::string("btn_") + def.stem);
    return r->meta && r->button;
}

void param_row_place(param_row* r, uint32_t offset, field_kind kind)
{
    // From now on this offset and kind are used instead of the catalogue's. The row still needs
    // its meta, whose caption finds the element in the parameter file.
    r->field = offset;
    r->kind = kind;
}

int param_row_value(const param_block& b, const param_row& r)
{
    return field_get(b.edit, offset_of(r), kind_of(r));
}

void param_row_store(const param_block& b, const param_row& r, int value)
{
    // Only the edit copy changes. The saved copy keeps the old value until param_save_block, which
    // is what makes the block dirty.
    field_set(b.edit, offset_of(r), kind_of(r), value);
}

void param_show_row(user_xml* file, const param_row& r, int value)
{
    // The id stays 0 unless the file supplies one, and show_text then works from the text.
    int id = 0;
    const std::string text = file->get_ui(r.meta->tag_name, &id, value);
    show_text(r, id, text);
}

void param_show_rows(const param_block& b, param_row* rows, int n)
{
    // The file is opened once for the whole page, and the Release below pairs with this Inst. Rows
    // that did not bind are skipped.
    user_xml* file = user_xml::Inst(b.file);
    if (!file)
        return;
    for (int i = 0; i < n; i++)
        if (rows[i].meta)
            param_show_row(file, rows[i], param_row_value(b, rows[i]));
    user_xml::Release();
}

// ---- edits ----------------------------------------------------------------------------------

bool param_option_cycle(const param_block& b, const param_row& r, bool right)
{
    if (!r.meta)
        return false;
    user_xml* file = user_xml::Inst(b.file);
    if (!file)
        return false;
    const char* caption = r.meta->tag_name;
    if (!steps(file, caption)) {
        user_xml::Release();
        return false;
    }
    // Read once, before the store: the text shown and the value stored must both be the neighbour
    // of the same value. Reading it again after the store would step twice.
    const int cur = param_row_value(b, r);
    int id = 0;
    const std::string text =
        right ? file->get_ui_right(caption, &id, cur) : file->get_ui_left(caption, &id, cur);
    show_text(r, id, text);
    param_row_store(b, r, right ? file->get_hex_right(caption, cur) : file->get_hex_left(caption, cur));
    log::d("%s 当前的值是 %d", caption, param_row_value(b, r));
    user_xml::Release();
    // True says that the step was carried out, not that the value differs. The Save button is not
    // touched here; that takes a call of param_dirty_check.
    return true;
}

bool param_number_entry(const param_block& b, const param_row& r)
{
    if (!r.meta || !app)
        return false;
    user_xml* file = user_xml::Inst(b.file);
    if (!file)
        return false;
    const char* caption = r.meta->tag_name;
    const bool found = file->find_node(caption).exist();
    const int16_t cur = static_cast<int16_t>(file->get_hex(caption));
    const int16_t max = attr16(file, caption, "max");
    const int16_t min = attr16(file, caption, "min");
    const int16_t offset = attr16(file, caption, "offset");
    const int16_t multiplier = attr16(file, caption, "multiplier");
    // The limits are copied out by now, so the file is released before the popup opens and is not
    // held while the operator types. The caption belongs to the catalogue and stays valid.
    user_xml::Release();
    // The multiplier is a divisor when the entry is stored, so 0 must be turned away here.
    if (!found || multiplier == 0) {
        log::d("parameter page: %s has no %s in its file, not entered", caption,
               found ? "multiplier" : "element");
        // The button goes back to its normal state on this exit as well as after the popup,
        // whether the entry was confirmed or cancelled.
        if (r.button)
            r.button->set_state(QV_STATE_DEFAULT);
        return false;
    }
    // shown units, in 16 bits of the field's own sign
    bool ok = false;
    int entered = 0;
    // The sign decides how the same 16 bits are read: 0xFFFF is -1 in a signed field and 65535 in
    // an unsigned one. The limits are converted in the same way as the value. A byte field takes
    // the unsigned branch too.
    if (kind_of(r) == k_field_s16) {
        int16_t v = static_cast<int16_t>(cur * multiplier + offset);
        ok = app->show_pop(e_number, KBD_INT16, &v, static_cast<int16_t>(max * multiplier + offset),
                           static_cast<int16_t>(min * multiplier + offset), 0);
        entered = v;
    } else {
        uint16_t v = static_cast<uint16_t>(cur * multiplier + offset);
        ok = app->show_pop(e_number, KBD_UINT16, &v, static_cast<uint16_t>(max * multiplier + offset),
                           static_cast<uint16_t>(min * multiplier + offset), 0);
        entered = v;
    }
    if (ok) {
        if (r.button)
            r.button->set_txt(tprintf("%d", entered));
        // The reverse of the shown value, raw * multiplier + offset. With multiplier 10 and offset
        // 5 a raw 3 is shown as 35, and an entered 45 stores (45 - 5) / 10 = 4. The division is in
        // whole numbers and cuts off a remainder.
        param_row_store(b, r, (entered - offset) / multiplier);
        log::d("%s 修改后的值是 %d", caption, entered);
    }
    if (r.button)
        r.button->set_state(QV_STATE_DEFAULT);
    return ok;
}

namespace
{

// The popup on a variable of the field's width and sign.
template <class T>
bool fixed_popup(KBD_NBYTE type, int* value, int min, int max, uint8_t decimals)
{
    // The popup gets the address of this variable, so T must have the width and sign that type
    // names. The caller's value changes only after a confirmed entry.
    T v = static_cast<T>(*value);
    if (!app->show_pop(e_number, type, &v, max, min, decimals))
        return false;
    *value = v;
    return true;
}

}  // namespace

bool param_fixed_entry(const param_block& b, const param_row& r, int start, int min, int max,
                       uint8_t decimals)
{
    if (!r.meta || !app)
        return false;
    // The caller supplies the start value and the limits, and no multiplier or offset from the
    // file is applied: what is entered is stored as it is. With one decimal the number counts
    // tenths, so 25 is shown as 2.5.
    int value = start;
    bool ok = false;
    switch (kind_of(r)) {
    case k_field_u8: ok = fixed_popup<uint8_t>(KBD_UINT8, &value, min, max, decimals); break;
    case k_field_s16: ok = fixed_popup<int16_t>(KBD_INT16, &value, min, max, decimals); break;
    case k_field_u16: ok = fixed_popup<uint16_t>(KBD_UINT16, &value, min, max, decimals); break;
    }
    if (ok) {
        param_row_store(b, r, value);
        param_show_fixed(r, value, decimals);
        if (decimals == 1)
            log::d("%s 修改后的值是 %.1f", r.meta->tag_name, value / 10.0);
        else
            log::d("%s 修改后的值是 %d", r.meta->tag_name, value);
    }
    if (r.button)
        r.button->set_state(QV_STATE_DEFAULT);
    return ok;
}

void param_show_fixed(const param_row& r, int value, uint8_t decimals)
{
    if (r.button)
        r.button->set_txt(decimals == 1 ? tprintf("%.1f", value / 10.0) : tprintf("%d", value));
}

int param_label_value(const param_row& r)
{
    // atoi stops at the first character that is not a digit: a button showing "2.5" gives 2. A row
    // without a button gives 0.
    return r.button ? atoi(r.button->txt().c_str()) : 0;
}

bool param_row_clicked(const param_block& b, const param_row* rows, int n, const xobj* w)
{
    // This guard is needed for more than safety of use: widgets that a row lacks are null, so a
    // null w would match the first such row.
    if (!w)
        return false;
    for (int i = 0; i < n; i++) {
        const param_row& r = rows[i];
        if (w == r.left || w == r.right) {
            param_option_cycle(b, r, w == r.right);
            // The click counts as handled because it belongs to this row, even when the edit
            // itself was refused or cancelled.
            return true;
        }
        if (w == r.button) {
            param_number_entry(b, r);
            return true;
        }
    }
    return false;
}

// ---- Save and Return ------------------------------------------------------------------------

void param_dirty_check(qvbtn2* save, bool dirty)
{
    if (!save)
        return;
    // Only the disabled and the normal state are exchanged. A button in another state is left
    // alone.
    if (dirty && save->get_state() == QV_STATE_DISABLE)
        save->set_state(QV_STATE_DEFAULT);
    else if (!dirty && save->get_state() == QV_STATE_DEFAULT)
        save->set_state(QV_STATE_DISABLE);
}

void param_return(win* w, xobj* save, bool dirty, const char* back_to)
{
    if (!app)
        return;
    if (dirty) {
        // Yes goes through the window's own click handler, just as a press on Save would; no calls
        // OnReset. The window changes after either answer.
        if (app->show_pop(e_tip, TEXT_PARAM_ASK_SAVE))
            w->OnClicked(save, 0);
        else
            w->OnReset();
    }
    app->show_win(back_to);
}

bool param_download(uint8_t sub, const void* block, uint16_t size)
{
    if (!SendParamBlockToBoard(sub, block, size, true))
        return false;
    // A successful call alone does not count as sent: the link must also be ready and the command
    // slot must read 0. Otherwise the caller reports the block as not downloaded.
    const bool sent =
        g_output_sci.cmd_type == LINK_READY && g_cmd_send.cmd1.load(std::memory_order_acquire) == 0;
    if (!sent)
        log::d("参数块 (%d,%d) 未送达主板，主板重新应答后下载", CMD1_PARAM, sub);
    return sent;
}

void param_save_beep()
{
    if (app)
        app->open_speaker(k_save_beeps, k_save_beep_on, k_save_beep_off);
}

void param_save_notice(const std::string& what, bool sent, bool stored, bool beep)
{
    if (sent && stored)
        log::d(what + " 已保存");
    else
        log::d(what + (stored ? " 已存储，未下载" : " 未能写入参数文件"));
    if (!app)
        return;
    // A failed store outranks a failed download in the choice of message. The beep is left for a
    // save in which both succeeded.
    if (!sent || !stored)
        app->show_pop(e_err, stored ? TEXT_PARAM_NOT_SENT : TEXT_PARAM_NOT_STORED);
    else if (beep)
        param_save_beep();
}

param_saved param_save_block(const param_block& b, bool beep)
{
    if (!param_block_dirty(b))
        return PARAM_UNCHANGED;
    // The check works on the edit copy and may bring it back to the saved values; the second
    // compare then ends the save with nothing to send.
    if (CheckParamBlock(b.checks, b.edit) > 0 && !param_block_dirty(b))
        return PARAM_UNCHANGED;
    // From here on the block counts as clean, whatever the download and the store return. Both use
    // the saved copy, so it must be updated first.
    memcpy(b.saved, b.edit, b.size);
    const bool sent = param_download(b.sub, b.saved, b.size);
    // The store is tried even when the download failed. A block without a store function counts as
    // not stored.
    const bool stored = b.store && b.store(b.saved);
    param_save_notice(tprintf("%s (%d,%d)", b.name, CMD1_PARAM, b.sub), sent, stored, beep);
    if (!stored)
        return PARAM_NOT_STORED;
    return sent ? PARAM_SAVED : PARAM_NOT_SENT;
}
