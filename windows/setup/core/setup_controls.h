// The controls the installer's dialogs logic acts on, by control id. The
// Win32 layer implements them over the dialogs' windows; tests record them.
#pragma once

#include <cstdint>

#include "windows/setup/core/setup_text.h"

namespace setup
{

// Control id 0 names the dialog window itself (its title).
constexpr int window_itself = 0;

class dialog_controls
{
public:
    virtual ~dialog_controls() = default;
    virtual void set_text(int id, const ustring& text) = 0;
    virtual void enable(int id, bool on) = 0;
    virtual bool is_checked(int id) = 0;
    virtual void set_check(int id, bool on) = 0;
    // Registers a control with the page's tooltip, with its text.
    virtual void set_tooltip(int id, const ustring& text) = 0;
    // The dialog's window handle (owner of a folder browser; the progress
    // page's handle is where the item progress goes).
    virtual uintptr_t window() = 0;
};

// A drop-down list without sorting.
class combo_box
{
public:
    virtual ~combo_box() = default;
    virtual void reset() = 0;
    virtual void add(const ustring& text) = 0;
    virtual int count() = 0;
    virtual ustring text(int index) = 0;
    virtual void select(int index) = 0;  // -1 or an index past the end: no selection
    virtual int selection() = 0;         // -1: none
};

// The progress page's bar and its status tree of items.
class progress_view
{
public:
    using entry = uintptr_t;  // 0: none
    virtual ~progress_view() = default;
    virtual void set_range(int lower, int upper) = 0;
    virtual void set_bar(int position) = 0;
    virtual void clear_edit() = 0;
    virtual void clear_entries() = 0;
    virtual entry add_entry(const ustring& text) = 0;  // shows image 0
    virtual void set_entry_image(entry e, int image) = 0;
    virtual uintptr_t window() = 0;
};

}  // namespace setup
