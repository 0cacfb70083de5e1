// The design browser's file search: the text typed on the keyboard of the
// interface language, the suffixes and folders each view looks for in the
// folder shown, and the searcher started; its end is noticed by the paint
// pass, which shows the results in the grid.
//
// Threads: main-loop thread only (the walk runs on the searcher's thread).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qv_bsp/qv_keyboard_manager.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/e_pop_type.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

namespace
{

const char* const k_lang_caption = "当前语言id";
constexpr int k_lang_arabic = 11;

int interface_language()
{
    int lang = 0;
    if (user_xml* cfg = user_xml::Inst(e_param_config)) {
        const std::string v = cfg->get_val(k_lang_caption, "val");
        user_xml::Release();
        if (!v.empty())
            lang = atoi(v.c_str());
    }
    return lang;
}

}  // namespace

void win_pattern_udisk::start_search()
{
    log::d("btn_file_search::win_pattern_view : %d", (int)win_pattern_view);
    const bool typed = interface_language() == k_lang_arabic
                           ? QvKeyboardManager::show_appropriate_keyboard_by_type(e_kb)
                           : QvKeyboardManager::show_appropriate_keyboard();
    if (!typed)
        return;
    const std::string text = QvKeyboardManager::get_input_text();
    if (text.find_first_not_of(' ') == std::string::npos)
        return;  // empty, or spaces only
    SearchConfig c;
    c.keyword = text;
    c.root_path = current_folder();
    c.recursive = false;
    c.match_case = false;
    switch (win_pattern_view) {
    case WIN_PATTERN_USB:
    case WIN_PATTERN_USB_SINGLE:
        c.valid_extensions = {".dst", ".dsb", ".DST", ".DSB", ".qvp", ".QVP"};
        c.include_folders = true;
        break;
    case WIN_PATTERN_USB_XML_IMPORT:
    case WIN_PATTERN_USB_XML_EXPORT:
        c.valid_extensions = {".xml", ".XML"};
        c.include_folders = true;
        break;
    case WIN_PATTERN_FLASH:
        c.valid_extensions = {".dst", ".dsb", ".DST", ".DSB", ".qvp", ".QVP", ".png", ".PNG"};
        c.include_folders = false;
        break;
    case WIN_PATTERN_KERNEL_LOGO_UPDATE:
    case WIN_PATTERN_NOSE_BOARD_UPDATE:
        c.valid_extensions = get_upgrade_config(win_pattern_view)->file_extensions;
        c.include_folders = get_upgrade_config(win_pattern_view)->search_include_folders;
        break;
    case WIN_PATTERN_USB_PNG: c.include_folders = false; break;  // every file
    default: return;
    }
    if (!c.valid_extensions.empty())
        memset(m_file_state, 0, sizeof(m_file_state));
    m_searcher.set_config(c);
    if (m_searcher.start_async()) {
        m_search_waiting = true;
        log::d("Search started async...");
    }
}
