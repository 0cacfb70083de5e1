// The class factory.
//
// Threads: see xfactory.h.
#include "lv_ctl/xfactory.h"

#include "lv_ctl/xobj.h"

ClassFactory* ClassFactory::getInstance()
{
    static ClassFactory s_factory;
    return &s_factory;
}

void ClassFactory::registClassEx(const std::string& name, widget_creator creator)
{
    // Both kinds of class share this map, so a name already taken by a window class keeps a widget
    // class out, and the reverse.
    m_map_ext.insert({name, creators{creator, nullptr}});
}

void ClassFactory::registClassEx(const std::string& name, win_creator creator)
{
    m_map_ext.insert({name, creators{nullptr, creator}});
}

xobj* ClassFactory::CreateObjectByName(const std::string& name, xobj* parent)
{
    auto it = m_map_ext.find(name);
    // An entry has one of its two pointers set, so a window class's name is found here and still
    // gives null.
    return it != m_map_ext.end() && it->second.widget ? it->second.widget(parent) : nullptr;
}

win_call* ClassFactory::CreateWinByName(const std::string& name, void* parent)
{
    auto it = m_map_ext.find(name);
    return it != m_map_ext.end() && it->second.win ? it->second.win(parent) : nullptr;
}
