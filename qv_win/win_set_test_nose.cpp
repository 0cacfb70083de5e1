/*
 * Selects a needle by key and shows the needle the board reports with a marker and a light. OnInit
 * builds the lights, OnShow fits the keys to the head, and OnPaint follows the report. The board's
 * needle mode hangs on two flags: OnShow and OnHide set m_mode_wanted, and follow_mode sends a
 * command when it differs from m_mode_on. Needle numbers count from 1, with 0 for none, so arrays
 * are indexed by needle less one.
 */
#include "qv_win/win_set_test_nose.h"

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/ximg_mult.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_kit.h"
#include "qv_win/win_set_test_input.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set_test_nose);

// The needle OnPaint last coloured a light for, 0 until there is one; it tells which light to put
// back to idle.
uint8_t g_stitch_num = 0;

namespace
{

// The needles of the head: the needle-bar parameter + 1, at most 15.
int needles_of_head()
{
    // A parameter of 11 gives 12 needles; 14 and above give 15, which keeps the loops within the
    // arrays.
    const int n = g_emb_param.stitchnumber + 1;
    return n < NOSE_NEEDLES_MAX ? n : NOSE_NEEDLES_MAX;
}

void needle_test_mode(bool on)
{
    SendSingleToBoardCmd(CMD1_TEST, TEST_NEEDLE_MODE, on ? 1 : 0, 1, true);
}

// The window's own message: the mode follows a hide once the next window is drawn.
constexpr uint32_t k_follow_mode = MSG_PARAM1_SELF_MIN;

}  // namespace

void win_set_test_nose::OnInit()
{
    xobj* root = p_xwin;
    for (int i = 0; i < NOSE_NEEDLES_MAX; i++) {
        btn_nose_test[i] = set_widget_at<qvbtn2>(root, "btn_nose_test", i);
        img_cul_nose[i] = set_widget_at<ximg_mult>(root, "img_cul_nose", i);
        set_shown(btn_nose_test[i], false);
        set_shown(img_cul_nose[i], false);
    }
    btn_return = set_widget<xbtn_img>(root, "btn_return");
    // Fixed here, while m_shown is worked out again at each showing. A needle added later can have
    // a key but no light, which set_led and OnPaint allow for.
    m_led_count = needles_of_head();
    lv_obj_t* parent = root ? root->lv_obj() : nullptr;
    for (int i = 0; parent && i < m_led_count; i++) {
        lv_obj_t* l = lv_led_create(parent);
        lv_obj_set_size(l, NOSE_LED_SIZE, NOSE_LED_SIZE);
        // Five lights to a row: i = 7 lands in column 2 of row 1, both counted from 0.
        lv_obj_align(l, LV_ALIGN_DEFAULT, (lv_coord_t)(i % 5 * NOSE_LED_DX + NOSE_LED_X),
                     (lv_coord_t)(i / 5 * NOSE_LED_DY + NOSE_LED_Y));
        lv_led_set_color(l, lv_color_hex(NOSE_LED_IDLE));
        lv_obj_set_style_shadow_color(l, lv_color_hex(0xA9A9A9), LV_PART_MAIN);
        lv_obj_set_style_shadow_ofs_x(l, 0, LV_PART_MAIN);
        lv_obj_set_style_shadow_ofs_y(l, 1, LV_PART_MAIN);
        lv_obj_set_style_shadow_width(l, 4, LV_PART_MAIN);
        lv_obj_set_style_shadow_spread(l, 0, LV_PART_MAIN);
        lv_obj_set_style_outline_width(l, 2, LV_PART_MAIN);
        lv_obj_set_style_outline_color(l, lv_color_hex(0x4D6AB2), LV_PART_MAIN);
        lv_obj_add_flag(l, LV_OBJ_FLAG_HIDDEN);
        led[i] = l;
    }
}

void win_set_test_nose::set_led(int needle, uint32_t colour)
{
    if (needle >= 1 && needle <= m_led_count && led[needle - 1])
        lv_led_set_color(led[needle - 1], lv_color_hex(colour));
}

void win_set_test_nose::show_marker(int needle, bool show)
{
    if (needle < 1 || needle > NOSE_NEEDLES_MAX)
        return;
    ximg_mult* m = img_cul_nose[needle - 1];
    if (!m)
        return;
    if (show)
        m->set_img_id(0);
    set_shown(m, show);
}

