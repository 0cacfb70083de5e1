// win_pattern_udisk: the design browser. One window lists, in a grid of
// 3 x 3 cells page by page, the internal design memory "/mnt/emb/", the
// U-disk, parameter-set folders or upgrade files (ten views, chosen by the
// caller before the window is shown or by its two view messages); the
// operator walks folders along a breadcrumb, turns pages with the keys or
// a swipe, and selects one or several entries, which enables the actions.
// U-disk designs are drawn into their cells from the file a few chunks a
// main-loop pass; stored designs show the thumbnail of their sidecar.
//
// The design-file helpers (the sidecar and the laser colour file, select
// for work, the sewing time) are what every page that changes the working
// design uses; other windows construct an object of their own, never
// shown, only to call them.
//
// Where the parts are:
//   win_pattern_udisk.cpp        building, the views, listing, paging, painting
//   win_pattern_udisk_cells.cpp  drawing one cell, the thumbnail records
//   win_pattern_udisk_nav.cpp    clicks: folders, breadcrumb, back, tabs, selection
//   win_pattern_udisk_file.cpp   the file helpers and the sidecar
//   win_pattern_udisk_work.cpp   selecting a design for work
//   win_pattern_udisk_param.cpp  the parameter views and the upgrade views' Save
//   win_pattern_udisk_png.cpp    pictures turned into designs, hoop pictures
//
// Threads: main-loop thread only; the file search runs on a thread of its
// own (qv_bsp/qv_file_searcher.h) and is polled by the paint pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "design/qv_design_load.h"
#include "design/qv_usb_thumb.h"
#include "qv_bsp/qv_file_searcher.h"
#include "qv_ctl/qv_list.h"
#include "qv_zpp/win.h"
#include "uilt/fs_opt.h"

class IUpgradeStrategy;
class qvbtn2;
class xcanvas;
class xcont;
class ximg;
class ximg_mult;
class xline;
class xswitch;
class xtxt;

// The views.
enum WIN_PATTERN_VIEW : uint32_t {
    WIN_PATTERN_USB = 0,                 // the U-disk: designs and pictures
    WIN_PATTERN_USB_SINGLE = 1,          // the same, from the system window
    WIN_PATTERN_USB_PNG = 2,             // pictures on the U-disk (hoop pictures)
    WIN_PATTERN_USB_XML_IMPORT = 3,      // a parameter set to import
    WIN_PATTERN_USB_XML_EXPORT = 4,      // a folder to export the parameters into
    WIN_PATTERN_FLASH = 5,               // internal design memory
    WIN_PATTERN_ZMK = 6,                 // the lettering window is in front
    WIN_PATTERN_PNG_EDIT = 7,            // one picture enlarged
    WIN_PATTERN_KERNEL_LOGO_UPDATE = 8,  // a boot logo
    WIN_PATTERN_NOSE_BOARD_UPDATE = 9,   // a nose-board file
};

// Messages the browser takes from other windows.
enum : uint32_t {
    MSG_PATTERN_SHOW_FLASH = 595,  // show the internal-memory view
    MSG_PATTERN_SHOW_UDISK = 596,  // show the U-disk view
};

