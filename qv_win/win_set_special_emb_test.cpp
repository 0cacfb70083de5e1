// The special-device window's test pages: each key makes the board run one
// test of a device (class 10, waited for). The presser foot is tried with a
// lowering size or working stroke chosen here; the laser output is a switch
// that never stays on once the window is hidden.
//
// A try-out runs on a copy of the saved presser-foot block with the tried
// size, and the saved block is downloaded again after it, so that the board
// and the saved copy keep what the parameter file holds. The tried size
// becomes an edit of the block's editing copy: Save stores it, Return asks
// about it, and the next show drops it when it was not saved.
//
// Threads: main-loop thread only.
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_set_special_emb_param.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// clang-format off
// The sequin, bead and cord test keys.
const struct {
    const char* name;
    uint8_t test;
} k_test_keys[SPECIAL_TEST_KEYS] = {
    {"btn_left_01_piece_test",  TEST_SEQUIN_LEFT_1},
    {"btn_left_02_piece_test",  TEST_SEQUIN_LEFT_2},
    {"btn_right_01_piece_test", TEST_SEQUIN_RIGHT_1},
    {"btn_right_02_piece_test", TEST_SEQUIN_RIGHT_2},
    {"btn_A_piece_test",        TEST_SEQUIN_A},
    {"btn_B_piece_test",        TEST_SEQUIN_B},
    {"btn_C_piece_test",        TEST_SEQUIN_C},
    {"btn_D_piece_test",        TEST_SEQUIN_D},
    {"btn_E_piece_test",        TEST_SEQUIN_E},
    {"btn_F_piece_test",        TEST_SEQUIN_F},
    {"btn_G_piece_test",        TEST_SEQUIN_G},
    {"btn_H_piece_test",        TEST_SEQUIN_H},
    {"btn_I_piece_test",        TEST_SEQUIN_I},
    {"btn_J_piece_test",        TEST_SEQUIN_J},
    {"btn_K_piece_test",        TEST_SEQUIN_K},
    {"btn_L_piece_test",        TEST_SEQUIN_L},
    {"btn_left_bead_test",      TEST_BEAD_LEFT},
    {"btn_right_bead_test",     TEST_BEAD_RIGHT},
    {"btn_cord_test",           TEST_CORD},
};
// clang-format on

const char* const k_laser_key_on = "OFF";  // the key's next action while the laser is on
const char* const k_laser_key_off = "TEST";

void run_test(uint8_t test)
{
    SendSingleToBoardCmd(CMD1_TEST, test, 0, 0, true);
}

}  // namespace

void win_set_special_emb_param::bind_tests()
{
    xobj* root = p_xwin;
    btn_foot_down_left = param_widget<qvbtn2>(root, "btn_foot_down_left");
    btn_foot_down_right = param_widget<qvbtn2>(root, "btn_foot_down_right");
    btn_foot_down_test = param_widget<qvbtn2>(root, "btn_foot_down_test");
    txt_foot_down = param_widget<xtxt>(root, "txt_foot_down");
    btn_foot_work_left = param_widget<qvbtn2>(root, "btn_foot_work_left");
    btn_foot_work_right = param_widget<qvbtn2>(root, "btn_foot_work_right");
    btn_foot_work_test = param_widget<qvbtn2>(root, "btn_foot_work_test");
    txt_foot_work = param_widget<xtxt>(root, "txt_foot_work");
    btn_foot_reset = param_widget<qvbtn2>(root, "btn_foot_reset");
    btn_laser_test = param_widget<qvbtn2>(root, "btn_laser_test");
    txt_laser_test = param_widget<xtxt>(root, "txt_laser_test");
    for (int i = 0; i < SPECIAL_TEST_KEYS; i++)
        m_test_keys[i] = {param_widget<qvbtn2>(root, k_test_keys[i].name), k_test_keys[i].test};
}

// ---- presser foot -----------------------------------------------------------------------------

