// qv_app: the application object, one for the whole run (the global `app`).
// It starts the toolkit and the display and input drivers, builds every
// window of the window list "app.xml" from its layout once at start-up,
// keeps the registry of loaded windows, switches the current window, and
// runs the main loop: hand-over, messages, paint, machine keys, system
// errors, design streaming, the toolkit's timers.
//
// The window list: root "projects" with "select_project_name"; elements
// "project" with "name" and "first_win"; one child element per window, its
// tag the registered class name, its "path" the layout file relative to
// the program folder.
//
// Threads: main-loop thread, except get_kb_emb_start/get_kb_emb_stop
// (any thread) and the posting operations (any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lv_ctl/xlayer.h"
#include "machine/qv_macstate.h"
#include "qv_zpp/e_pop_type.h"
#include "qv_zpp/e_top_type.h"
#include "qv_zpp/win.h"
#include "uilt/xml_node.h"

class DB_ID;
class win;
class xwin;

// One loaded window, popup or overlay.
struct xwin_inf {
    xwin_inf() = default;
    // Frees the window object and the root: only for a window that failed
    // to load (loaded windows live for the whole run).
    ~xwin_inf();
    xwin_inf(const xwin_inf&) = delete;
    xwin_inf& operator=(const xwin_inf&) = delete;

    std::string name;  // the class name (the tag in the window list)
    win* p_call = nullptr;
    xwin* p_xwin = nullptr;
    _E_LAYER layer = E_LAYER_ACT;
};

class qv_app
{
public:
    qv_app();
    virtual ~qv_app();
    qv_app(const qv_app&) = delete;
    qv_app& operator=(const qv_app&) = delete;

