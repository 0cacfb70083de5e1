/*
 * Keeps the split point and chosen part in s_devide_info, shared with the design functions that
 * draw and store the parts. Keys that move the point or change the part write only that record and
 * leave the drawing alone. OnPaint compares it with the copies kept from the last drawing and
 * redraws on a difference, so several key presses between two paints cost one redraw. OnShow needs
 * the design already decoded there, draws at once and sets the copies, so the next paint has
 * nothing to do.
 */
#include "qv_win/win_main_emb_devide.h"

#include <algorithm>

#include "design/qv_devide.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_syserror.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "uilt/tstr.h"

namespace
{

// A key is named by a pointer to member, so the table can be constant and exist before OnInit
// finds the widgets. OnClicked resolves it against this page at the time of the click.
struct step_key {
    qvbtn2* win_main_emb_devide::*key;
    int delta;
};

// the fixed steps back and on
const step_key k_step_keys[] = {
    {&win_main_emb_devide::btn_devide_F1000, -1000}, {&win_main_emb_devide::btn_devide_F100, -100},
    {&win_main_emb_devide::btn_devide_F10, -10},     {&win_main_emb_devide::btn_devide_10, 10},
    {&win_main_emb_devide::btn_devide_100, 100},     {&win_main_emb_devide::btn_devide_1000, 1000},
};

}  // namespace

void win_main_emb_devide::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    xobj* r = p_m_self;
    btn_devide_left = find_widget<qvbtn2>(r, "btn_devide_left");
    txt_devide_stitch_devide = find_widget<xtxt>(r, "txt_devide_stitch_devide");
    txt_devide_stitch_totle = find_widget<xtxt>(r, "txt_devide_stitch_totle");
    btn_devide_value = find_widget<qvbtn2>(r, "btn_devide_value");
    btn_devide_right = find_widget<qvbtn2>(r, "btn_devide_right");
    btn_devide_F1000 = find_widget<qvbtn2>(r, "btn_devide_F1000");
    btn_devide_F100 = find_widget<qvbtn2>(r, "btn_devide_F100");
    btn_devide_F10 = find_widget<qvbtn2>(r, "btn_devide_F10");
    btn_devide_emb_front = find_widget<qvbtn2>(r, "btn_devide_emb_front");
    btn_devide_emb_back = find_widget<qvbtn2>(r, "btn_devide_emb_back");
    btn_devide_1000 = find_widget<qvbtn2>(r, "btn_devide_1000");
    btn_devide_100 = find_widget<qvbtn2>(r, "btn_devide_100");
    btn_devide_10 = find_widget<qvbtn2>(r, "btn_devide_10");
    btn_devide_back = find_widget<qvbtn2>(r, "btn_devide_back");
    btn_devide_save = find_widget<qvbtn2>(r, "btn_devide_save");
    // An edited step lasts until the page is initialised again; showing the page keeps it.
    devide_define_value = DEVIDE_STEP_DEFAULT;
}

void win_main_emb_devide::OnShow(win*)
{
    show_mode();
    show_point();
    if (txt_devide_stitch_totle)
        txt_devide_stitch_totle->set_txt(tprintf(" / %d", s_devide_info.flw_info.st));
    if (btn_devide_value)
        btn_devide_value->set_txt(tprintf("%u", devide_define_value));
    // Comes before the copies are taken, so they record the state that draw_preview then shows.
    devide_keep_whole_design();
    devide_stitches = (uint32_t)s_devide_info.devide_stitches;
    devide_mode = s_devide_info.devide_mode;
    draw_preview();
}

void win_main_emb_devide::OnPaint(win*)
{
    // Nothing moved since the last drawing, so the costly redraw is skipped.
    if (devide_stitches == (uint32_t)s_devide_info.devide_stitches &&
        devide_mode == s_devide_info.devide_mode)
        return;
    devide_stitches = (uint32_t)s_devide_info.devide_stitches;
    devide_mode = s_devide_info.devide_mode;
    // The design is drawn again for the new split before draw_preview sets up the image from the
    // same record.
    devideembdrawmemory(&s_devide_info);
    draw_preview();
    show_point();
}

