// The needle-change page: keys, the needle command and the marker.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_chg_needle.h"

#include <string>

#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"

uint8_t g_stitch_val = 0;

void win_main_chg_needle::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    // Widget names and array entries count from 0, needles from 1: "btn_needle0" is the key of
    // needle 1.
    for (int i = 0; i < NEEDLES_MAX; i++) {
        btn_needle[i] = find_widget<qvbtn2>(p_ui, ("btn_needle" + std::to_string(i)).c_str());
        img_cur_needle[i] = find_widget<ximg_mult>(p_ui, ("img_cur_needle" + std::to_string(i)).c_str());
    }
    btn_chg_needle_back = find_widget<qvbtn2>(p_ui, "btn_chg_needle_back");
}

// Takes the needle number, not the index: needle 3 is img_cur_needle[2]. Zero means no needle and
// is ignored like a number above NEEDLES_MAX, so callers may pass it on unchecked.
void win_main_chg_needle::show_marker(uint8_t needle, bool show)
{
    if (needle == 0 || needle > NEEDLES_MAX)
        return;
    ximg_mult* m = img_cur_needle[needle - 1];
    if (show && m)
        m->set_img_id(0);
    show_widget(m, show);
}

void win_main_chg_needle::OnShow(win*)
{
    const int keys = needle_keys_shown(g_emb_param.stitchnumber);
    // All markers are hidden first, so at most the current needle's marker is left showing.
    for (int i = 0; i < NEEDLES_MAX; i++) {
        show_widget(btn_needle[i], i < keys);
        show_widget(img_cur_needle[i], false);
    }
    const uint8_t needle = g_mac_state.get().cur_needle;
    if (needle != 0 && needle <= NEEDLES_MAX) {
        m_cur_needle = needle;
        show_marker(needle, true);
    }
}

// The marker follows the needle the board reports.
void win_main_chg_needle::OnPaint(win*)
{
    // Both start at 0, which show_marker ignores, so nothing is touched unless
    // needle_marker_follow names a needle.
    uint8_t hide = 0, show = 0;
    m_cur_needle = needle_marker_follow(m_cur_needle, g_mac_state.get().cur_needle, &hide, &show);
    show_marker(hide, false);
    show_marker(show, true);
}

void win_main_chg_needle::OnClicked(win*, xobj* btn, uint32_t)
{
    const int keys = needle_keys_shown(g_emb_param.stitchnumber);
    for (int i = 0; i < keys; i++) {
        if (btn && btn == btn_needle[i]) {
            g_stitch_val = static_cast<uint8_t>(i);
            // The key is disabled while the command is sent and enabled again further down in this
            // same call. The board gets the needle number: entry 4 sends 5.
            btn_needle[i]->set_state(QV_STATE_DISABLE);
            SendSingleToBoardCmd(CMD1_OPERATE, OP_CHANGE_NEEDLE, static_cast<uint32_t>(i + 1), 1, true);
        }
    }
    if (g_stitch_val < NEEDLES_MAX && btn_needle[g_stitch_val])
        btn_needle[g_stitch_val]->set_state(QV_STATE_DEFAULT);
    // This only asks for the work page; the page's container is still showing when the handler
    // returns.
    if (btn && btn == btn_chg_needle_back)
        sub_view = VIEW_EMB_MAIN;
}
