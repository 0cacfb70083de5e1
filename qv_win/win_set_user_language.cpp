/*
 * Lets the user pick the interface language from two pages of keys and keeps the choice in the
 * configuration file. A touched key moves the mark, posts the switch to the application and is
 * written to the file in the same click. Showing a page places the mark from the language in use
 * instead. Swipes arrive through a static callback that finds the window by a file-level pointer.
 */
#include "qv_win/win_set_user_language.h"

#include <cstdlib>

#include "lv_ctl/xbtn.h"
#include "lv_ctl/xbtn_txt.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/param_pager.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

QV_REGISTER_WIN(win_set_user_language);

uint8_t g_language_type = 0;

namespace
{

win_set_user_language* p_this = nullptr;

// The page bar of the page shown.
constexpr int32_t k_bar_page_1 = 50, k_bar_page_2 = 100;

}  // namespace

win_set_user_language::~win_set_user_language()
{
    // Cleared only while it still points here, so that destroying an old window cannot cut off a
    // newer one that registered itself in OnInit.
    if (p_this == this)
        p_this = nullptr;
}

void win_set_user_language::OnInit()
{
    p_this = this;
    xobj* root = p_xwin;
    txt_page = set_widget<xtxt>(root, "txt_page");
    cont_lst_00 = set_widget<xcont>(root, "cont_lst_00");
    cont_lst_01 = set_widget<xcont>(root, "cont_lst_01");
    btn_page_left = set_widget<qvbtn2>(root, "btn_page_left");
    btn_page_right = set_widget<qvbtn2>(root, "btn_page_right");
    btn_return = set_widget<xbtn>(root, "btn_return");
    btn_save = set_widget<xbtn>(root, "btn_save");
    for (int i = 0; i < LANGUAGES; i++)
        btn_lang[i] = set_widget_at<xbtn_txt>(root, "btn_lang", i);
    line_select = set_widget<xline>(root, "line_select");
    page_bar = param_page_bar(root, PAGE_BAR_Y);
    param_swipe_install(cont_lst_00, turn_page);
    param_swipe_install(cont_lst_01, turn_page);
}

void win_set_user_language::OnShow()
{
    set_user_tab("lang");
    show_page(1);
}

void win_set_user_language::show_page(uint8_t page)
{
    g_page_cur = page;
    set_shown(cont_lst_00, page == 1);
    set_shown(cont_lst_01, page == 2);
    if (txt_page)
        txt_page->set_txt(page == 1 ? "1/2" : "2/2");
    if (page_bar)
        lv_bar_set_value(page_bar, page == 1 ? k_bar_page_1 : k_bar_page_2, LV_ANIM_ON);
    place_mark(xtxt::lang_id());
}

void win_set_user_language::place_mark(int id)
{
    // The two comparisons must agree: id 8 on page 2 gives false and true, so the mark hides,
    // while id 9 there gives false and false and it shows. The range test comes first, as id
    // indexes btn_lang below.
    const bool on_page = id >= 0 && id < LANGUAGES && (g_page_cur == 1) == (id < LANGUAGES_PAGE_1);
    if (on_page && btn_lang[id] && line_select)
        line_select->moveTo(LANGUAGE_MARK_X, btn_lang[id]->y() + LANGUAGE_MARK_DY);
    set_shown(line_select, on_page);
}

void win_set_user_language::OnReset()
{
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg)
        return;
    // A value that is empty or not a number becomes 0 through atoi and so counts as language 0.
    const int stored = atoi(cfg->get_val(LANGUAGE_CAPTION, "val").c_str());
    user_xml::Release();
    if (stored != xtxt::lang_id())
        PostMsgToApp(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, static_cast<uint32_t>(stored), nullptr);
}

void win_set_user_language::store_language()
{
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg) {
        log::d("win_set_user_language: the configuration file cannot be had; language %d not stored",
               g_language_type);
        return;
    }
    cfg->set_val(LANGUAGE_CAPTION, "val", static_cast<int>(g_language_type));
    if (!cfg->save())
        log::d("win_set_user_language: the configuration file could not be written");
    user_xml::Release();
}

void win_set_user_language::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_user_language::OnClicked() ->name=%s", btn->name().c_str());
    if (btn == btn_return) {
        if (app)
            app->show_win("win_set");
        return;
    }
    if (btn == btn_page_left || btn == btn_page_right) {
        // With two pages both keys simply swap them, so either one also wraps round.
        show_page(g_page_cur == 1 ? 2 : 1);
        return;
    }
    int touched = -1;
    for (int i = 0; i < LANGUAGES; i++)
        if (btn == btn_lang[i])
            touched = i;
    if (touched < 0 && btn != btn_save)
        return;  // not a key of this window (the user settings' tabs are the Wi-Fi window's)
    if (touched >= 0) {
        place_mark(touched);
        g_language_type = static_cast<uint8_t>(touched);
        PostMsgToApp(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, g_language_type, nullptr);
    }
    // Reached by a touched language and by Save alike; g_language_type is set before this because
    // store_language takes the id from there.
    store_language();
    set_confirm_beep();
}

void win_set_user_language::turn_page(lv_event_t* e)
{
    const lv_dir_t dir = param_swipe_dir(e);
    if (!p_this)
        return;
    // A swipe names its page outright, so repeating it in the same direction stays put, unlike the
    // page keys.
    if (dir == LV_DIR_LEFT)
        p_this->show_page(2);
    else if (dir == LV_DIR_RIGHT)
        p_this->show_page(1);
}
