/*
 * Reverses and shortens a UTF-8 text by whole characters, so that a letter of several bytes is not
 * torn apart.
 */
#include "qv_pop/kb_ara_text.h"

#include "qv_pop/kb_text.h"

void kb_ara_text::delete_step()
{
    removeLastUtf8Char(s_utf8);
}

std::string kb_ara_text::reading_order(const std::string& display_order)
{
    std::string out;
    out.reserve(display_order.size());
    for (size_t end = display_order.size(); end > 0;) {
        size_t start = end - 1;
        // Bytes of the form 10xxxxxx continue a character, so the walk back stops at its lead
        // byte.
        while (start > 0 && ((unsigned char)display_order[start] & 0xC0) == 0x80)
            start--;
        out.append(display_order, start, end - start);
        end = start;
    }
    return out;
}