// Texts of the browser.
enum : int {
    TEXT_PATTERN_NO_UDISK = 60304,     // "Please insert a USB disk"
    TEXT_PATTERN_NAME_LONG = 63130,    // a design name too long for its sidecar
    TEXT_PATTERN_PATH_LONG = 63131,    // a folder lying too deep to open
    TEXT_PATTERN_SAVE_WORK = 63120,    // btn_save in the internal memory: work with the design
    TEXT_PATTERN_SAVE_IMPORT = 63121,  // ... in the U-disk views: import
    TEXT_PATTERN_SAVE_USE = 61001,     // ... in the other views: "OK"
    TEXT_PATTERN_NOTHING_SELECTED = 60401,
    TEXT_PATTERN_DELETED = 60403,
    TEXT_PATTERN_DELETE_ASK = 60406,
    TEXT_PATTERN_DELETE_NONE = 60407,
    TEXT_PATTERN_IMPORTED = 60043,
    TEXT_PATTERN_COMBINE_COUNT = 60048,
    TEXT_PATTERN_PICTURE_SELECTED = 60051,
    TEXT_PATTERN_EXISTS = 60425,
    TEXT_PATTERN_COPY_FAILED = 60426,
    TEXT_PATTERN_SPLIT_ONE = 60443,
    TEXT_PATTERN_BUDGET = 60526,
    TEXT_PATTERN_NAME_BAD = 60539,
    TEXT_PATTERN_NAME_TAKEN = 60540,
    TEXT_PATTERN_WORK_BUSY = 63132,    // the work design kept while the machine works
    TEXT_PATTERN_ONE_PICTURE = 63600,  // a hoop picture takes exactly one picture
    TEXT_PATTERN_PNG_SIZE_MM = 63122,  // the picture view's captions
    TEXT_PATTERN_PNG_SIZE_IN = 63123,
    TEXT_PATTERN_PNG_STEP_MM = 63124,
    TEXT_PATTERN_PNG_STEP_IN = 63125,
};

// Pictures turned into designs: the width and stitch length (0.1 mm) and
// their limits, the output names and the conversion buffers.
constexpr int32_t PNG_SIZE_DEFAULT = 2500, PNG_SIZE_MIN = 500, PNG_SIZE_MAX = 10000;
constexpr int32_t PNG_STEP_DEFAULT = 20, PNG_STEP_MIN = 10, PNG_STEP_MAX = 50, PNG_STEP_STEP = 5;
constexpr const char* PNG_NAME_PATTERN = "bmp%04u.QVP";
constexpr uint32_t PNG_STITCH_BYTES = 8000000;
constexpr uint32_t PNG_STITCH_ENTRIES = 2000000;

constexpr int PATTERN_CELLS = 9;   // a page of 3 x 3
constexpr int PATTERN_LEVELS = 6;  // the root and five folders below it
constexpr int PATTERN_MAX_DEPTH = 5;
constexpr int PATTERN_SEL_SLOTS = 1000;  // the selection
constexpr int PATTERN_PATH_SIZE = 253;   // the current folder, terminated
constexpr uint32_t PATTERN_STITCH_BUDGET = 60000000;
constexpr uint32_t PATTERN_DRAW_AT_ONCE = 200000;  // designs smaller than this are drawn with their page
constexpr uint32_t PATTERN_PASS_BUDGET_MS = 30;    // thumbnail drawing of one paint pass
constexpr uint16_t PATTERN_PAGE_NONE = 0xFFFF;

// The folder stack.
struct File_Tier {
    uint8_t tier;                         // depth below the view's root, 0 to 5
    uint8_t path[PATTERN_PATH_SIZE];      // the root, then per level the name and "/"
    uint16_t page_first[PATTERN_LEVELS];  // per depth the first entry of the page held, or none
};

// How the cells of an upgrade view draw their entries.
enum DrawMode : uint8_t {
    DRAW_MODE_TEXT = 0,
    DRAW_MODE_IMAGE = 1,
    DRAW_MODE_EMB_PREVIEW = 2,
};

// The suffixes, title and cell look of an upgrade view.
struct UpgradeViewConfig {
    WIN_PATTERN_VIEW view_id = WIN_PATTERN_USB;
    std::vector<std::string> file_extensions;
    std::string title_btn_name;
    std::string title_text;
    uint16_t title_db_id = 0;
    std::string back_target_win;
    bool search_include_folders = false;
    DrawMode draw_mode = DRAW_MODE_TEXT;
    std::string strategy_name;
};

class win_pattern_udisk : public win
{
public:
    win_pattern_udisk();
    ~win_pattern_udisk() override;
    static win_pattern_udisk* CreateSlef(void*) { return new win_pattern_udisk(); }

