// win_set_engineer_machine: the engineer window. It edits five blocks: the
// machine parameters, the register blocks of the X, Y and main motors, and
// the frame-motion curves of the three frame kinds.
//
// Entries (tabs in one of two title bars, chosen by the main motor's kind)
// show one or more page containers: the machine options (three pages) and
// numbers (two pages), the curves, and one motor page set for each motor,
// chosen by that motor's kind in the saved machine block (so a kind changed
// on the machine pages reaches the motor pages after Save). Page arrows and,
// on a capacitive panel, swipes turn the pages of the multi-page entries
// and of the curve registers (F1 to F3).
//
// Rows are tables of {caption, stem}: the machine rows are bound to the
// machine block by the catalogue; a motor's rows are listed by motor kind,
// each row writing the register of that kind's view (where the store moves
// its element). Option rows cycle a block value; motor number rows type in
// a register against the element of the kind in force (the stepper kinds
// prefix their captions with "开环" or "两相"), all in unsigned 16 bits.
// Adding a kind's page is a table of rows in win_set_engineer_machine_rows.cpp
// and its widgets in the layout.
//
// The curve entry edits the curve editing copy of the chosen frame kind
// only: the step rows by arrows within fixed ranges (a curve F1..F3, an
// angle 200..250 in steps of 10, a compensation time 0..9), the register
// keys by a number entry within fixed bounds, both logged with the step's
// caption or the frame kind and register.
//
// Save goes over X, Y, main motor, machine block and curves, in that order;
// a saved change of motor kind reloads the three motor blocks for the new
// kinds and downloads them. Return asks before dropping any unsaved edit of
// the five blocks. The settings hub opens the window behind the engineer
// access code; it goes back there.
//
// Threads: main-loop thread only (the swipe callback runs in the toolkit's
// timers on that thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qv_win/param_edit.h"
#include "qv_win/param_pager.h"
#include "qv_zpp/win.h"

class qvbtn2;
class user_xml;
class xbtn_img;
class xcont;
class xtxt;

constexpr int ENGINEER_MAC_ROWS = 32;
constexpr int ENGINEER_CURVE_REGS = 6;    // registers of each array
constexpr int ENGINEER_CURVE_STEPS = 12;  // step rows: X, Y, X2 and Y2, three each

class win_set_engineer_machine : public win
{
public:
    enum ebtn_engineer_mac : int {
        ebtn_set_unkonw_entry = 0,
        ebtn_a_entry = 1,
        ebtn_b_entry = 2,
        ebtn_c_entry = 3,
        ebtn_x_entry = 4,
        ebtn_x_open_entry = 5,
        ebtn_x_close_entry = 6,
        ebtn_y_entry = 7,
        ebtn_y_open_entry = 8,
        ebtn_y_close_entry = 9,
        ebtn_m_entry = 10,
        ebtn_m1_entry = 11,
        ebtn_m2_entry = 12,
    };
    enum ebtn_engineer_mac_frame : int { ebtn_frame_cap = 0, ebtn_frame_garment = 1, ebtn_frame_flat = 2 };
    enum engineer_mac_frame_param : int { frame_param_set = 0, frame_param_rev = 1, frame_param_mov = 2 };
    enum engineer_mac_curve : int { curve_f1 = 0, curve_f2 = 1, curve_f3 = 2 };

    // A number row of a motor page: the caption (the element, or the
    // element less the stepper kind's prefix), its button, and the register
    // it writes.
    struct motor_number {
        const char* caption = nullptr;
        qvbtn2* button = nullptr;
        uint32_t field = k_no_field;
        field_kind kind = k_field_u16;
    };
    // What one kind of one motor shows: the element prefix of the kind
    // ("开环", "两相" or none), option rows (a block value between arrows)
    // and number rows (the file's value, typed in).
    struct motor_rows {
        int kind = -1;
        const char* prefix = "";
        std::vector<param_row> options;
        std::vector<motor_number> numbers;
    };
    // One motor: its block, its name in the stepper log lines ('X', 'Y', or
    // 0 for the main motor) and its rows by kind.
    struct motor {
        param_block block{};
        char axis = 0;
        std::vector<motor_rows> kinds;
    };

    static win_set_engineer_machine* CreateSlef(void* parent);
    explicit win_set_engineer_machine(win* parent = nullptr) : win(parent) {}

    void OnInit() override;
    // The machine and motor editing copies made the saved ones again, and
    // every machine row and every row of the motors' saved kinds shown.
    void OnReset() override;
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    void hide_all_cont();
    void hide_all_state();
    static void turn_page(lv_event_t* e);

    // The motor kinds the pages follow, from the saved machine block; a
    // main-motor kind outside 0..3 is taken as 0.
    static int xy_kind();
    static int main_kind();
    // Any of the five blocks differs from its saved copy.
    bool dirty() const;

    int engineer_mac_entry = ebtn_a_entry;
    int engineer_mac_frame = ebtn_frame_cap;
    int frame_param_type = frame_param_set;
    int curve_type = curve_f1;

    // the blocks, in Save's order, and their rows
    motor m_x, m_y, m_main;
    param_block m_mac{};
    param_block m_curves{};
    param_row m_mac_rows[ENGINEER_MAC_ROWS];
    param_pager m_pager;

