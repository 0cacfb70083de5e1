// Window code finds its widgets by name in the tree its layout built. A
// name the layout lacks (or a widget of another class) is a fault of the
// layout or of the code: it is logged loudly and kept in a list that the
// layout test reads, which loads every window with its layout and fails on
// any entry.
//
// Threads: main-loop thread (the list is not locked).
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "lv_ctl/xobj.h"

// Logs "[WIDGET] <where>: no widget <name> of class <cls>" and keeps
// "<where>: <name> (<cls>)" in the list; cls is a type's typeid name.
void xfind_missing(const std::string& where, const char* name, const char* cls);
// The lookups that failed since the last clear, in order.
const std::vector<std::string>& xfind_misses();
void xfind_clear_misses();

// The widget of that name and class under root; null, reported as above,
// when there is none (where: the window or page that looks, for the log).
template <class T>
T* xfind(xobj* root, const char* name, const std::string& where)
{
    T* w = root && name ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        xfind_missing(where.empty() && root ? root->name() : where, name ? name : "", typeid(T).name());
    return w;
}

// The same for a name the layout may lack by design (a base class looking
// for keys only some of its windows have): null, and nothing reported.
template <class T>
T* xfind_optional(xobj* root, const char* name)
{
    return root && name ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
}
