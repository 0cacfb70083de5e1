// The editing kit of the parameter windows: every parameter window edits
// the same way, and builds that way from these pieces.
//
//   block  a parameter block with its saved copy (the values in force) and
//          its editing copy, its parameter file and the file's catalogue,
//          its board block and its store function (param_block);
//   rows   one parameter each, bound by its caption (the element of the
//          file, the catalogue row that names its field) to its widgets:
//          an option row is a value text between two arrows, a number row
//          is one button whose label shows the value (param_row);
//   edits  the option cycle (param_option_cycle), the number entry
//          (param_number_entry) and the number entry with the window's own
//          bounds (param_fixed_entry) change the editing copy only;
//   Save   param_dirty_check keeps Save disabled while the copies agree,
//          param_save_block downloads and stores a changed block,
//          param_return asks before leaving with changes.
//
// A window keeps its rows in a table of {caption, stem}, binds them once in
// OnInit (param_bind_option / param_bind_number), shows them in OnReset
// (param_show_rows) and hands every click to param_row_clicked. A window of
// several blocks keeps one param_block and one row table per block, calls
// param_save_block for each in its own order on Save, and asks on Return
// when any of them is dirty. Pages, the page bar and swipes are in
// qv_win/param_pager.h; tests/qv_win/test_param_edit.cpp has a small window
// made of nothing else.
//
// The parameter file is taken and given back within one call, never while
// a popup runs (the number entry gives it back before its popup opens;
// Save holds none while the store function takes its own).
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "lv_ctl/xobj.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramfield.h"
#include "qv_param_xml/param_meta.h"
#include "uilt/e_param_type.h"

class qvbtn2;
class user_xml;
class win;
class xtxt;

// Texts of the kit.
constexpr int TEXT_PARAM_ASK_SAVE = 60320;    // changes: save them?
constexpr int TEXT_PARAM_NOT_SENT = 60470;    // stored; the board gets them when it answers again
constexpr int TEXT_PARAM_NOT_STORED = 60471;  // the parameter file could not be written

// One parameter block of a window.
struct param_block {
    void* saved;             // g_<name>: in force, last sent and stored
    void* edit;              // g_ui_<name>: what the window edits
    uint16_t size;           // bytes; the copies are compared and copied whole
    e_param_type file;       // its parameter file
    const ParamMeta* table;  // the file's catalogue: a caption's field and width
    const int* count;
    const char* name;            // for the log
    uint8_t sub;                 // board block (2, sub)
    _PARAM_TYPE checks;          // the range checks applied before the download
    bool (*store)(void* saved);  // writes the saved copy into the file
};

// The widget of that name and class under root; null, logged, when the
// layout lacks it.
void param_missing(const std::string& name);
template <class T>
T* param_widget(xobj* root, const std::string& name)
{
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        param_missing(name);
    return w;
}

bool param_block_dirty(const param_block& b);
// The editing copy made the saved one again.
void param_block_reset(const param_block& b);

// One parameter of a window, bound to its field and widgets.
struct param_row {
    const ParamMeta* meta = nullptr;  // caption, field offset and width
    xtxt* txt = nullptr;              // option row: the value text
    qvbtn2* left = nullptr;           // and its arrows
    qvbtn2* right = nullptr;
    qvbtn2* button = nullptr;  // number row: the button showing the value
    // The field when it lies elsewhere than the catalogue row says (a block
    // of several register views): offset and width; k_no_field: the row's.
    uint32_t field = k_no_field;
    field_kind kind = k_field_u16;
};

// A window's table of rows: the caption and the stem of the widget names.
struct param_row_def {
    const char* caption;
    const char* stem;
};

// An option row: the caption's field from b's catalogue, the widgets
// "txt_<stem>", "btn_<stem>_left" and "btn_<stem>_right" under root. False,
// logged, when the catalogue or the layout lacks one.
bool param_bind_option(param_row* r, const param_block& b, xobj* root, const param_row_def& def);
// A number row: the caption's field, the button "btn_<stem>".
bool param_bind_number(param_row* r, const param_block& b, xobj* root, const param_row_def& def);

