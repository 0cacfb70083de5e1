// The installer's services over the Win32 calls (setup_system.h).
#pragma once

#include <windows.h>

#include "windows/setup/core/setup_system.h"

namespace setup_win32
{

inline const wchar_t* wide(const setup::ustring& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline setup::ustring text_of(const wchar_t* text)
{
    return setup::ustring(reinterpret_cast<const char16_t*>(text));
}

inline setup::ustring text_of(const wchar_t* text, size_t size)
{
    return setup::ustring(reinterpret_cast<const char16_t*>(text), size);
}

// The services of the program, made once and kept until the process ends
// (a worker may still use them while the process goes away). Message boxes
// have the application's name as caption; on the user-interface thread they
// are owned by owner_window().
setup::setup_system make_services();
void set_owner_window(HWND window);

}  // namespace setup_win32