    void OnInit() override;
    void OnReset() override {}
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnExit() override {}
    void OnPressed(xobj*, uint32_t) override {}
    void OnClicked(xobj* btn, uint32_t param2) override;
    bool OnLvEvent(xobj* p_xobj, lv_event_t* e) override { return win::OnLvEvent(p_xobj, e); }
    // 595 and 596 show the internal-memory and the U-disk view.
    void OnMsg(uint32_t param1, uint32_t param2, void* p) override;

    // ---- views and listing --------------------------------------------------------
    // Switches to the view, lists its root and returns the entry count.
    uint32_t show_win_pattern_udisk(WIN_PATTERN_VIEW view);
    void initfiletire(WIN_PATTERN_VIEW view);
    // Lists the folder, keeps folders and the names with one of the first
    // type_num suffixes, sorts them as the view does and copies the page
    // from start_line (none for 0xFFFF) into m_fil_info; the entry count.
    uint32_t usblist(const uint8_t* path, uint8_t page_num, uint32_t start_line, uint8_t type_num,
                     const char* const* file_type);
    // The view's suffix table; false when it is the table of every view.
    bool get_view_filter_config(const char* const** out_types, uint8_t* out_num);
    static bool is_usb_related_view(uint32_t view);
    static bool is_usb_related_view_exclude_png_mode(uint32_t view);
    void setup_usb_common_ui();
    static void turn_page(lv_event_t* e);
    // The thumbnail chunks of one paint pass and the end of a search.
    void paint_win_pattern_udisk();
    // The page from the search results.
    void update_list_from_search(uint32_t start);

    // ---- cells ------------------------------------------------------------------------
    static void usb_file_draw_template(void* list, RECT rc, uint16_t data_id_over, uint16_t bitemsel);
    void file_draw_template(CList* pList, bool b_ui_id_show, RECT rc, uint16_t ui_id, uint16_t data_id_over,
                            uint16_t bitemsel);
    void draw_file_as_text(uint16_t ui_id, uint16_t data_id_over, uint16_t bitemsel);
    void draw_file_as_image(uint16_t ui_id, uint16_t data_id_over, uint16_t bitemsel);

    // Picture names (upper-case suffixes as GetFileSuffix gives them), and
    // any picture name the cells load into a canvas.
    static bool is_png(const char* suffix);
    static bool is_jpg(const char* suffix);
    static bool is_bmp(const char* suffix);
    static bool is_picture_name(const char* name);

    // ---- navigation and selection -------------------------------------------------
    void dir_path_hide();
    void enter_directory_logic(int index);
    void ReflowPathButtons();
    void handle_file_select(uint16_t index);

    // ---- parameter views and upgrade views -----------------------------------------
    // The folder holds the twelve files of a parameter set (any letter case;
    // each name once is enough, twins of one name in two cases count once).
    static bool check_current_dir_legal(const std::string& path);
    static void init_upgrade_configs();
    static const UpgradeViewConfig* get_upgrade_config(uint32_t view);
    static IUpgradeStrategy* get_upgrade_strategy(const std::string& name);
    static bool is_upgrade_view(uint32_t view) { return get_upgrade_config(view) != nullptr; }
    void show_upgrade_title_btn(const std::string& btn_name, bool show);

    // ---- files (one open file at a time, m_fil) ------------------------------------
    FILE* file_open(const char* path, const char* name, const char* mur);
    static bool file_read(FILE* f, void* buf, uint32_t nbyte);
    static bool file_write(FILE* f, const void* buf, uint32_t nbyte);
    static bool file_close(FILE* f);
    static bool file_exist(const char* path, const char* name);
    static bool file_seek(FILE* f, uint32_t offset);
    // The sum of src_stitches over the sidecars of the folder.
    static uint32_t calculate_totalStitches(const char* dir_emb);
    // dir_src + fname copied whole to dir_des + fname (a failed copy leaves
    // what was there); false, logged, on any failure.
    static bool file_copy(const char* dir_src, const char* dir_des, const char* fname);
    // The design and its sidecar removed (its laser colour file stays); a
    // file already gone is no failure.
    static bool file_delete(const char* dir_src, const char* fn);
    // Stitch records of a design file up to its first end record; 0 when it
    // cannot be read or holds none.
    uint32_t GetStitchCountFromFile(const char* path, const char* filename);
    // Records of one chunk of type 0 or 2 (DST records) or 1 (DSB).
    static uint32_t ParseStitchesFromBuffer(const uint8_t* buffer, uint32_t buffer_len, uint8_t file_type,
                                            uint32_t total_read_size, uint32_t file_size);
    // The selected designs fit into the stitch budget.
    bool CheckStitchesLimit();
    // A design of the current folder stored in the design memory together
    // with its new sidecar (summary and thumbnail drawn from the design).
    // False, nothing changed, when either cannot be written.
    bool import_design(const FILINFO& entry);

