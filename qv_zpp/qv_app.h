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

#include <cstdint>
#include <string>
#include <vector>

#include "lv_ctl/xlayer.h"
#include "machine/qv_macstate.h"
#include "qv_pop/e_pop_type.h"
#include "qv_top/top.h"
#include "uilt/xml_node.h"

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
    // switch, the parameter-repair notice) at this object.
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
    bool show_pop(e_pop_type kind);
    bool show_pop(e_pop_type kind, int db_id);
    bool show_pop(e_pop_type kind, const char* text);
    bool show_pop(e_pop_type kind, const std::string& text) { return show_pop(kind, text.c_str()); }
    void hide_pop(e_pop_type kind);
    bool has_blocking_pop() const { return !m_pop_stack.empty(); }
    // A popup, a blocking popup or a top overlay is current.
    bool overlay_current() const;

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
    uint32_t color_enter_btn_click_ms = 0;
    bool color_enter_flush_pending = false;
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

    // Sleep of one main-loop pass.
    unsigned m_pass_sleep_us = 100;
    // The main window's shown page, for the pass trace while a mouse moves
    // (set by the main window; null: 0).
    unsigned (*sub_view_of)() = nullptr;
    // Off the panel: the main loop ends after this long (0: never).
    unsigned m_run_limit_ms = 0;

private:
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
    bool b_start_busy_sent = false;  // 398 posted for this press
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
