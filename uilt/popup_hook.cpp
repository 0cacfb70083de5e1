/*
 * Forwards a message to the popup hook; true means it was shown, since the operator's answer is
 * dropped.
 */
#include "uilt/popup_hook.h"

#include "uilt/log.h"

bool (*g_p_show_pop)(int kind, const std::string& text) = nullptr;

bool show_pop_text(int kind, const std::string& text)
{
    if (!g_p_show_pop) {
        log::d("popup %d not shown, no popup yet: %s", kind, text.c_str());
        return false;
    }
    g_p_show_pop(kind, text);
    return true;
}