    // ---- messages ---------------------------------------------------------
    // to_win to the loaded window of that class; dropped when there is none
    virtual void PostMsgToWin(const std::string& class_name, uint32_t param1, uint32_t param2, void* p_void);
    virtual void PostMsgToApp(uint32_t param1, uint32_t param2, void* p_void);
    // the application messages 385 to 409
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void);
    int PeekMsg(char type, uint32_t param1);
    void DelMsg(char type, uint32_t param1);
    uint32_t TolMsg(char type, uint32_t param1);

    // ---- start and end ----------------------------------------------------
    // The toolkit, the shared styles, display and touch, fonts and texts,
    // every parameter block, the board link.
    void init();
    void deinit();
    // Points the lower layers' hooks (the hand-over's popups and window
    // switch, the parameter-repair notice, the laser tables' busy popup) at
    // this object.
    void bind_ui_hooks();

    // ---- window loading ---------------------------------------------------
    // Loads the selected project(s) of the window list. False when a
    // project failed (a window was left out) or the list cannot be parsed.
    bool load_ui(const std::string& path);
    bool load_project(xml_node project);
    // The root widget of a layout file bound to p_call, or null.
    xwin* load_xwin(const std::string& path, win* p_call);
    // One window loaded by class name and layout file (a full path), ahead
    // of the list.
    void load_xwin_ex(const std::string& path, const std::string& class_name);
    // The number of windows of the selected project (the last one of that name).
    int get_xwin_total(const std::string& path);
    bool release_xwin(const std::string&) { return false; }
    bool release_project(const std::string&) { return false; }
    // The display layers destroyed (after release_windows).
    void release_ui();
    // Every window, popup and overlay destroyed, at the end of a run.
    void release_windows();

    // ---- windows ----------------------------------------------------------
    // Makes the act-layer window of that class current (none when it is not
    // loaded); pending touches are dropped in any case.
    void show_win(const std::string& name);
    xwin_inf* get_win_inf(const std::string& name);
    xwin_inf* get_win_inf(const win* p_call);
    xwin_inf* get_win_inf(const xwin* p_xwin);
    xwin_inf* get_cur_win_inf() { return m_p_inf_win; }
    xwin_inf* get_cur_pop_inf() { return m_p_inf_pop; }
    win* get_win(const std::string& name);
    const std::vector<xwin_inf*>& windows() const { return m_v; }

    // Draws what is pending into the hidden page at once and shows it.
    void update_lv_hander();

    // ---- top overlays -----------------------------------------------------
    bool show_top(e_top_type kind);
    // Shows the overlay and runs the reduced loop until it closes; its result.
    bool show_top(const std::string& name);
    void hide_top(e_top_type kind);

    // ---- popups -----------------------------------------------------------
    // A blocking popup runs the reduced loop until it closes and gives its
    // yes (true) or no; the progress bar (e_bar) and the busy animation
    // (e_gif) are only shown (false) and hidden. A popup that is not loaded,
    // or a kind an overload does not take, gives false at once.
    //
    // By kind alone: e_qr_code (its last text), e_gif, e_kb, e_bar, e_break,
    // e_kb_chi, e_kb_ara, e_kb_rus.
    bool show_pop(e_pop_type kind);
    // A text of the database: e_string, e_inf, e_tip (yes or no), e_err,
    // e_err_left_justify in the message box, e_auto_hide as a toast. An id
    // missing from the database asks "find db_id fail,pleass check db_id"
    // and gives false.
    bool show_pop(e_pop_type kind, int db_id);
    bool show_pop(e_pop_type kind, DB_ID* p);
    // A literal text (kept alive by the caller until the call returns): the
    // message box kinds, the toast, or e_qr_code to show it as a QR code.
    bool show_pop(e_pop_type kind, const char* text);
    bool show_pop(e_pop_type kind, const std::string& text) { return show_pop(kind, text.c_str()); }
    bool show_pop(e_pop_type, std::nullptr_t) { return false; }
    // Number entry (e_number only): the variable at value, of that kind,
    // within min..max, with decimals implied decimal places; true when
    // confirmed (the variable then holds the new value).
    bool show_pop(e_pop_type kind, KBD_NBYTE type, void* value, int max, int min, int decimals);
    // The same with a string preset (m_s_cur_val of pop_number), for the
    // access-code prompt (g_key_flag set, KBD_STRING, "", 99999999, 0, 0):
    // on true the digits are in m_s_cur_val.
    bool show_pop(e_pop_type kind, KBD_NBYTE type, const std::string& value, int max, int min, int decimals);
    bool show_pop(e_pop_type kind, KBD_NBYTE type, const char* value, int max, int min, int decimals)
    {
        return show_pop(kind, type, std::string(value ? value : ""), max, min, decimals);
    }
    // The common step by class name: a blocking popup of the system layer
    // is pushed on the stack, made current and run until it closes.
    bool show_pop(const std::string& name);
    // e_auto_hide, e_gif, e_kb, e_bar, e_break and the other keyboards by
    // name to hide(); other kinds nothing.
    void hide_pop(e_pop_type kind);
    // "pop_bar" and "pop_gif" to hide(); another popup of the system layer is
    // closed with no (OnClicked(null, 2)).
    void hide_pop(const std::string& name);
    // Hides a non-blocking popup (only "pop_bar" and "pop_gif").
    void hide(const std::string& name);
    bool has_blocking_pop() const { return !m_pop_stack.empty(); }
    // A popup, a blocking popup or a top overlay is current.
    bool overlay_current() const;

    // The system layer for the emergency-stop ("sudden") and network ("net")
    // popups: shown (absorbing touches with block_input) while either holds
    // it or a blocking popup is open.
    void sys_layer_acquire(const char* owner, bool block_input);
    void sys_layer_release(const char* owner);
    // The innermost blocking popup current, shown and in front again.
    void restore_blocking_pop_foreground();

    // One pass of a wait on the main thread (machine stop, embroidery
    // method, emergency stop, network transfer): 1 ms, the busy animation,
    // the design block the board asks for, the toolkit's timers.
    void wait_pass();

    // ---- small services ---------------------------------------------------
    // The beeper, only while the key sound is on.
    void open_speaker(uint16_t times, uint16_t on_time, uint16_t off_time);
    // The machine's start and stop keys (bits 8 and 9 of the input word).
    static bool get_kb_emb_start();
    static bool get_kb_emb_stop();
    // The IPv4 address of an interface as dotted text into ip_buf (16 bytes),
    // or null; the address set from dotted text.
    char* get_ip(const char* dev, char* ip_buf);
    bool set_ip(const char* dev, const char* ip_buf);
    // Drops the touch events not yet read.
    static void tp_clear();

    // ---- main loop --------------------------------------------------------
    // Runs passes until *exit becomes true (or m_run_limit_ms have passed).
    void do_while(bool* exit);
    // One pass of the main loop.
    void loop_pass();
    void handler_tmr() {}
    void handler_msg();
    void handler_paint();
    void handler_key(const _MAC_STATE& st);
    void handler_system_error();
    void mouse_switch_layer();

    // ---- state ------------------------------------------------------------
    // The colours page's entry mark: set by the work page's colours key,
    // logged and cleared at the last flush of the next refresh cycle.
    uint32_t color_enter_btn_click_ms = 0;
    bool color_enter_flush_pending = false;
    // The display's last-flush hook: the colours page's entry time
    // ("[COLOR_ENTER] screen_flush_done total=%ums") when a mark is pending.
    static void last_flush_marks();
    bool b_show_win = false;
    bool b_exit = false;
    std::string first_win = "win_main";

    std::vector<xwin_inf*> m_v;
    std::vector<xwin_inf*> m_pop_stack;
    xwin_inf* m_p_inf_win = nullptr;
    xwin_inf* m_p_inf_pop = nullptr;
    xwin_inf* m_p_inf_top = nullptr;
    bool m_sys_owner_net = false;
    bool m_sys_owner_sudden = false;

    // The mouse cursor picture (none until a mouse brings one) and the layer
    // holding it: 0 act, 1 system, 2 top, 3 none yet.
    lv_obj_t* m_p_cursor = nullptr;
    uint8_t mouse_layer_num = 3;
    // The mouse's pointer device and its driver record, made on the first plug.
    lv_indev_t* indev_mouse = nullptr;
    lv_indev_drv_t indev_drv{};
    // The wired network is up or in between: the network icon shows it and
    // the Wi-Fi messages leave the icon alone.
    bool s_is_ethernet_active = false;

    // Sleep of one main-loop pass.
    unsigned m_pass_sleep_us = 100;
    // The main window's shown page, for the pass trace while a mouse moves
    // (set by the main window; null: 0).
    unsigned (*sub_view_of)() = nullptr;
    // The title bar's clock, painted in every paint step, under popups and
    // overlays too (set by the main window; null: none).
    void (*paint_title_clock)() = nullptr;
    // Off the panel: the main loop ends after this long (0: never).
    unsigned m_run_limit_ms = 0;

    // Waits while the machine runs after a stop (the loop's messages, paint
    // and design streaming go on); false when it kept running past the
    // bound.
    bool wait_machine_idle();

