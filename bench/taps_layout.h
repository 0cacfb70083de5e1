// The keys an operator sees, read from the program's own layout files: the
// window list ("app.xml") names each window, popup and overlay with its
// layout, whose keys (the button classes and switches) lie at absolute
// portrait rectangles inside containers, sub-layouts and shared blocks that
// are shown or hidden by default.
//
// Threads: one owner.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "taps_screen.h"

namespace taps
{

struct key {
    std::string name;
    rect r;
    // The elements from the layout's root down to the key: name, and
    // whether it is shown by default.
    std::vector<std::pair<std::string, bool>> chain;
};

struct layout {
    std::string name;  // the class name of the window list
    rect r;
    uint32_t border = 0;  // the popup's border colour, 0xRRGGBB
    bool has_border = false;
    std::vector<key> keys;
    std::vector<std::pair<std::string, rect>> named;  // every named element
};

class layouts
{
public:
    // Reads the window list of the program folder (a system path, mapped)
    // and every layout it names; false when the list cannot be read.
    bool load(const std::string& program_dir);

    const layout* find(const std::string& window) const;
    // A named key of a window's layout, null when it has none.
    const key* key_of(const std::string& window, const std::string& name) const;
    // A named element's rectangle; false when missing.
    bool rect_of(const std::string& window, const std::string& name, rect* out) const;
    // The keys shown in a view of a window: walking down from the root an
    // element named in show is shown, one named in hide is hidden, any
    // other is shown when its parent is and its own default says so. Keys
    // at the same rectangle count once (the first).
    std::vector<key> keys_of(const std::string& window, const std::vector<std::string>& show,
                             const std::vector<std::string>& hide) const;
    const std::vector<layout>& all() const { return m_layouts; }

private:
    std::vector<layout> m_layouts;
};

}  // namespace taps