void win_set_special_emb_param::test_foot(xobj* btn)
{
    if (!btn)
        return;
    if (btn == btn_foot_down_left) {
        foot_down_size = foot_down_size <= FOOT_TRY_DOWN_MIN ? 0 : foot_down_size - 1;
        set_widget_text(txt_foot_down, tprintf("%d", foot_down_size));
    } else if (btn == btn_foot_down_right) {
        if (foot_down_size < FOOT_TRY_DOWN_MAX)
            foot_down_size = foot_down_size == 0 ? FOOT_TRY_DOWN_MIN : foot_down_size + 1;
        set_widget_text(txt_foot_down, tprintf("%d", foot_down_size));
    } else if (btn == btn_foot_down_test) {
        if (foot_down_size != 0) {
            try_foot(false);
            return;
        }
        // the foot's own lowering: nothing to download
        run_test(TEST_FOOT_DOWN);
        foot_down_size = g_foot_param.updownsize;
        set_widget_text(txt_foot_down, tprintf("%d", foot_down_size));
    } else if (btn == btn_foot_work_left) {
        if (foot_work_size > FOOT_TRY_WORK_MIN)
            foot_work_size--;
        set_widget_text(txt_foot_work, tprintf("%d", foot_work_size));
    } else if (btn == btn_foot_work_right) {
        if (foot_work_size < FOOT_TRY_WORK_MAX)
            foot_work_size++;
        set_widget_text(txt_foot_work, tprintf("%d", foot_work_size));
    } else if (btn == btn_foot_work_test) {
        try_foot(true);
    } else if (btn == btn_foot_reset) {
        run_test(TEST_FOOT_RESET);
    }
}

// The foot tried with the tried lowering size or working stroke: a copy of
// the saved block with it to the board, the test, the saved block back in
// force; the tried value is then the editing copy's, shown on its row.
void win_set_special_emb_param::try_foot(bool work)
{
    _FOOT_PARAM tried = g_foot_param;
    if (work)
        tried.worksize = static_cast<uint8_t>(foot_work_size);
    else
        tried.updownsize = static_cast<uint8_t>(foot_down_size);
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_FOOT, reinterpret_cast<const uint8_t*>(&tried), sizeof(tried),
                        true);
    run_test(TEST_FOOT);
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_FOOT, reinterpret_cast<const uint8_t*>(&g_foot_param),
                        sizeof(g_foot_param), true);
    const param_row& row = m_rows[work ? 1 : 0];
    if (work)
        g_ui_foot_param.worksize = tried.worksize;
    else
        g_ui_foot_param.updownsize = tried.updownsize;
    param_show_fixed(row, work ? tried.worksize : tried.updownsize);
}

// ---- sequins, beads, cord ------------------------------------------------------------------------

void win_set_special_emb_param::test_device(xobj* btn)
{
    for (const special_test_key& k : m_test_keys)
        if (btn && btn == k.button) {
            run_test(k.test);
            return;
        }
}

// ---- laser ------------------------------------------------------------------------------------

void win_set_special_emb_param::test_laser(xobj* btn)
{
    if (!btn || btn != btn_laser_test)
        return;
    if (m_laser_test_on) {
        run_test(TEST_LASER_OFF);
        m_laser_test_on = false;
        set_widget_text(txt_laser_test, k_laser_key_off);
        log::d("激光测试: 关 (TEST_LASER_OFF=%d)", TEST_LASER_OFF);
    } else {
        run_test(TEST_LASER_ON);
        m_laser_test_on = true;
        set_widget_text(txt_laser_test, k_laser_key_on);
        log::d("激光测试: 开 (TEST_LASER_ON=%d)", TEST_LASER_ON);
    }
}

void win_set_special_emb_param::laser_off_on_leave()
{
    if (!m_laser_test_on)
        return;
    run_test(TEST_LASER_OFF);
    m_laser_test_on = false;
    set_widget_text(txt_laser_test, k_laser_key_off);
    log::d("激光测试: 退出窗口自动关闭激光");
}
