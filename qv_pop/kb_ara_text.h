// The Arabic keyboard's text rules, apart from its widgets: every new
// character goes in front of the text, which is kept in display order (the
// character typed last first); a delete takes the last character, the
// rightmost one shown. Labels draw right-to-left text in visual order, so a
// widget that shows the text is given it in reading order (the characters
// reversed), which it shows from left to right as the text stands. The
// popup "pop_kb_ara" derives from it.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

class kb_ara_text
{
public:
    std::string s_utf8;          // the text being typed, in display order
    std::string confirmed_text;  // the result of the last OK

    void open_text() { s_utf8.clear(); }
    void type_label(const std::string& label) { s_utf8.insert(0, label); }
    void type_space() { s_utf8.insert(0, " "); }
    void delete_step();

    // A text in display order turned into reading order, and back: its
    // characters (whole UTF-8 sequences) reversed.
    static std::string reading_order(const std::string& display_order);
};
