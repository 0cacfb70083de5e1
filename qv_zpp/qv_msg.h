// The message queue: producers (toolkit callbacks, windows, the key step of
// the main loop, worker threads) post small records; the main loop (and
// the reduced loops of blocking popups and overlays) delivers them in order
// to a window's OnMsg, the application's OnMsg or a window's OnLvMsg.
//
// Threads: any thread posts and inspects; only the main-loop thread
// dispatches. The one lock lock_msg is held only to append, take or walk
// the queue, never while a handler runs, so handlers may post freely.
#pragma once

#include <cstdint>

class xobj;
class win;

enum _Target_Type : uint32_t {
    to_obj = 0,  // dropped by the dispatcher
    to_win = 1,
    to_app = 2,
    from_lv = 3,
};

union _Target {
    xobj* p_obj;
    win* p_win;
    void* p_app;
};

// One queued message, allocated per message and freed by the dispatcher.
struct _msg {
    _Target_Type type;
    _Target target;
    uint32_t param1;  // message number
    uint32_t param2;  // first argument (toolkit events: x in bits 0-15, y in 16-31)
    void* p_void;     // second argument (toolkit events: the widget)
};

// The message numbers: the toolkit's event codes, the application messages
// and the ranges private to the windows.
enum _E_MSG_PARAM1 : uint32_t {
    MSG_PARAM1_LV_EVENT_ALL = 0,
    MSG_PARAM1_LV_EVENT_PRESSED = 1,
    MSG_PARAM1_LV_EVENT_PRESSING = 2,
    MSG_PARAM1_LV_EVENT_PRESS_LOST = 3,
    MSG_PARAM1_LV_EVENT_SHORT_CLICKED = 4,
    MSG_PARAM1_LV_EVENT_LONG_PRESSED = 5,
    MSG_PARAM1_LV_EVENT_LONG_PRESSED_REPEAT = 6,
    MSG_PARAM1_LV_EVENT_CLICKED = 7,
    MSG_PARAM1_LV_EVENT_RELEASED = 8,
    MSG_PARAM1__LV_EVENT_LAST = 45,
    MSG_PARAM1_LV_EVENT_PREPROCESS = 128,

    MSG_PARAM1_APP_MIN = 384,
    MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE = 385,  // param2: language index
    MSG_PARAM1_TO_APP_UDEV_DELETE = 386,          // reserved, never posted
    MSG_PARAM1_TO_APP_UDEV_INSERT = 387,          // reserved, never posted
    MSG_PARAM1_TO_APP_APP_REBOOT = 388,           // reserved
    MSG_PARAM1_TO_APP_APP_SAVE_BMP_OK = 389,      // reserved
    MSG_PARAM1_TO_APP_NORMAL_EMB_START = 390,
    MSG_PARAM1_TO_APP_NORMAL_EMB_STOP = 391,
    MSG_PARAM1_TO_APP_HIGT_SPEED_EMB_START = 392,
    MSG_PARAM1_TO_APP_HIGT_SPEED_EMB_STOP = 393,
    MSG_PARAM1_TO_APP_LOW_SPEED_EMB_START = 394,
    MSG_PARAM1_TO_APP_LOW_SPEED_EMB_STOP = 395,
    MSG_PARAM1_TO_APP_RECEIVE_DST_DATA_DO = 396,    // a PC upload took one more block
    MSG_PARAM1_TO_APP_RECEIVE_DST_DATA_END = 397,   // a PC upload is complete
    MSG_PARAM1_TO_APP_NORMAL_EMB_START_DOWN = 398,  // start key held while busy
    MSG_PARAM1_TO_APP_NORMAL_EMB_START_UP = 399,    // start key released while busy
    MSG_PARAM1_WIFI_TO_APP_WIFI_CONNET_OK = 400,
    MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH = 401,  // param2: 0 to 100
    MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_OFF = 402,
    MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_ON = 403,
    MSG_PARAM1_WIFI_TO_APP_WIFI_DISCONNECT_FINISHED = 404,
    MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_ON = 405,
    MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT = 406,
    MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF = 407,
    // 408 and 409: the mouse messages of the hot-plug layer
    MSG_PARAM1_APP_MAX = 410,