private:
    // ---- popups, qv_app_pop.cpp -------------------------------------------
    bool show_text_pop(e_pop_type kind, DB_ID* p, const char* text);
    bool show_non_blocking(xwin_inf* inf);
    bool run_blocking(xwin_inf* inf);
    // The blocking loop's check of the machine's keys while the thread-break
    // popup is open; true when a key closed it.
    bool break_keys(xwin_inf* inf);
    void sys_layer_off();
    // ---- application messages, qv_app_msg.cpp ---------------------------
    void emb_start();
    void emb_stop();
    // Steps the embroidery method back to normal (4/12 each step); false
    // when the link was lost or the method would not come.
    bool step_method_to_normal();
    void set_net_icon(uint8_t picture);
    void network_message(uint32_t param1, uint32_t param2);
    void mouse_plugged();
    void mouse_removed();

    // Creates, loads (path: the layout file), links and initialises one
    // window; null on failure (logged, nothing kept).
    xwin_inf* create_window(const std::string& class_name, const std::string& path);
    // The thread break: the machine state turning to 3 raises error 35 once,
    // whichever window is current.
    void detect_thread_break(const _MAC_STATE& st);
    // The key step's head-key action.
    void head_keys(const _MAC_STATE& st);

    // Key-step latches, kept across passes and windows.
    bool b_start_dowm = false;
    bool b_stop_dowm = false;
    uint8_t g_cmd_val = 0;
    bool b_10_status = false;
    bool b_20_status = false;
    bool b_40_status = false;
    bool b_80_status = false;
    bool b_cancel_status = false;
    bool b_frame_status = false;
    uint8_t m_last_mac_state = 0xFF;
};

extern qv_app* app;

// The errors of a start whose embroidery method would not step back to
// normal, and of a stop after which the machine kept running.
constexpr int TEXT_METHOD_NOT_NORMAL = 60332;
constexpr int TEXT_MACHINE_DID_NOT_STOP = 60333;

// The shortest main-loop pass that is logged while the mouse moves.
constexpr unsigned MAIN_LOOP_MOUSE_TRACE_MIN_MS = 6;

// The display and touch registration of init, and its end.
void qv_hal_init();
void qv_hal_deinit();
extern lv_disp_t* g_lv_disp;
extern lv_disp_drv_t g_lv_disp_drv;
extern lv_indev_t* g_lv_indev_tp;

// The emergency-stop and network-transfer popups: each returns at once
// while its condition is absent, else runs until it ends.
void call_pop_sudden();
void call_pop_net();
