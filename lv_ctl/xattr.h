// Reading layout attributes: every value is text; flags are compared
// exactly, numbers are read from their leading digits as atoi does, and a
// missing attribute takes the default the widget names (a present but empty
// one reads as "").
//
// Threads: the thread that holds the layout document.
#pragma once

#include <cstdlib>
#include <string>

#include "uilt/xml_node.h"

inline std::string xattr(const xml_node& n, const char* name, const char* def = "")
{
    return n.attr(name, def);
}

inline int xattr_int(const xml_node& n, const char* name, const char* def = "")
{
    return atoi(n.attr(name, def).c_str());
}

// The attribute is present and not empty.
inline bool xattr_given(const xml_node& n, const char* name)
{
    return !n.attr(name, "").empty();
}

inline bool xattr_is(const xml_node& n, const char* name, const char* value, const char* def = "")
{
    return n.attr(name, def) == value;
}