void win_set_test_nose::OnShow()
{
    win_set_test_input::mark_tab_of("win_set_test_nose");
    m_shown = needles_of_head();
    for (int i = 0; i < NOSE_NEEDLES_MAX; i++) {
        set_shown(btn_nose_test[i], i < m_shown);
        set_shown(img_cul_nose[i], false);  // a marker left from the last showing
        if (led[i] && i < m_shown)
            lv_obj_clear_flag(led[i], LV_OBJ_FLAG_HIDDEN);
    }
    m_cur_needle = g_mac_state.get().cur_needle;
    if (m_cur_needle > m_shown)
        m_cur_needle = 0;  // no key for it
    if (m_cur_needle != 0)
        show_marker(m_cur_needle, true);
    m_mode_wanted = true;  // the first paint, once the window is drawn
}

void win_set_test_nose::OnHide()
{
    for (lv_obj_t* l : led)
        if (l)
            lv_obj_add_flag(l, LV_OBJ_FLAG_HIDDEN);
    m_mode_wanted = false;
    // The off command is posted rather than sent, so showing the window again first cancels it:
    // OnShow sets the wanted flag back and follow_mode finds no difference.
    if (m_mode_on)
        qv_post_to_win(this, k_follow_mode, 0, nullptr);
}

void win_set_test_nose::OnMsg(uint32_t param1, uint32_t, void*)
{
    if (param1 == k_follow_mode)
        follow_mode();
}

void win_set_test_nose::follow_mode()
{
    if (m_mode_on == m_mode_wanted)
        return;
    m_mode_on = m_mode_wanted;
    needle_test_mode(m_mode_on);
}

void win_set_test_nose::OnExit()
{
    // With both flags clear, a k_follow_mode message handled later sends nothing. The off command
    // goes out here whatever the flags were, followed by the whole g_emb_param block.
    m_mode_wanted = m_mode_on = false;
    needle_test_mode(false);
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_EMB, reinterpret_cast<const uint8_t*>(&g_emb_param),
                        sizeof(g_emb_param), true);
}

void win_set_test_nose::OnPaint()
{
    // Ahead of the early returns, since the mode has to follow even when the reported needle has
    // no key.
    follow_mode();
    const _MAC_STATE st = g_mac_state.get();
    const int c = st.cur_needle;
    if (c > m_shown)
        return;  // a needle the head has no key for
    if (c != 0) {
        if (m_cur_needle != c) {
            if (m_cur_needle != 0)
                show_marker(m_cur_needle, false);
            m_cur_needle = static_cast<uint16_t>(c);
            show_marker(c, true);
        }
        if (c > m_led_count)
            return;  // no light for it
        // The light is set even when the needle is unchanged, as bline_check can change by itself.
        // The old light goes idle first; for the same needle the second call then leaves it in the
        // check colour.
        if (st.bline_check != 0) {
            if (g_stitch_num != 0)
                set_led(g_stitch_num, NOSE_LED_IDLE);
            g_stitch_num = static_cast<uint8_t>(c);
            set_led(c, NOSE_LED_CHECK_SET);
        } else {
            set_led(c, NOSE_LED_CHECK_CLEAR);
            g_stitch_num = static_cast<uint8_t>(c);
        }
    } else if (m_cur_needle != 0) {
        show_marker(m_cur_needle, false);
        set_led(m_cur_needle, NOSE_LED_IDLE);
        m_cur_needle = 0;
    }
}

void win_set_test_nose::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_test_nose::OnClicked() ->name=%s", btn->name().c_str());
    // Brings the mode up to date before a needle command goes out, in case no paint has done it
    // yet.
    follow_mode();
    for (int i = 0; i < m_shown; i++)
        if (btn == btn_nose_test[i])
            SendSingleToBoardCmd(CMD1_OPERATE, OP_CHANGE_NEEDLE, static_cast<uint32_t>(i + 1), 1, true);
    // The light goes idle on a click and is coloured again by the next OnPaint that finds a needle
    // reported.
    if (g_stitch_num != 0)
        set_led(g_stitch_num, NOSE_LED_IDLE);
    if (btn == btn_return && app)
        app->show_win("win_set");
}
