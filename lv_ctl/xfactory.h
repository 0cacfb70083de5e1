// The class factory: one process-wide registry from class name to creator,
// filled before main by the registration objects of the classes and read by
// the layout loader (element tags are widget class names) and by the shell
// (the window classes of the window list).
//
// Registering a class: in its own source file, QV_REGISTER_WIDGET(name) for
// a widget class with `static name* CreateSlef(xobj* parent)`, or
// QV_REGISTER_WIN(name) for a window class with
// `static name* CreateSlef(void* parent)`. Each defines the class's one
// global registration object g_RegisterActionEx<name>. A library of such
// classes is built with qv_registering_library (cmake/qv.cmake), so the
// linker keeps registrations nothing else refers to.
//
// Threads: registration runs during static initialisation, on the initial
// thread; afterwards the registry is only read, on the main thread.
#pragma once

#include <map>
#include <string>

class xobj;
class win_call;

typedef xobj* (*widget_creator)(xobj* parent);
typedef win_call* (*win_creator)(void* parent);

class ClassFactory
{
public:
    // Made on the first call, whichever registration comes first.
    static ClassFactory* getInstance();

    // When the name is taken already, the first registration stays.
    void registClassEx(const std::string& name, widget_creator creator);
    void registClassEx(const std::string& name, win_creator creator);

    // A new widget of a widget class, owned by the caller; null for a name
    // that is not a registered widget class.
    xobj* CreateObjectByName(const std::string& name, xobj* parent);
    // A new window object of a window class, owned by the caller; null for a
    // name that is not a registered window class. The parent is not used.
    win_call* CreateWinByName(const std::string& name, void* parent = nullptr);

private:
    struct creators {
        widget_creator widget;
        win_creator win;
    };
    std::map<std::string, creators> m_map_ext;
};

class RegisterActionEx
{
public:
    RegisterActionEx(const std::string& name, widget_creator creator)
    {
        ClassFactory::getInstance()->registClassEx(name, creator);
    }
    RegisterActionEx(const std::string& name, win_creator creator)
    {
        ClassFactory::getInstance()->registClassEx(name, creator);
    }
};

#define QV_REGISTER_WIDGET(cls)                                                                              \
    RegisterActionEx g_RegisterActionEx##cls(                                                                \
        #cls, +[](xobj* parent) -> xobj* { return cls::CreateSlef(parent); })

#define QV_REGISTER_WIN(cls)                                                                                 \
    RegisterActionEx g_RegisterActionEx##cls(                                                                \
        #cls, +[](void* parent) -> win_call* { return cls::CreateSlef(parent); })