void win_main_emb_devide::show_mode()
{
    // Mode 1 is the back part and anything else counts as the front. The key of the part in force
    // is disabled, which marks it and leaves the other one to press.
    const bool back = s_devide_info.devide_mode == 1;
    if (btn_devide_emb_front)
        btn_devide_emb_front->set_state(back ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    if (btn_devide_emb_back)
        btn_devide_emb_back->set_state(back ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

void win_main_emb_devide::show_point()
{
    if (txt_devide_stitch_devide)
        txt_devide_stitch_devide->set_txt(tprintf("%d", s_devide_info.devide_stitches));
}

void win_main_emb_devide::draw_preview()
{
    InitMemDevideImageBase(&s_devide_info);
    if (mp_img_work)
        mp_img_work->invalidate();
}

void win_main_emb_devide::move_point(int64_t delta)
{
    // The sum is made in 64 bits so that it cannot overflow before it is clamped. In a design of
    // 12000 stitches, 500 - 1000 gives 0 and 11500 + 1000 gives 12000. Both ends are allowed here;
    // save() does the stricter check.
    const int64_t p = (int64_t)s_devide_info.devide_stitches + delta;
    s_devide_info.devide_stitches =
        (int32_t)std::max<int64_t>(0, std::min<int64_t>(p, s_devide_info.flw_info.st));
}

void win_main_emb_devide::OnClicked(win*, xobj* btn, uint32_t)
{
    // A widget that was not found is null too, so a null button would match it in the comparisons
    // below.
    if (!btn)
        return;
    for (const step_key& k : k_step_keys)
        if (btn == this->*k.key) {
            move_point(k.delta);
            return;
        }
    if (btn == btn_devide_left || btn == btn_devide_right) {
        // The step is widened to a signed type before the minus sign. Negated as uint32_t, 2000
        // would become 4294965296 and the left key would jump to the end of the design.
        move_point(btn == btn_devide_left ? -(int64_t)devide_define_value : (int64_t)devide_define_value);
    } else if (btn == btn_devide_emb_front || btn == btn_devide_emb_back) {
        s_devide_info.devide_mode = btn == btn_devide_emb_back ? 1 : 0;
        show_mode();
    } else if (btn == btn_devide_value) {
        edit_step();
    } else if (btn == btn_devide_back) {
        PostMsgToWin("win_pattern_udisk", MSG_PATTERN_SHOW_FLASH, 0, nullptr);
    } else if (btn == btn_devide_save) {
        save();
    }
}

void win_main_emb_devide::edit_step()
{
    // The keypad edits a 16-bit copy, so the step is capped first to fit it. The member takes the
    // copy only when the pop-up returns true; otherwise the old step stays and is shown again.
    uint16_t step = (uint16_t)std::min(devide_define_value, DEVIDE_STEP_MAX);
    if (app && app->show_pop(e_number, KBD_UINT16, &step, (int)DEVIDE_STEP_MAX, 0, 0))
        devide_define_value = step;
    if (btn_devide_value)
        btn_devide_value->set_txt(tprintf("%u", devide_define_value));
}

// Both parts stored, or nothing and the operator told why; the beep only
// for a split that was stored.
void win_main_emb_devide::save()
{
    if (!app)
        return;
    if (!devide_point_inside(s_devide_info)) {
        app->show_pop(e_inf, TEXT_DEVIDE_POINT_OUTSIDE);
        return;
    }
    app->show_pop(e_gif);
    const int rc = builddevideembtoflash(&s_devide_info);
    // Set on success as well, where ERROR_NOTHING replaces an earlier error.
    g_sys_error = (uint8_t)rc;
    if (rc == ERROR_NOTHING) {
        PostMsgToWin("win_pattern_udisk", MSG_PATTERN_SHOW_FLASH, 0, nullptr);
        app->open_speaker(2, 6, 8);
    }
    // Reached after success and failure alike, so the busy picture never stays up.
    app->hide_pop(e_gif);
}
