/*
 * Shows the board's input word as seven set or clear texts, jogs the frame from four arrows and
 * switches between the test windows. OnPressed starts a move and records its arrow in
 * m_dir_factkey; OnPaint, OnHide and OnExit end it through stop_dir_move, which clears the record.
 * OnPaint also redraws the texts when the word changes. OnInit must have run before mark_tab_of
 * has an effect, as it sets s_self.
 */
#include "qv_win/win_set_test_input.h"

#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set_test_input);

namespace
{

// The sensor bits of the input word.
enum : uint16_t {
    // Masks for test_input; bit 0x40 has no name and no text. A word of 0x21 shows INPUT_XP_LIMIT
    // and INPUT_TRIM as set and the other five as clear.
    INPUT_XP_LIMIT = 0x01,
    INPUT_XN_LIMIT = 0x02,
    INPUT_YP_LIMIT = 0x04,
    INPUT_YN_LIMIT = 0x08,
    INPUT_HOOK = 0x10,
    INPUT_TRIM = 0x20,
    INPUT_GRATING = 0x80,
};

// Pairs the recorded arrow with its jog command. OnPaint and OnPressed index k_dirs and their own
// key arrays with the same i, so the orders must change together.
struct dir_key {
    ENUM_TEST_FACT_KEY key;
    uint8_t cmd;
};
// in the order the paint pass checks them: up, left, right, bottom
const dir_key k_dirs[] = {
    {TEST_FACT_KEY_UP, JOG_UP},
    {TEST_FACT_KEY_LEFT, JOG_LEFT},
    {TEST_FACT_KEY_RIGHT, JOG_RIGHT},
    {TEST_FACT_KEY_BOTTOM, JOG_DOWN},
};

// The window of each tab.
const char* const k_tab_windows[] = {"win_set_test_input", "win_set_test_output", "win_set_test_axis",
                                     "win_set_test_nose"};

win_set_test_input* s_self = nullptr;

}  // namespace

void win_set_test_input::OnInit()
{
    s_self = this;
    xobj* root = p_xwin;
    btn_input = set_widget<qvbtn2>(root, "btn_input");
    btn_output = set_widget<qvbtn2>(root, "btn_output");
    btn_axis = set_widget<qvbtn2>(root, "btn_axis");
    btn_nose = set_widget<qvbtn2>(root, "btn_nose");
    btn_return = set_widget<qvbtn2>(root, "btn_return");
    txt_xp_limit = set_widget<xtxt>(root, "txt_xp_limit");
    txt_yp_limit = set_widget<xtxt>(root, "txt_yp_limit");
    txt_xn_limit = set_widget<xtxt>(root, "txt_xn_limit");
    txt_yn_limit = set_widget<xtxt>(root, "txt_yn_limit");
    txt_hook = set_widget<xtxt>(root, "txt_hook");
    txt_trim = set_widget<xtxt>(root, "txt_trim");
    txt_grating = set_widget<xtxt>(root, "txt_grating");
    btn_dir_up = set_widget<qvbtn2>(root, "btn_dir_up");
    btn_dir_left = set_widget<qvbtn2>(root, "btn_dir_left");
    btn_dir_right = set_widget<qvbtn2>(root, "btn_dir_right");
    btn_dir_bottom = set_widget<qvbtn2>(root, "btn_dir_bottom");
    m_dir_factkey = TEST_FACT_KEY_NULL;
}