    xcont* title_00 = nullptr;
    xcont* title_01 = nullptr;
    xcont* cont_mac00 = nullptr;
    xcont* cont_mac01 = nullptr;
    xcont* cont_mac02 = nullptr;
    xcont* cont_mac03 = nullptr;
    xcont* cont_mac04 = nullptr;
    xcont* cont_x = nullptr;
    xcont* cont_y = nullptr;
    xcont* cont_x_close_00 = nullptr;
    xcont* cont_x_close_01 = nullptr;
    xcont* cont_x_kz2 = nullptr;
    xcont* cont_y_close_00 = nullptr;
    xcont* cont_y_close_01 = nullptr;
    xcont* cont_y_kz2 = nullptr;
    xcont* cont_m = nullptr;
    xcont* cont_m_kz2 = nullptr;
    xcont* cont_m1_00 = nullptr;
    xcont* cont_m1_01 = nullptr;
    xcont* cont_m2_00 = nullptr;
    xcont* cont_m2_01 = nullptr;
    xcont* cont_kz_m = nullptr;
    xcont* cont_kz_x = nullptr;
    xcont* cont_kz_y = nullptr;
    xcont* cont_mac_frame_title = nullptr;
    xcont* cont_mac_frame_00 = nullptr;
    xcont* cont_mac_frame_01 = nullptr;
    xcont* cont_mac_frame_02 = nullptr;

    // the curve step texts, X/Y then X2/Y2
    xtxt* txt_x_move_curve = nullptr;
    xtxt* txt_y_move_curve = nullptr;
    xtxt* txt_x_move_angle = nullptr;
    xtxt* txt_x_cpe_time = nullptr;
    xtxt* txt_y_move_angle = nullptr;
    xtxt* txt_y_cpe_time = nullptr;
    xtxt* txt_x2_move_curve = nullptr;
    xtxt* txt_y2_move_curve = nullptr;
    xtxt* txt_x2_move_angle = nullptr;
    xtxt* txt_x2_cpe_time = nullptr;
    xtxt* txt_y2_move_angle = nullptr;
    xtxt* txt_y2_cpe_time = nullptr;
    qvbtn2* btn_frame_cap = nullptr;
    qvbtn2* btn_frame_gar = nullptr;
    qvbtn2* btn_frame_flat = nullptr;
    qvbtn2* btn_frame_set = nullptr;
    qvbtn2* btn_frame_rev = nullptr;
    qvbtn2* btn_frame_mov = nullptr;

    // the entries
    qvbtn2* btn_machine_a = nullptr;
    qvbtn2* btn_machine_b = nullptr;
    qvbtn2* btn_machine_c = nullptr;
    qvbtn2* btn_x = nullptr;
    qvbtn2* btn_y = nullptr;
    qvbtn2* btn_machine_A = nullptr;
    qvbtn2* btn_machine_B = nullptr;
    qvbtn2* btn_machine_C = nullptr;
    qvbtn2* btn_X = nullptr;
    qvbtn2* btn_Y = nullptr;
    qvbtn2* btn_m = nullptr;
    qvbtn2* btn_m1 = nullptr;
    qvbtn2* btn_m2 = nullptr;

    // the curve registers, button i of each array showing element i
    qvbtn2* btn_K1_val[ENGINEER_CURVE_REGS] = {};
    qvbtn2* btn_KS1_val[ENGINEER_CURVE_REGS] = {};
    qvbtn2* btn_K2_val[ENGINEER_CURVE_REGS] = {};
    qvbtn2* btn_KS2_val[ENGINEER_CURVE_REGS] = {};
    qvbtn2* btn_M_val[ENGINEER_CURVE_REGS] = {};
    qvbtn2* btn_N_val[ENGINEER_CURVE_REGS] = {};

    // the curve step rows, in the order of their table: value text and arrows
    struct curve_step_keys {
        xtxt* txt = nullptr;
        qvbtn2* left = nullptr;
        qvbtn2* right = nullptr;
    };
    curve_step_keys m_steps[ENGINEER_CURVE_STEPS];

    int m_page_a = 1;
    int m_page_b = 1;
    int m_page_x_close = 1;
    int m_page_y_close = 1;
    int m_page_m1 = 1;
    int m_page_m2 = 1;
    int m_page_one = 1;  // of the one-page entries

    xtxt* txt_page = nullptr;
    qvbtn2* btn_page_left = nullptr;
    qvbtn2* btn_page_right = nullptr;
    xbtn_img* btn_return = nullptr;
    qvbtn2* btn_save = nullptr;

private:
    // ---- navigation (win_set_engineer_machine.cpp) ----
    void bind_pages(xobj* root);
    void install_swipes();
    void show_title(int main_mode);
    void set_page(const std::string& text, int bar);
    void open_entry(qvbtn2* tab, int entry, const std::vector<xobj*>* pages, int* page);
    void open_frame_entry(qvbtn2* tab);
    void open_axis(qvbtn2* tab, bool y);
    void open_main();
    void choose_frame(int kind);
    void choose_view(int view);
    bool multi_page_entry() const;
    void turn(bool next, bool wrap);
    void show_curve(int curve);
    // the curve texts from the editing copy
    void fill_steps(int kind, bool second);
    void fill_registers(int kind, int curve);
    // the curve edits: an arrow of a step row, a register key
    bool curve_step_clicked(const xobj* w);
    bool curve_register_clicked(const xobj* w);
    void curve_register_entry(qvbtn2* key, const char* name, uint16_t* reg, int i, int min, int max);

    // ---- rows (win_set_engineer_machine_rows.cpp) ----
    void bind_rows(xobj* root);
    void show_motor(const motor& m);
    bool motor_clicked(const xobj* w);
    void motor_number_entry(const motor& m, const motor_number& r);

    // ---- Save (win_set_engineer_machine_save.cpp) ----
    void on_save();
    void save_machine();
    void save_curves();

    std::vector<xobj*> m_pages_a, m_pages_b, m_pages_x_close, m_pages_y_close, m_pages_m1, m_pages_m2;
    std::vector<xobj*> m_single;     // the page of a one-page entry
    std::vector<xobj*> m_all_pages;  // the 26 page containers
};