// The row's field placed at offset, of width kind, whatever its catalogue
// row says: the register of a view, in a block whose layout follows a kind.
void param_row_place(param_row* r, uint32_t offset, field_kind kind);

// The row's field in the editing copy, and stored there (truncated to the
// field's width).
int param_row_value(const param_block& b, const param_row& r);
void param_row_store(const param_block& b, const param_row& r, int value);

// The row's display of value from the file held by the caller: an option's
// text id, an option's own text, or offset + multiplier x value; on the
// value text of an option row, the label of a number row.
void param_show_row(user_xml* file, const param_row& r, int value);
// Every row from the editing copy, b's file taken once; when the file
// cannot be had the rows keep their texts.
void param_show_rows(const param_block& b, param_row* rows, int n);

// The option cycle of an arrow: the neighbour of the field's value in the
// file's range or options (wrapping only from an end), shown and stored in
// the editing copy, logged. Nothing (false) when the file cannot be had or
// lacks the row or its range.
bool param_option_cycle(const param_block& b, const param_row& r, bool right);
// The number entry of a number row: the popup opens on the value last
// stored in the file, within the file's bounds, in shown units (offset +
// multiplier x value); a confirmed entry is shown on the button and stored
// as (entry - offset) / multiplier, truncated. The button returns to its
// up look. Nothing (false) when the file cannot be had; refused (false,
// logged, no popup) when the file lacks the row's element or gives it no
// multiplier (no 0..0 entry, no division by zero); false on cancel.
bool param_number_entry(const param_block& b, const param_row& r);
// The number entry with fixed bounds (the window's own, not the file's):
// the popup opens on start within min..max, as a value of the field's width
// and sign, with decimals implied places (1: tenths); a confirmed entry is
// stored in the editing copy as it is, labelled (param_show_fixed) and
// logged "<caption> 修改后的值是 %d" ("%.1f" in tenths). The file is not
// read. The button returns to its up look. False on cancel.
bool param_fixed_entry(const param_block& b, const param_row& r, int start, int min, int max,
                       uint8_t decimals = 0);
// A fixed-bounds row's label: "%d" of value, or "%.1f" of value / 10 with
// one decimal.
void param_show_fixed(const param_row& r, int value, uint8_t decimals = 0);
// The number a row's button shows (its label's decimal text).
int param_label_value(const param_row& r);
// A click on one of the rows' arrows or number buttons runs its edit (in
// table order, left arrow first); false when w belongs to no row.
bool param_row_clicked(const param_block& b, const param_row* rows, int n, const xobj* w);

// Save enabled while anything differs, disabled when nothing does; a
// pressed Save is left for a later pass.
void param_dirty_check(qvbtn2* save, bool dirty);

// Return: with changes, the question TEXT_PARAM_ASK_SAVE; yes runs the
// window's Save (w->OnClicked(save, 0)), no drops the edits (w->OnReset());
// then, in every case, the window back_to is shown.
void param_return(win* w, xobj* save, bool dirty, const char* back_to = "win_set");

// Downloads a block as (2, sub) and waits; true when the board took it.
// False when the link failed or is down: the hand-over after the board
// answers again sends every saved block.
bool param_download(uint8_t sub, const void* block, uint16_t size);
// The end of the save of what (for the log): the Save beep when it reached
// board and file (unless beep is false: a window that saves several blocks
// beeps once, param_save_beep), else the error notice that says which did
// not.
void param_save_notice(const std::string& what, bool sent, bool stored, bool beep = true);
void param_save_beep();

// What Save did with one block.
enum param_saved { PARAM_UNCHANGED, PARAM_SAVED, PARAM_NOT_SENT, PARAM_NOT_STORED };
// Save of one block whose copies differ: its range checks applied to the
// editing copy, the editing copy made the saved one, downloaded, stored,
// the beep (unless beep is false) or the error notice. A block whose copies
// agree is left alone.
param_saved param_save_block(const param_block& b, bool beep = true);
