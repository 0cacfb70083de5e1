// The application messages 385 to 409: the language, start and stop of
// embroidery, the start key while the machine runs, the network icon, the
// mouse's coming and going.
//
// Threads: main-loop thread (the message dispatcher).
#include "design/qv_outline_mode.h"
#include "design/qv_sidecar.h"
#include "drivers/qv_mouse.h"
#include "lv_ctl/xfind.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_cursor.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"

namespace
{

const char* const k_main_window = "win_main";
const char* const k_signal_picture = "img_mult_signal";

// ---- the network icon -------------------------------------------------------------

// pictures of the main window's signal stack
enum net_picture : uint8_t {
    pic_wifi_none = 0,  // 1 .. 4: the Wi-Fi strength
    pic_wifi_off = 5,
    pic_wired_on = 6,
    pic_wired_off = 7,
    pic_wired_error = 8,
};

// Rows are tried from the top and the first match wins, so they must stay sorted from the highest
// threshold down.
struct strength_row {
    uint32_t from;  // this strength or more
    uint8_t picture;
};
// clang-format off
const strength_row k_strengths[] = {
    // from  picture
    {80,     4},
    {60,     3},
    {40,     2},
    {20,     1},
};
// clang-format on

uint8_t wifi_picture(uint32_t strength)
{
    // Strength 65 fails the 80 row and takes picture 3 from the 60 row. A strength below 20
    // matches no row and falls through to picture 0.
    for (const strength_row& r : k_strengths)
        if (strength >= r.from)
            return r.picture;
    return pic_wifi_none;
}

// What a network message does to the icon and to the wired state.
enum wired_change : uint8_t { wired_same, wired_up, wired_down };
// The marker lies outside the real picture numbers 0 to 8. network_message swaps it for the result
// of wifi_picture, so it must not reach set_net_icon.
const uint8_t k_by_strength = 0xFF;  // the picture of the message's strength

// One row describes the whole effect of one message. A new network message needs a row here and a
// case in OnMsg, since either one alone leaves the icon unchanged.
struct network_row {
    uint32_t msg;
    uint8_t picture;
    bool wifi;  // a Wi-Fi message: nothing while the wired network is up
    // The wired error row also says wired_up, so Wi-Fi messages stay shut out during a wired
    // fault. Just the Ethernet OFF row lets them through again.
    wired_change wired;
    const char* line;
};

// clang-format off
const network_row k_network_rows[] = {
    // message                                               picture          Wi-Fi  wired       log line
    {MSG_PARAM1_WIFI_TO_APP_WIFI_CONNET_OK,                  pic_wifi_none,   true,  wired_same, nullptr},
    {MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH,                   k_by_strength,   true,  wired_same, nullptr},
    {MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_OFF,                  pic_wifi_off,    true,  wired_same, nullptr},
    {MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_ON,                   pic_wifi_none,   true,  wired_same, nullptr},
    {MSG_PARAM1_WIFI_TO_APP_WIFI_DISCONNECT_FINISHED,        pic_wifi_none,   true,  wired_same, nullptr},
    {MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_ON,         pic_wired_on,    false, wired_up,   "APP: Ethernet ON, Switch Icon to Wired"},
    {MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT, pic_wired_error, false, wired_up,   "APP: Ethernet error/mid status, Switch Icon to disconnect"},
    {MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF,        pic_wired_off,   false, wired_down, "APP: Ethernet OFF, Switch Icon to Wi-Fi/Default"},
};
// clang-format on

// ---- start and stop ---------------------------------------------------------------

const unsigned k_method_steps_max = 6;      // two rounds of the three methods
// This counts such steps over the whole attempt, because a step that does change the method does
// not reset it.
const unsigned k_method_unchanged_max = 3;  // steps after which the method did not change
// The limit applies to each step: three steps without an answer end the attempt after about 0.6 s,
// and six slow ones after about 1.2 s.
const unsigned k_method_settle_ms = 200;    // for the board to report the new method
const unsigned k_stop_wait_ms = 30000;      // for the machine to come to rest

// States other than these two count as rest, both for the choice in emb_stop and for the end of
// wait_machine_idle.
bool busy(const _MAC_STATE& st)
{
    return st.mac_state == MAC_STATE_RUNNING || st.mac_state == MAC_STATE_MOVING;
}

// The waits below test this on each pass, so a lost link ends them early instead of running out
// their time limit.
bool link_lost()
{
    return g_output_sci.cmd_type == LINK_LOST;
}

bool ready_or_finished(uint8_t state)
{
    return state == MAC_STATE_FINISHED || state == MAC_STATE_READY;
}

// In outline mode the outline has its own colour table, and emb_start must send the one that
// belongs to the active design.
const uint8_t* active_colours()
{
    return Outline_IsEnabled() ? g_outline_ctx.outline_info.color : g_emb_info.color;
}

void send_startup_blocks()
{
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
}

// The frame position becomes the design's start point, in its sidecar and
// on the board.
void take_start_point(const _MAC_STATE& st)
{
    // This is a reference into the global design data, so the three fields are set before the
    // sidecar is written and the block is sent. Both then carry the same start point.
    _EMB_BASE& b = g_emb_info.emb_base;
    b.xstart = st.abs_frame_x;
    b.ystart = st.abs_frame_y;
    b.if_start = 1;
    // A failed write is logged and nothing more; the board still gets the new start point for this
    // run.
    if (!write_emb_sidecar(g_emb_info.filepath, g_emb_info.filename, &g_emb_info))
        log::d("start: the sidecar of %s was not written", g_emb_info.filename);
    SendParamBlockToBoard(BLOCK_EMB_BASE, &b, sizeof(b), true);
}

}  // namespace