    MSG_PARAM1_SELF_MIN = 411,
    MSG_PARAM1_SELF_MIN_main = 412,
    MSG_PARAM1_SELF_MIN_main_emb_main_ = 413,     // the main window shows its work page
    MSG_PARAM1_SELF_MIN_main_emb_devide_ = 414,   // ... its split page
    MSG_PARAM1_SELF_MIN_main_emb_combine_ = 415,  // ... its combine page
    MSG_PARAM1_SELF_MIN_main_emb_frame_ = 416,    // ... its frame page
    MSG_PARAM1_SELF_MIN_main_win_mian = 417,
    MSG_PARAM1_SELF_MIN_main_win_main_end = 427,
    MSG_PARAM1_SELF_MIN_main_emb_colors = 428,
    MSG_PARAM1_SELF_MIN_main_emb_colors_end = 438,
    MSG_PARAM1_SELF_MIN_main_emb_design = 439,
    MSG_PARAM1_SELF_MIN_main_emb_design_end = 449,
    MSG_PARAM1_SELF_MIN_main_emb_frame = 450,
    MSG_PARAM1_SELF_MIN_main_emb_frame_end = 460,
    MSG_PARAM1_SELF_MIN_main_emb_quick = 461,
    MSG_PARAM1_SELF_MIN_main_emb_quick_end = 471,
    MSG_PARAM1_SELF_MIN_main_emb_devide = 472,
    MSG_PARAM1_SELF_MIN_main_emb_devide_end = 482,
    MSG_PARAM1_SELF_MIN_main_emb_combine = 483,
    MSG_PARAM1_SELF_MIN_main_emb_combine_end = 493,
    MSG_PARAM1_SELF_MIN_main_chg_needle = 494,
    MSG_PARAM1_SELF_MIN_main_chg_needle_end = 504,
    MSG_PARAM1_SELF_MAX_main = 505,
    MSG_PARAM1_SELF_MIN_param_x = 506,
    MSG_PARAM1_SELF_MAX_param_x = 516,
    MSG_PARAM1_SELF_MIN_param_y = 517,
    MSG_PARAM1_SELF_MAX_param_y = 527,
    MSG_PARAM1_SELF_MIN_param_axis = 528,
    MSG_PARAM1_SELF_MAX_param_axis = 538,
    MSG_PARAM1_SELF_MIN_param_emb = 539,
    MSG_PARAM1_SELF_MAX_param_emb = 549,
    MSG_PARAM1_SELF_MIN_param_foot = 550,
    MSG_PARAM1_SELF_MAX_param_foot = 560,
    MSG_PARAM1_SELF_MIN_param_frame = 561,
    MSG_PARAM1_SELF_MAX_param_frame = 571,
    MSG_PARAM1_SELF_MIN_param_mac = 572,
    MSG_PARAM1_SELF_MAX_param_mac = 582,
    MSG_PARAM1_SELF_MIN_menu = 583,
    MSG_PARAM1_SELF_MAX_menu = 593,
    MSG_PARAM1_SELF_MIN_pattern = 594,
    MSG_PARAM1_SELF_MAX_pattern = 604,
    MSG_PARAM1_SELF_MIN_wifi = 605,
    MSG_PARAM1_SELF_MAX_wifi = 625,
    MSG_PARAM1_SELF_MIN_ethernet = 626,
    MSG_PARAM1_SELF_MAX_ethernet = 636,
    MSG_PARAM1_SELF_MIN_static = 637,
    MSG_PARAM1_SELF_MAX_static = 647,
    MSG_PARAM1_SELF_MIN_time = 648,
    MSG_PARAM1_SELF_MAX_time = 658,
    MSG_PARAM1_SELF_MAX = 659,
};

// Posting: a zeroed message filled and appended at the back; 0.
int qv_post_to_win(win* p_win, uint32_t param1, uint32_t param2, void* p_void);
int qv_post_to_app(void* p_app, uint32_t param1, uint32_t param2, void* p_void);
int qv_post_from_lv(win* p_win, uint32_t param1, uint32_t param2, void* p_void);
int qv_post_to_obj(xobj* p_obj, uint32_t param1, uint32_t param2, void* p_void);

// Inspecting, in one walk that keeps the order: the position (0 = front)
// of the last message of that type and number, -1 when none;
int qv_peek_msg(_Target_Type type, uint32_t param1);
// every such message removed and freed;
void qv_del_msg(_Target_Type type, uint32_t param1);
// how many are queued.
uint32_t qv_tol_msg(_Target_Type type, uint32_t param1);

// Delivers the messages queued when it starts (not those posted meanwhile):
// to_win to OnMsg and from_lv to OnLvMsg of a loaded window (else a log
// line), to_app to the application's OnMsg; to_obj is dropped.
void qv_msg_hander();

// Every queued message freed (tests, the end of a run).
void qv_msg_clear();
