// win_set_user_language: the language of the user interface. The 17
// languages (ids 0 to 16, each the index of its column of the text
// database) on two pages, each named in its own script; a mark beside the
// one in use. Touching one switches every window to it at once (message
// 385 to the application) and stores it as "当前语言id" of the
// configuration file; Save stores the language last touched here again.
// Leaving the window brings the language in use back into line with the
// stored one. The pages turn with the page keys and, on a capacitive
// panel, with swipes. A window of the user settings' tabs; it goes back to
// the settings hub.
//
// Threads: main-loop thread only (the swipe callback runs in the toolkit's
// timers on that thread).
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xbtn;
class xbtn_txt;
class xcont;
class xline;
class xtxt;

constexpr int LANGUAGES = 17;
constexpr int LANGUAGES_PAGE_1 = 9;  // ids 0 to 8 on page 1, the others on page 2
constexpr const char* LANGUAGE_CAPTION = "当前语言id";
constexpr lv_coord_t LANGUAGE_MARK_X = 718, LANGUAGE_MARK_DY = 30;

// The language last touched in the window since start-up (0 before).
extern uint8_t g_language_type;

class win_set_user_language : public win
{
public:
    static win_set_user_language* CreateSlef(void*) { return new win_set_user_language(); }
    ~win_set_user_language() override;

    void OnInit() override;
    void OnShow() override;
    void OnHide() override { OnReset(); }
    // The stored language put in use when it is not.
    void OnReset() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    static void turn_page(lv_event_t* e);

    lv_obj_t* page_bar = nullptr;
    uint8_t g_page_cur = 1;
    xtxt* txt_page = nullptr;
    xcont* cont_lst_00 = nullptr;
    xcont* cont_lst_01 = nullptr;
    qvbtn2* btn_page_left = nullptr;
    qvbtn2* btn_page_right = nullptr;
    xbtn* btn_return = nullptr;
    xbtn* btn_save = nullptr;
    xbtn_txt* btn_lang[LANGUAGES] = {};
    xline* line_select = nullptr;

private:
    void show_page(uint8_t page);
    // The mark beside language id, when it is on the page shown; hidden
    // otherwise.
    void place_mark(int id);
    void store_language();
};
