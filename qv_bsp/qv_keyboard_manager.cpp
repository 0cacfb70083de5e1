/*
 * Maps a language id to one of four keyboard popups, opens it through app and later fetches its
 * confirmed text. The openers form a chain: the first reads the stored id, the second turns it
 * into a popup kind, the third records that kind and opens it. The recorded kind alone links an
 * opening to get_input_text, so opening another popup here redirects the next read.
 */
#include "qv_bsp/qv_keyboard_manager.h"

#include <cstdlib>

#include "qv_pop/pop_kb.h"
#include "qv_pop/pop_kb_ara.h"
#include "qv_pop/pop_kb_chi.h"
#include "qv_pop/pop_kb_rus.h"
#include "qv_zpp/qv_app.h"
#include "uilt/e_param_type.h"
#include "uilt/user_xml.h"

e_pop_type QvKeyboardManager::s_current_type = e_no;

namespace
{

const char* const k_lang_caption = "当前语言id";
const int k_lang_chinese = 0;
const int k_lang_russian = 8;
const int k_lang_arabic = 11;
const int k_lang_unknown = -1;  // no stored language: the Latin keyboard

}  // namespace

e_pop_type QvKeyboardManager::kind_of_language(int lang_id)
{
    switch (lang_id) {
    case k_lang_chinese: return e_kb_chi;
    case k_lang_russian: return e_kb_rus;
    case k_lang_arabic: return e_kb_ara;
    default: return e_kb;
    }
}

bool QvKeyboardManager::show_appropriate_keyboard()
{
    int lang = k_lang_unknown;
    if (user_xml* cfg = user_xml::Inst(e_param_config)) {
        const std::string v = cfg->get_val(k_lang_caption, "val");
        user_xml::Release();
        // An empty value keeps -1, while text that is no number becomes 0 through atoi and selects
        // the pinyin keyboard.
        if (!v.empty())
            lang = atoi(v.c_str());
    }
    return show_appropriate_keyboard(lang);
}

bool QvKeyboardManager::show_appropriate_keyboard(int lang_id)
{
    return show_appropriate_keyboard_by_type(kind_of_language(lang_id));
}

bool QvKeyboardManager::show_appropriate_keyboard_by_type(e_pop_type ui_type)
{
    // Recorded before the popup opens, so the kind changes even when app is null or the opening
    // fails.
    s_current_type = ui_type;
    return app && app->show_pop(ui_type);
}

std::string QvKeyboardManager::get_input_text()
{
    switch (s_current_type) {
    case e_kb: return pop_kb::get_confirmed_text();
    case e_kb_chi: return pop_kb_chi::get_confirmed_text();
    case e_kb_ara: return pop_kb_ara::get_confirmed_text();
    case e_kb_rus: return pop_kb_rus::get_confirmed_text();
    default: return std::string();
    }
}