// The tabs are matched by position with k_tab_windows: "win_set_test_axis" is entry 2, so btn_axis
// is disabled and the other three go to default. A name not in the table leaves all four at
// default.
void win_set_test_input::mark_tab_of(const std::string& window)
{
    if (!s_self)
        return;
    qvbtn2* tabs[] = {s_self->btn_input, s_self->btn_output, s_self->btn_axis, s_self->btn_nose};
    for (int i = 0; i < 4; i++)
        set_state_once(tabs[i], window == k_tab_windows[i] ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

void win_set_test_input::OnShow()
{
    mark_tab_of(k_tab_windows[0]);
    m_dir_factkey = TEST_FACT_KEY_NULL;
    test_input = g_mac_state.get().test_input;
    show_inputs();
}

void win_set_test_input::show_inputs()
{
    const struct {
        xtxt* txt;
        uint16_t bit;
    } rows[] = {
        {txt_xp_limit, INPUT_XP_LIMIT}, {txt_xn_limit, INPUT_XN_LIMIT}, {txt_yp_limit, INPUT_YP_LIMIT},
        {txt_yn_limit, INPUT_YN_LIMIT}, {txt_hook, INPUT_HOOK},         {txt_trim, INPUT_TRIM},
        {txt_grating, INPUT_GRATING},
    };
    for (const auto& r : rows)
        if (r.txt)
            r.txt->set_db_id((test_input & r.bit) ? TEXT_INPUT_SET : TEXT_INPUT_CLEAR);
}

void win_set_test_input::OnPaint()
{
    const _MAC_STATE st = g_mac_state.get();
    if (st.test_input != test_input) {
        test_input = st.test_input;
        show_inputs();
    }
    qvbtn2* keys[] = {btn_dir_up, btn_dir_left, btn_dir_right, btn_dir_bottom};
    // A busy machine ends the move before the arrows are disabled, and the return keeps the code
    // below from enabling them again.
    if (set_machine_busy(st)) {
        stop_dir_move();
        for (qvbtn2* b : keys)
            set_state_once(b, QV_STATE_DISABLE);
        return;
    }
    // Just the disabled arrows are reset. Forcing a held arrow to default would look like a
    // release to the loop below and stop its move.
    for (qvbtn2* b : keys)
        if (b && b->get_state() == QV_STATE_DISABLE)
            b->set_state(QV_STATE_DEFAULT);
    // the arrow of the running move released (or its press lost)
    for (int i = 0; i < 4; i++) {
        if (keys[i] && m_dir_factkey == k_dirs[i].key && keys[i]->get_state() == QV_STATE_DEFAULT) {
            stop_dir_move();
            return;
        }
    }
}

void win_set_test_input::OnHide()
{
    stop_dir_move();
}

// The record is cleared along with the stop, so whichever caller comes first sends it and later
// ones send nothing.
void win_set_test_input::stop_dir_move()
{
    if (m_dir_factkey == TEST_FACT_KEY_NULL)
        return;
    m_dir_factkey = TEST_FACT_KEY_NULL;
    SendSingleToBoardCmd(CMD1_JOG, JOG_STOP, 0, 0, true);
}

// One move at a time: a second arrow pressed during a move is ignored until the first is stopped.
// The recorded key tells OnPaint which arrow to watch.
void win_set_test_input::OnPressed(xobj* btn, uint32_t)
{
    if (!btn || set_machine_busy(g_mac_state.get()) || m_dir_factkey != TEST_FACT_KEY_NULL)
        return;
    xobj* keys[] = {btn_dir_up, btn_dir_left, btn_dir_right, btn_dir_bottom};
    for (int i = 0; i < 4; i++) {
        if (btn != keys[i])
            continue;
        SendSingleToBoardCmd(CMD1_JOG, k_dirs[i].cmd, 0, 0, true);
        m_dir_factkey = k_dirs[i].key;
        return;
    }
}

void win_set_test_input::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_test_input::OnClicked() ->name=%s", btn->name().c_str());
    if (btn == btn_return) {
        if (app)
            app->show_win("win_set");
    } else {
        // A click from an arrow would match no tab and do nothing here.
        qvbtn2* tabs[] = {btn_input, btn_output, btn_axis, btn_nose};
        for (int i = 0; i < 4; i++) {
            if (btn != tabs[i])
                continue;
            mark_tab_of(k_tab_windows[i]);
            if (app)
                app->show_win(k_tab_windows[i]);  // the input test hidden and shown again stops a move
        }
    }
}
