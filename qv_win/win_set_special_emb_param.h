// win_set_special_emb_param: the special-device window. Five views, one
// per device of the embroidery head (presser foot, sequin devices, cord,
// beads, laser), each in two modes: its parameters on one or more pages,
// or its test page whose keys make the board run the device. Each view
// edits one parameter block; Save logs a snapshot, downloads and stores
// every changed block, resends the needle colours after a laser change and
// beeps once; Return asks first when any block has changes. The settings
// hub opens it; it goes back there. Hiding it switches a laser test off.
//
// The parameter rows and their tables are in win_set_special_emb_rows.cpp,
// the device tests in win_set_special_emb_test.cpp.
//
// Threads: main-loop thread only (the swipe callback included).
#pragma once

#include <cstdint>
#include <vector>

#include "qv_win/param_edit.h"
#include "qv_win/param_pager.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xcont;
class xsub;
class xtxt;

enum ENUM_VIEW_SPECIAL_PARAM : uint8_t {
    SPECIAL_FOOT = 0,
    SPECIAL_GOLD = 1,
    SPECIAL_CORD = 2,
    SPECIAL_BEAD = 3,
    SPECIAL_LASER = 4,
};
constexpr int SPECIAL_VIEWS = 5;

enum ENUM_VIEW_SPECIAL_MODE : uint8_t {
    SPECIAL_PARAM = 0,
    SPECIAL_TEST = 1,
};

// The view last selected in test mode, numbered as the views.
enum ENUM_VIEW_TEST_MODE : uint8_t {
    SPECIAL_TEST_FOOT = 0,
    SPECIAL_TEST_GOLD = 1,
    SPECIAL_TEST_CORD = 2,
    SPECIAL_TEST_BEAD = 3,
    SPECIAL_TEST_LASER = 4,
};

// The blocks in the order of the dirty check, the snapshot and Save.
enum special_block : uint8_t {
    BLOCK_OF_FOOT = 0,
    BLOCK_OF_GOLD = 1,
    BLOCK_OF_BEAD = 2,
    BLOCK_OF_CORD = 3,
    BLOCK_OF_LASER = 4,
};
constexpr int SPECIAL_BLOCKS = 5;

// How a row edits its field.
enum special_row_kind : uint8_t {
    ROW_OPTION,        // option cycle on the file
    ROW_NUMBER,        // number entry on the file's bounds
    ROW_FIXED_LABEL,   // fixed bounds, starting from the button's label (presser foot)
    ROW_FIXED,         // fixed bounds, starting from the editing copy (laser)
    ROW_FIXED_TENTHS,  // the same in tenths, shown with one decimal (laser offsets)
};

// A row of a block's table: its caption (the file's element and the
// catalogue's row), the stem of its widget names, its kind.
struct special_row_def {
    const char* caption;
    const char* stem;
    special_row_kind kind;
};

constexpr int FOOT_ROWS = 6, GOLD_ROWS = 40, BEAD_ROWS = 25, CORD_ROWS = 8, LASER_ROWS = 11;
constexpr int SPECIAL_ROWS = FOOT_ROWS + GOLD_ROWS + BEAD_ROWS + CORD_ROWS + LASER_ROWS;

// The presser-foot try-out: the lowering sizes run 0, 20 ... 50 (0 stands
// apart: the foot's own lowering), the working strokes 3 ... 8.
constexpr int FOOT_TRY_DOWN_MIN = 20, FOOT_TRY_DOWN_MAX = 50;
constexpr int FOOT_TRY_WORK_MIN = 3, FOOT_TRY_WORK_MAX = 8;

// A device test key and the test it runs.
struct special_test_key {
    qvbtn2* button;
    uint8_t test;
};
constexpr int SPECIAL_TEST_KEYS = 19;  // 16 sequin keys, 2 bead heads, the cord device

class win_set_special_emb_param : public win
{
public:
    static win_set_special_emb_param* CreateSlef(void*) { return new win_set_special_emb_param(); }