    // The design record and its sidecar, with the design's laser colour
    // file for the working record g_emb_info. A name too long for the
    // record is refused with a message.
    static bool readembinfo(const char* path, const char* fname, _EMB_INFO* info);
    static bool writeembinfo(const char* path, const char* fname, _EMB_INFO* info);
    static uint32_t selfileforwork(const char* path, const char* fname, _EMB_BASE* base)
    {
        return ::selfileforwork(path, fname, base);
    }
    // The design decoded for the split page; 0 or a system error code.
    static uint32_t selfilefordevide(const char* file_path, const char* file_name, uint32_t file_size);
    // The selection handed to the combine page: 0, or -2 for fewer than 2
    // or more than 4 designs.
    int selfileforcombine();
    static void show_pattern_total_sti() { ::show_pattern_total_sti(); }
    static float get_allsti_time() { return ::get_allsti_time(); }

    // ---- pictures to stitches (win_pattern_udisk_png.cpp) -----------------------------
    static int32_t clamp_i32(int32_t v, int32_t min_v, int32_t max_v);
    static std::string format_png_size_value(int32_t size_01mm, uint16_t unit_mode);
    static std::string format_png_step_value(int32_t step_01mm, uint16_t unit_mode);
    static void refresh_png_edit_values(win_pattern_udisk* window);
    // The converted design (stitch words in qv_stitch, qv_stitch_size
    // bytes) written through savadst as the first free "bmp%04u.QVP" with
    // its sidecar from emb_info: 0, or 200 when a file cannot be written or
    // every name is taken.
    uint8_t savabmpdstfile(uint16_t* qv_stitch, uint32_t qv_stitch_size, uint8_t* savadst,
                           _EMB_INFO* emb_info);
    // The edit view's width and stitch length (0.1 mm).
    static int32_t png_size_01mm();
    static int32_t png_step_01mm();
    // The name the last picture design was stored under ("" before).
    const std::string& png_saved_name() const { return m_png_saved_name; }
    bool m_save_status = false;  // the edit shown has been saved

    // ---- state --------------------------------------------------------------------------
    static WIN_PATTERN_VIEW win_pattern_view;  // the view to show next
    static bool b_add_floder;                  // a keyboard is naming a new folder
    static bool b_xml_legal;                   // the folder checked last holds a parameter set
    static std::string g_import_file;          // the first-level folder entered last
    static uint32_t s_total_stitches;          // stitches of every stored design
    static ximg* s_p_img_pattern_emb;          // cell 0's design picture: the thumbnail size
    static File_Tier m_fil_tier;
    static FILINFO m_fil_info[PATTERN_CELLS];         // the page on screen
    static uint16_t m_file_state[PATTERN_SEL_SLOTS];  // 0, or a selected list position + 1
    static FILINFO m_sel_fil_name[PATTERN_SEL_SLOTS];
    static uint8_t m_page_tol;