void qv_app::OnMsg(uint32_t param1, uint32_t param2, void*)
{
    log::d("[APP_MSG] %u %u", param1, param2);
    switch (param1) {
    case MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE:
        log::d("lang id=%d", param2);
        // Just the low byte of param2 counts. The static is set before the loop, so it already
        // holds the new language while the windows update their texts.
        xtxt::s_lang_id = static_cast<int8_t>(static_cast<uint8_t>(param2));
        for (xwin_inf* inf : m_v)
            if (inf->p_xwin)
                inf->p_xwin->update_language(static_cast<uint8_t>(param2));
        break;
    case MSG_PARAM1_TO_APP_UDEV_DELETE: log::d("qv_app::OnMsg 设备拔出"); break;
    case MSG_PARAM1_TO_APP_UDEV_INSERT: log::d("qv_app::OnMsg 设备插入"); break;
    case MSG_PARAM1_TO_APP_NORMAL_EMB_START: emb_start(); break;
    case MSG_PARAM1_TO_APP_NORMAL_EMB_STOP: emb_stop(); break;
    // Key down and key up come as two messages, and RUN_KEY_END waits for the release. Neither
    // sends colours or design blocks, unlike emb_start.
    case MSG_PARAM1_TO_APP_NORMAL_EMB_START_DOWN:
        SendSingleToBoardCmd(CMD1_RUN, RUN_FORWARD, 0, 0, true);
        break;
    case MSG_PARAM1_TO_APP_NORMAL_EMB_START_UP:
        SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, true);
        break;
    case MSG_PARAM1_WIFI_TO_APP_WIFI_CONNET_OK:
    case MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH:
    case MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_OFF:
    case MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_ON:
    case MSG_PARAM1_WIFI_TO_APP_WIFI_DISCONNECT_FINISHED:
    case MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_ON:
    case MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT:
    case MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF: network_message(param1, param2); break;
    case MSG_PARAM1_USB_MOUSE_TO_APP_INSERT: mouse_plugged(); break;
    case MSG_PARAM1_USB_MOUSE_TO_APP_DELETE: mouse_removed(); break;
    default: break;  // 388, 389, 392 to 397: nothing
    }
}

// ---- the network icon -------------------------------------------------------------

void qv_app::network_message(uint32_t param1, uint32_t param2)
{
    for (const network_row& r : k_network_rows) {
        if (r.msg != param1)
            continue;
        // A dropped Wi-Fi message is not remembered. After the wired network goes off, its picture
        // stays until the next Wi-Fi message arrives.
        if (r.wifi && s_is_ethernet_active)
            return;
        if (r.wired != wired_same)
            s_is_ethernet_active = r.wired == wired_up;
        if (r.line)
            log::d(r.line);
        set_net_icon(r.picture == k_by_strength ? wifi_picture(param2) : r.picture);
        return;
    }
}

void qv_app::set_net_icon(uint8_t picture)
{
    // The icon is looked up anew for each change. If the main window or the picture is not there,
    // the change is dropped without an error.
    xwin_inf* main_inf = get_win_inf(k_main_window);
    ximg_mult* icon =
        main_inf ? xfind<ximg_mult>(main_inf->p_xwin, k_signal_picture, k_main_window) : nullptr;
    if (icon)
        icon->set_img_id(picture);
}

// ---- start and stop ---------------------------------------------------------------

void qv_app::emb_start()
{
    // A lost link also makes the stepping fail, but then the start goes on without the error
    // popup, and the link tests below hold back the commands. The main window is shown first
    // because show_pop blocks until the popup closes.
    if (!step_method_to_normal() && !link_lost()) {
        show_win(k_main_window);
        show_pop(e_err, TEXT_METHOD_NOT_NORMAL);
        return;
    }
    // The snapshot is taken after the method stepping, which can last over a second, and the
    // decisions below on the machine state all use this one copy.
    const _MAC_STATE st = g_mac_state.get();
    const _EMB_BASE& b = g_emb_info.emb_base;
    // no design, no start point (and no sidecar without a design's name)
    if (b.mem_No != 0 && (!b.if_start || g_emb_param.autosetstart) && st.is_back_stop == 0 &&
        ready_or_finished(st.mac_state))
        take_start_point(st);
    if (!link_lost()) {
        // A machine that is neither ready nor finished is in the middle of a design, so with this
        // parameter set it is sent to its stop point before the run command.
        if (g_emb_param.startgobackstop && !ready_or_finished(st.mac_state))
            SendSingleToBoardCmd(CMD1_OPERATE, OP_TO_STOP_POINT, 0, 0, true);
        // With a system error pending, no colours, blocks or run command go out, though the main
        // window still comes up.
        if (g_sys_error == 0) {
            // Colours and start-up blocks go out before RUN_FORWARD, so the board has the design's
            // data when the run begins. One message stands for the whole key press here, so
            // RUN_KEY_END follows at once.
            SendEmbColorParamToBoard(active_colours(), true);
            send_startup_blocks();
            SendSingleToBoardCmd(CMD1_RUN, RUN_FORWARD, 0, 0, true);
            SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
        }
    }
    show_win(k_main_window);
}