    void OnInit() override;
    void OnReset() override {}
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnExit() override {}
    void OnPressed(xobj*, uint32_t) override {}
    void OnClicked(xobj* btn, uint32_t param2) override;

    // The swipe callback of the paged containers.
    static void turn_page(lv_event_t* e);

    // The blocks, and the rows of each in table order.
    param_block m_blocks[SPECIAL_BLOCKS] = {};
    param_row m_rows[SPECIAL_ROWS];
    param_pager m_pager;
    bool any_dirty() const;

    ENUM_VIEW_SPECIAL_PARAM view_special_param = SPECIAL_FOOT;
    ENUM_VIEW_SPECIAL_PARAM note_view_special_param = SPECIAL_FOOT;
    ENUM_VIEW_SPECIAL_MODE m_special_mode = SPECIAL_PARAM;
    ENUM_VIEW_TEST_MODE m_test_mode = SPECIAL_TEST_FOOT;
    int g_cur_page = 1;           // the page of the paged views
    int m_gold_page = 1;          // the sequin parameter page, kept with g_cur_page
    int m_gold_test_page = 1;     // the sequin test page
    int m_one_page = 1;           // the page of a one-page view
    uint16_t foot_down_size = 0;  // the presser-foot sizes being tried
    uint16_t foot_work_size = 0;
    bool m_laser_test_on = false;

    // the frame
    qvbtn2* btn_return = nullptr;
    qvbtn2* btn_save = nullptr;
    qvbtn2* btn_param = nullptr;
    qvbtn2* btn_test = nullptr;
    qvbtn2* btn_page_left = nullptr;
    qvbtn2* btn_page_right = nullptr;
    xtxt* txt_page = nullptr;
    // per view, numbered as the views
    qvbtn2* btn_view[SPECIAL_VIEWS] =
        {};  // btn_alone_press, btn_gold_sheet, btn_cord_emb, btn_bead_emb, btn_laser_emb
    xtxt* select_mark[SPECIAL_VIEWS] =
        {};                              // select_press, select_gold, select_cord, select_bead, select_laser
    xsub* sub_view[SPECIAL_VIEWS] = {};  // sub_special_foot ... sub_special_laser
    std::vector<xobj*> m_param_pages[SPECIAL_VIEWS];
    std::vector<xobj*> m_test_pages[SPECIAL_VIEWS];
    // the test pages
    qvbtn2* btn_foot_down_left = nullptr;
    qvbtn2* btn_foot_down_right = nullptr;
    qvbtn2* btn_foot_down_test = nullptr;
    xtxt* txt_foot_down = nullptr;
    qvbtn2* btn_foot_work_left = nullptr;
    qvbtn2* btn_foot_work_right = nullptr;
    qvbtn2* btn_foot_work_test = nullptr;
    xtxt* txt_foot_work = nullptr;
    qvbtn2* btn_foot_reset = nullptr;
    qvbtn2* btn_laser_test = nullptr;
    xtxt* txt_laser_test = nullptr;
    special_test_key m_test_keys[SPECIAL_TEST_KEYS] = {};

private:
    // the rows (win_set_special_emb_rows.cpp)
    void bind_blocks();
    void bind_rows();
    void show_block_rows(int block);
    bool row_clicked(xobj* w);
    void log_snapshot() const;
    // the frame
    void bind_frame();
    void open_view(ENUM_VIEW_SPECIAL_PARAM view);
    void open_pages(const std::vector<xobj*>* pages, int* page, bool keep_bar);
    void turn(bool on, bool swiped);
    void save();
    // the device tests (win_set_special_emb_test.cpp)
    void bind_tests();
    void test_foot(xobj* btn);
    void test_device(xobj* btn);
    void test_laser(xobj* btn);
    void try_foot(bool work);
    void laser_off_on_leave();

    bool m_shown = false;  // shown before: a block whose copies agree keeps its values
};