    WIN_PATTERN_VIEW old_win_pattern_view = WIN_PATTERN_FLASH;
    uint32_t file_totle = 0;
    CList m_xlist{};
    lv_obj_t* page_bar = nullptr;
    uint8_t m_page_cur = 1;
    bool m_is_search_mode = false;
    QvFileSearcher m_searcher;
    // a search started and its end not yet taken: a walk that ends between
    // two paint passes is not missed
    bool m_search_waiting = false;
    bool m_sel_state = false;  // multi-select
    uint16_t m_mul_num = 0;    // entries selected
    int16_t m_sel_dir_index = -1;
    bool m_load_state = false;
    bool m_exist_state = false;
    bool m_equal_state = false;
    bool m_mul_state = false;
    bool m_xml_legal = false;
    uint8_t m_dir_status = 0;
    std::string m_crumb_names[PATTERN_LEVELS];  // the breadcrumb's full folder names
    FILE* m_fil = nullptr;
    usb_thumb_file m_thumb_file;
    Usb_Load m_usb_load[PATTERN_CELLS]{};
    lv_img_dsc_t m_lv_dsc_thu[PATTERN_CELLS]{};
    xcanvas* m_cell_cvs[PATTERN_CELLS] = {};  // over each cell's design picture, made on first use

    // ---- widgets ------------------------------------------------------------------------
    xtxt* txt_udisk_title = nullptr;
    xtxt* txt_pattern_title = nullptr;
    xtxt* txt_param_import_title = nullptr;
    xtxt* txt_param_export_title = nullptr;
    xtxt* title_stitches_total = nullptr;
    xtxt* txt_stitches_cur_total = nullptr;
    xtxt* txt_stitches_max_total = nullptr;
    qvbtn2* btn_pattern = nullptr;
    qvbtn2* btn_usb = nullptr;
    qvbtn2* btn_font = nullptr;
    qvbtn2* btn_paintview = nullptr;
    qvbtn2* btn_param_import = nullptr;
    qvbtn2* btn_param_export = nullptr;
    qvbtn2* btn_kernel_logo_update_title = nullptr;
    qvbtn2* btn_png = nullptr;
    xline* line00 = nullptr;
    xline* line01 = nullptr;
    xcont* cont_file_search = nullptr;
    qvbtn2* btn_file_search = nullptr;
    xcont* cont_dir_path = nullptr;
    qvbtn2* btn_dir_path[PATTERN_LEVELS] = {};
    ximg_mult* img_dir_path[PATTERN_LEVELS] = {};
    xcont* cont_mult_select = nullptr;
    xswitch* switch_multi_select = nullptr;
    xcont* cont_dir_edit = nullptr;
    qvbtn2* btn_dir_function = nullptr;
    xcont* cont_dir_function = nullptr;
    qvbtn2* btn_dir_build = nullptr;
    qvbtn2* btn_dir_select = nullptr;
    qvbtn2* btn_back = nullptr;
    qvbtn2* btn_save = nullptr;
    qvbtn2* btn_delete = nullptr;
    qvbtn2* btn_load = nullptr;
    qvbtn2* btn_pattern_combine = nullptr;
    qvbtn2* btn_pattern_devide = nullptr;
    qvbtn2* btn_add_floder = nullptr;
    qvbtn2* btn_png_edit = nullptr;
    xtxt* txt_empty = nullptr;
    xcont* cont_png_view = nullptr;
    ximg* img_zoom_bg = nullptr;
    xcanvas* canvas_zoom = nullptr;
    xcont* cont_png_edit = nullptr;
    xtxt* txt_png_size_title = nullptr;
    xtxt* txt_png_step_title = nullptr;
    qvbtn2* btn_png_size = nullptr;
    qvbtn2* btn_png_length_left = nullptr;
    qvbtn2* btn_png_length_right = nullptr;
    xtxt* txt_png_length = nullptr;
    qvbtn2* btn_png_browse = nullptr;
    xcont* cont_png_color = nullptr;
    static xcont* cont_pattern;
    xcont* cont_pattern_page = nullptr;
    qvbtn2* btn_pattern_list_pre = nullptr;
    qvbtn2* btn_pattern_list_bck = nullptr;
    xcont* cont_list_page = nullptr;
    xtxt* txt_pattern_list_cur_page = nullptr;
    xtxt* txt_pattern_list_all_page = nullptr;
    // the cells: a file cell, a folder cell and a text cell each
    static xcont* cont_pattern_emb[PATTERN_CELLS];
    static xcont* cont_pattern_dir[PATTERN_CELLS];
    static xcont* cont_pattern_txt[PATTERN_CELLS];
    qvbtn2* btn_pattern_emb[PATTERN_CELLS] = {};
    ximg* img_pattern_emb[PATTERN_CELLS] = {};
    ximg* img_pattern_sel[PATTERN_CELLS] = {};
    ximg* img_pattern_nosel[PATTERN_CELLS] = {};
    ximg* img_emb_info[PATTERN_CELLS] = {};
    xtxt* txt_pattern_right_size[PATTERN_CELLS] = {};
    xtxt* txt_pattern_right_sti[PATTERN_CELLS] = {};
    xtxt* txt_pattern_right_col[PATTERN_CELLS] = {};
    xtxt* txt_pattern_read[PATTERN_CELLS] = {};
    qvbtn2* btn_pattern_dir[PATTERN_CELLS] = {};
    ximg* img_dir_sel[PATTERN_CELLS] = {};
    ximg* img_dir_nosel[PATTERN_CELLS] = {};
    qvbtn2* btn_pattern_txt[PATTERN_CELLS] = {};
    ximg* img_txt_sel[PATTERN_CELLS] = {};
    ximg* img_txt_nosel[PATTERN_CELLS] = {};

private:
    // The shown window (the toolkit's plain callbacks reach it so).
    static win_pattern_udisk* pthis_window();
    uint32_t* thumb_pixels(int i);
    void find_widgets();
    void set_view_widgets(WIN_PATTERN_VIEW view);
    void create_page_bar();
    void bind_swipes();
    // The current folder listed again from start with the view's filter.
    uint32_t list_current(uint32_t start);
    // The grid set up for count entries (first shown position 0) and drawn.
    void show_grid(uint32_t count);
    void show_empty_note();
    void clear_listing();
    void hide_cells();
    void leave_search();
    void note_page();
    void page_texts();
    void prepare_page();
    void prepare_cell(int i);
    void draw_empty_cell(int i);
    void draw_file_cell(int i, uint16_t data_id_over, uint16_t bitemsel);
    void draw_folder_cell(int i);
    void draw_text_cell(int i, uint16_t bitemsel);
    void show_only(int i, xcont* shown);
    void mark_border(qvbtn2* b, bool red);
    xcanvas* cell_canvas(int i);
    void hide_cell_canvas(int i);
    bool is_marked(uint16_t data_id_over) const;
    std::string current_folder() const;
    // clicks
    void on_back();
    void on_back_at_root();
    void on_tab_usb();
    void on_multi_select(bool on);
    void on_folder_cell(int i);
    bool on_cell_click(xobj* btn);
    void leave_folder();
    void show_breadcrumb();
    void set_save_rule(bool enable);
    void set_select_keys(uint16_t count, int picture_slot);
    void select_for_work();
    void on_split();
    void on_combine();
    void import_selection();
    void export_selection();
    void delete_selection();
    void refresh_after_delete(std::vector<uint16_t> positions);
    void new_folder();
    void start_search();
    void set_save_caption(WIN_PATTERN_VIEW view);
    bool turn_to(bool next);
    // the parameter and upgrade views
    std::string picked_folder() const;
    void pick_folder(int i);
    void check_import_folder();
    void export_param_set();
    void run_upgrade();

    // pictures (win_pattern_udisk_png.cpp)
    bool on_png_click(xobj* btn);
    void on_png_edit();
    void on_png_size();
    void on_png_step(bool right);
    void on_png_browse();
    void save_png_design();
    void save_frame_picture();
    // Steps 1 to 5 of the conversion on the pixels; the CMYK split stays in
    // cmyk for the caller to free.
    void convert_picture(uint8_t* pixels, int w, int h, _EMB_INFO* record, std::vector<uint8_t>* cmyk);
    void copy_cell_thumbnail(_EMB_INFO* record);

    std::vector<qvbtn2*> m_upgrade_title_btns;
    std::string m_page_note;  // the page and selection logged last
    std::string m_png_saved_name;
};