// Method 0 is the normal one. The board can just be told to go to the next method, so this sends
// one step, waits for the reported method to change and looks again. False means a lost link or
// too many steps.
bool qv_app::step_method_to_normal()
{
    unsigned steps = 0, unchanged = 0;
    for (uint8_t method = g_mac_state.get().emb_method; method != 0; method = g_mac_state.get().emb_method) {
        if (link_lost())
            return false;
        if (steps >= k_method_steps_max || unchanged >= k_method_unchanged_max) {
            log::d("start: the embroidery method stays %u after %u steps", method, steps);
            return false;
        }
        SendTableCmdToBoard(CMD1_OPERATE, OP_NEXT_EMB_METHOD, 0);
        // The wait ends as soon as the board reports another method, so 200 ms is the longest
        // case. wait_pass keeps the screen and the design data going meanwhile.
        const unsigned since = ui_ms();
        while (g_mac_state.get().emb_method == method && ui_elapsed(since) < k_method_settle_ms &&
               !link_lost())
            wait_pass();
        steps++;
        // The state is read again, so a change that arrives just after the wait still counts as a
        // change.
        if (g_mac_state.get().emb_method == method)
            unchanged++;
    }
    return true;
}

// The stop key has two meanings: on a machine at rest it runs backward, and on a busy one it stops
// it.
void qv_app::emb_stop()
{
    if (!busy(g_mac_state.get())) {
        send_startup_blocks();
        SendSingleToBoardCmd(CMD1_RUN, RUN_BACKWARD, 0, 0, true);
        SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, true);
        return;
    }
    send_startup_blocks();
    SendSingleToBoardCmd(CMD1_RUN, RUN_STOP, 0, 0, true);
    // RUN_KEY_END is held back until the machine rests or the wait gives up, and the popup comes
    // last because it blocks.
    const bool stopped = wait_machine_idle();
    SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
    if (!stopped)
        show_pop(e_err, TEXT_MACHINE_DID_NOT_STOP);
}

// True means the wait ended before its time limit. That includes a system error or a lost link, so
// it does not prove that the machine stands still.
bool qv_app::wait_machine_idle()
{
    const unsigned since = ui_ms();
    while (busy(g_mac_state.get()) && g_sys_error == 0 && !link_lost()) {
        if (ui_elapsed(since) >= k_stop_wait_ms) {
            log::d("stop: the machine still runs after %u ms", k_stop_wait_ms);
            return false;
        }
        wait_pass();
    }
    return true;
}

// ---- the mouse --------------------------------------------------------------------

void qv_app::mouse_plugged()
{
    log::d("qv_app::OnMsg MSG_PARAM1_USB_MOUSE_TO_APP_INSERT");
    // Device and cursor are created at the first plug-in and kept. Later ones skip this block,
    // reset the position and show the cursor again.
    if (!indev_mouse) {
        // LVGL keeps a pointer to this driver structure after registration, so it must live as
        // long as the device does.
        lv_indev_drv_init(&indev_drv);
        indev_drv.type = LV_INDEV_TYPE_POINTER;
        indev_drv.read_cb = lv_mouse_read_cb;
        indev_mouse = lv_indev_drv_register(&indev_drv);
        m_p_cursor = lv_img_create(lv_scr_act());
        lv_img_set_src(m_p_cursor, cursor_line());
        // LVGL moves the cursor image to the system layer in this call, so mouse_switch_layer has
        // to come after it.
        lv_indev_set_cursor(indev_mouse, m_p_cursor);
        log::d("mouse switch layer start");
        mouse_switch_layer();
        log::d("mouse switch layer end");
        // The cursor starts in the middle of the display: 800 by 480 gives 400, 240.
        lv_disp_t* d = lv_disp_get_default();
        if (d)
            lv_obj_set_pos(m_p_cursor, (lv_coord_t)(lv_disp_get_hor_res(d) / 2),
                           (lv_coord_t)(lv_disp_get_ver_res(d) / 2));
        lv_timer_handler();
    }
    qv_mouse_pos_reset();
    if (m_p_cursor)
        lv_obj_clear_flag(m_p_cursor, LV_OBJ_FLAG_HIDDEN);
}

void qv_app::mouse_removed()
{
    log::d("qv_app::OnMsg MSG_PARAM1_USB_MOUSE_TO_APP_DELETE");
    // Hiding is enough, since the registered device and the image are used again by mouse_plugged.
    if (indev_mouse && m_p_cursor)
        lv_obj_add_flag(m_p_cursor, LV_OBJ_FLAG_HIDDEN);
}
