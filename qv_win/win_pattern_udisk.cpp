// The design browser: building the window, the views, the listing of a
// folder, paging and the per-pass painting.
//
// Threads: main-loop thread only.
#include "qv_win/win_pattern_udisk.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "drivers/qv_touch.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "network/qv_net_panel.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/upgrade_strategy_kernel_logo.h"
#include "qv_win/upgrade_strategy_nose_board.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/ui_clock.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"

// Shows the designs, pictures and update files of the machine's own store or of a USB stick as a
// grid of cells, one page at a time. show_win_pattern_udisk starts each view afresh: it drops the
// selection, sets the widgets, goes to the view's root folder, counts the matching entries and
// starts the list through show_grid. The paint passes then read the thumbnails in small steps
// within a time budget, and swap in the search results once a search ends. The current view,
// folder and page entries are static and shared by these steps, so the view must be set before the
// filter is asked for and the path before the folder is read. OnInit has to run first, since it
// finds the widgets and fills the upgrade tables.
QV_REGISTER_WIN(win_pattern_udisk);

WIN_PATTERN_VIEW win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
bool win_pattern_udisk::b_add_floder = false;
// the Chinese keyboard shows the new-folder prompt and its red language keys by them
static win_state_bind s_keyboard_hooks([] {
    // The address of a static member is handed over, so the reader sees the live value and the
    // pointer stays good when no browser window exists.
    g_win_state.add_floder = &win_pattern_udisk::b_add_floder;
    g_win_state.lettering_view = [] { return win_pattern_udisk::win_pattern_view == WIN_PATTERN_ZMK; };
});
bool win_pattern_udisk::b_xml_legal = false;
std::string win_pattern_udisk::g_import_file;
// Stitches of all the designs in g.dir_dst, counted in OnInit and again each time a view without
// its own suffix table is shown.
uint32_t win_pattern_udisk::s_total_stitches = 0;
ximg* win_pattern_udisk::s_p_img_pattern_emb = nullptr;
// The folder being listed, how deep it lies below the root, and for each depth the entry its page
// starts at; PATTERN_PAGE_NONE there makes usblist count without fetching entries.
File_Tier win_pattern_udisk::m_fil_tier{};
// The entries of the page on screen only, not of the whole folder; usblist and
// update_list_from_search zero it before each filling, so slots past the last entry are blank.
FILINFO win_pattern_udisk::m_fil_info[PATTERN_CELLS]{};
uint16_t win_pattern_udisk::m_file_state[PATTERN_SEL_SLOTS]{};
FILINFO win_pattern_udisk::m_sel_fil_name[PATTERN_SEL_SLOTS]{};
uint8_t win_pattern_udisk::m_page_tol = 1;
xcont* win_pattern_udisk::cont_pattern = nullptr;
xcont* win_pattern_udisk::cont_pattern_emb[PATTERN_CELLS]{};
xcont* win_pattern_udisk::cont_pattern_dir[PATTERN_CELLS]{};
xcont* win_pattern_udisk::cont_pattern_txt[PATTERN_CELLS]{};

namespace
{

// the window, for the toolkit's plain callbacks
win_pattern_udisk* pthis = nullptr;

// the suffixes listed in every view without a table of its own
const char* const c_file_type[] = {".dst", ".DST", ".dsb", ".DSB", ".qvp",  ".QVP",  ".bmp", ".BMP",
                                   ".png", ".PNG", ".jpg", ".JPG", ".jpeg", ".JPEG", ".xml", ".z"};
// The count is kept in 8 bits, as usblist takes it, so the table must stay below 256 entries.
// Suffixes are compared exactly, so each spelling needs its own entry: "a.dst" and "a.DST" are
// listed, "a.Dst" is not.
const uint8_t k_all_types = sizeof(c_file_type) / sizeof(c_file_type[0]);
const char* const k_xml_types[] = {".xml"};

// the suffixes of an upgrade view, copied from its configuration
constexpr int k_upgrade_types_max = 32;
// Room for 15 characters and the closing zero; a longer suffix is cut when it is copied.
constexpr int k_upgrade_type_len = 16;
// Static because get_view_filter_config hands out pointers into it that are used after it returns.
// Each call for an upgrade view writes it again, so a table obtained earlier then shows the newer
// view's suffixes.
char s_upgrade_types[k_upgrade_types_max][k_upgrade_type_len];
const char* s_upgrade_type_ptrs[k_upgrade_types_max];

// Keyed by the view's number and filled once per run. Map entries do not move when others are
// added, so the pointers get_upgrade_config returns stay valid.
std::map<uint32_t, UpgradeViewConfig> s_upgrade_configs;
// the strategies by name; each one object for the whole run
std::map<std::string, IUpgradeStrategy*> s_upgrade_strategies;
KernelLogoUpgradeStrategy s_kernel_logo;
NoseBoardUpgradeStrategy s_nose_board;

const char* const k_udisk_root = "/mnt/udisk/";
const char* const k_emb_root = "/mnt/emb/";
const char* const path_frame_name = "/opt/qv_frame_img/";
const char* const path_add_frame_name = "/opt/qv_add_frame_img/";

// the page bar under the grid
const lv_coord_t k_bar_x = 20, k_bar_y = 1100, k_bar_w = 760, k_bar_h = 5;
const uint32_t k_bar_indicator = 0x4D6AB2, k_bar_main = 0xCFD4E3;
const uint32_t k_bar_anim_ms = 500;

// Gives null for a null root, an unknown name or a widget of another type, and logs the same line
// for all three. Callers keep the null and must test it before using the widget directly.
template <class T>
T* widget(xobj* root, const std::string& name)
{
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("design browser: no widget %s", name.c_str());
    return w;
}

bool ends_with(const char* name, const char* suffix)
{
    // The length test comes first, so the compare never starts before the name's beginning. For
    // "a.dst" and ".dst" the lengths are 5 and 4, and the four bytes from position 1 are compared.
    const size_t n = strlen(name), s = strlen(suffix);
    return n >= s && memcmp(name + n - s, suffix, s) == 0;
}

// Folders but hidden ones, and files (no FIFO, device or socket) with one
// of the suffixes, compared exactly.
bool keep_entry(const FILINFO& f, uint8_t type_num, const char* const* file_type)
{
    const char* name = reinterpret_cast<const char*>(f.fname);
    // Folders are decided before the suffixes are looked at, so they stay listed in the views that
    // show only one kind of file and the operator can still walk down to it.
    if (f.fattrib == k_fattrib_dir)
        return name[0] != '.';
    if (f.fattrib == 2 || f.fattrib == 6 || f.fattrib == 10 || f.fattrib == 12 || f.fattrib == 14)
        return false;
    // With type_num 0 no file passes and only folders are listed.
    for (uint8_t i = 0; i < type_num; i++)
        if (ends_with(name, file_type[i]))
            return true;
    return false;
}

}  // namespace

win_pattern_udisk::win_pattern_udisk() = default;

// Null before the first OnInit and after the window is destroyed, so callers have to check it.
win_pattern_udisk* win_pattern_udisk::pthis_window()
{
    return pthis;
}

win_pattern_udisk::~win_pattern_udisk()
{
    m_searcher.cancel();
    usb_thumb_close(&m_thumb_file);
    if (m_fil)
        fclose(m_fil);
    // The pixels were allocated as an array of uint32_t in OnInit and must be released as that
    // type, although the descriptor holds them as bytes.
    for (lv_img_dsc_t& d : m_lv_dsc_thu)
        delete[] reinterpret_cast<const uint32_t*>(d.data);
    for (xcanvas* c : m_cell_cvs)
        delete c;
    // Cleared only when it still points here; if another window object has since run its OnInit,
    // that one's pointer is kept.
    if (pthis == this)
        pthis = nullptr;
}

// ---- building -------------------------------------------------------------------------------

void win_pattern_udisk::OnInit()
{
    pthis = this;
    m_xml_legal = false;
    // Must come before the thumbnail buffers are made, because their sizes are taken from the
    // image widgets found here.
    find_widgets();
    s_p_img_pattern_emb = img_pattern_emb[0];
    // the PC link draws uploads and answers the thumbnail size at this size
    if (s_p_img_pattern_emb)
        net_set_thumb_size(s_p_img_pattern_emb->w(), s_p_img_pattern_emb->h());
    for (int i = 0; i < PATTERN_CELLS; i++) {
        lv_img_dsc_t& d = m_lv_dsc_thu[i];
        const uint16_t w = img_pattern_emb[i] ? (uint16_t)img_pattern_emb[i]->w() : 0;
        const uint16_t h = img_pattern_emb[i] ? (uint16_t)img_pattern_emb[i]->h() : 0;
        d.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
        d.header.w = w;
        d.header.h = h;
        // Widened before multiplying, since two 16-bit sizes would otherwise be multiplied as int.
        // Four bytes a pixel: a 200 by 150 picture takes 120000 bytes.
        d.data_size = (uint32_t)w * h * 4;
        // The extra element keeps the allocation non-empty when an image widget is missing and w
        // and h are 0. The zeroed pixels have alpha 0, so a cell is transparent until its
        // thumbnail is drawn.
        d.data = reinterpret_cast<const uint8_t*>(new uint32_t[(size_t)w * h + 1]());
        if (img_pattern_emb[i])
            img_pattern_emb[i]->set_dsc(&d);
    }
    win_pattern_view = WIN_PATTERN_FLASH;
    create_page_bar();
    if (tp_dev.touchtype & TP_CAPACITIVE)
        bind_swipes();
    make_open_folder(path_frame_name);
    make_open_folder(path_add_frame_name);
    s_total_stitches = calculate_totalStitches(g.dir_dst.c_str());
    m_is_search_mode = false;
    // The tables belong to the whole run, so a window built later finds them filled; its title
    // buttons are its own widgets and are looked up each time.
    if (s_upgrade_configs.empty())
        init_upgrade_configs();
    for (const auto& c : s_upgrade_configs)
        if (qvbtn2* b = widget<qvbtn2>(p_xwin, c.second.title_btn_name))
            m_upgrade_title_btns.push_back(b);
}

void win_pattern_udisk::find_widgets()
{
    xobj* r = p_xwin;
    txt_udisk_title = widget<xtxt>(r, "txt_udisk_title");
    txt_pattern_title = widget<xtxt>(r, "txt_pattern_title");
    txt_param_import_title = widget<xtxt>(r, "txt_param_import_title");
    txt_param_export_title = widget<xtxt>(r, "txt_param_export_title");
    title_stitches_total = widget<xtxt>(r, "title_stitches_total");
    txt_stitches_cur_total = widget<xtxt>(r, "txt_stitches_cur_total");
    txt_stitches_max_total = widget<xtxt>(r, "txt_stitches_max_total");
    btn_pattern = widget<qvbtn2>(r, "btn_pattern");
    btn_usb = widget<qvbtn2>(r, "btn_usb");
    btn_font = widget<qvbtn2>(r, "btn_font");
    btn_paintview = widget<qvbtn2>(r, "btn_paintview");
    btn_param_import = widget<qvbtn2>(r, "btn_param_import");
    btn_param_export = widget<qvbtn2>(r, "btn_param_export");
    btn_kernel_logo_update_title = widget<qvbtn2>(r, "btn_kernel_logo_update_title");
    btn_png = widget<qvbtn2>(r, "btn_png");
    line00 = widget<xline>(r, "line00");
    line01 = widget<xline>(r, "line01");
    cont_file_search = widget<xcont>(r, "cont_file_search");
    btn_file_search = widget<qvbtn2>(r, "btn_file_search");
    cont_dir_path = widget<xcont>(r, "cont_dir_path");
    for (int l = 0; l < PATTERN_LEVELS; l++) {
        btn_dir_path[l] = widget<qvbtn2>(r, tprintf("btn_dir_path%d", l));
        img_dir_path[l] = widget<ximg_mult>(r, tprintf("img_dir_path%d", l));
    }
    cont_mult_select = widget<xcont>(r, "cont_mult_select");
    switch_multi_select = widget<xswitch>(r, "switch_multi_select");
    cont_dir_edit = widget<xcont>(r, "cont_dir_edit");
    btn_dir_function = widget<qvbtn2>(r, "btn_dir_function");
    cont_dir_function = widget<xcont>(r, "cont_dir_function");
    btn_dir_build = widget<qvbtn2>(r, "btn_dir_build");
    btn_dir_select = widget<qvbtn2>(r, "btn_dir_select");
    btn_back = widget<qvbtn2>(r, "btn_back");
    btn_save = widget<qvbtn2>(r, "btn_save");
    btn_delete = widget<qvbtn2>(r, "btn_delete");
    btn_load = widget<qvbtn2>(r, "btn_load");
    btn_pattern_combine = widget<qvbtn2>(r, "btn_pattern_combine");
    btn_pattern_devide = widget<qvbtn2>(r, "btn_pattern_devide");
    btn_add_floder = widget<qvbtn2>(r, "btn_add_floder");
    btn_png_edit = widget<qvbtn2>(r, "btn_png_edit");
    txt_empty = widget<xtxt>(r, "txt_empty");
    cont_png_view = widget<xcont>(r, "cont_png_view");
    img_zoom_bg = widget<ximg>(r, "img_zoom_bg");
    canvas_zoom = widget<xcanvas>(r, "canvas_zoom");
    cont_png_edit = widget<xcont>(r, "cont_png_edit");
    txt_png_size_title = widget<xtxt>(r, "txt_png_size_title");
    txt_png_step_title = widget<xtxt>(r, "txt_png_step_title");
    btn_png_size = widget<qvbtn2>(r, "btn_png_size");
    btn_png_length_left = widget<qvbtn2>(r, "btn_png_length_left");
    btn_png_length_right = widget<qvbtn2>(r, "btn_png_length_right");
    txt_png_length = widget<xtxt>(r, "txt_png_length");
    btn_png_browse = widget<qvbtn2>(r, "btn_png_browse");
    cont_png_color = widget<xcont>(r, "cont_png_color");
    cont_pattern = widget<xcont>(r, "cont_pattern");
    cont_pattern_page = widget<xcont>(r, "cont_pattern_page");
    btn_pattern_list_pre = widget<qvbtn2>(r, "btn_pattern_list_pre");
    btn_pattern_list_bck = widget<qvbtn2>(r, "btn_pattern_list_bck");
    cont_list_page = widget<xcont>(r, "cont_list_page");
    txt_pattern_list_cur_page = widget<xtxt>(r, "txt_pattern_list_cur_page");
    txt_pattern_list_all_page = widget<xtxt>(r, "txt_pattern_list_all_page");
    for (int i = 0; i < PATTERN_CELLS; i++) {
        // Builds a cell widget's name from its base and the cell number: for i = 2,
        // "btn_pattern_emb" becomes "btn_pattern_emb2". The layout must number its cells from 0 in
        // the same way.
        auto at = [i](const char* base) { return tprintf("%s%d", base, i); };
        cont_pattern_emb[i] = widget<xcont>(r, at("cont_pattern_emb"));
        btn_pattern_emb[i] = widget<qvbtn2>(r, at("btn_pattern_emb"));
        img_pattern_emb[i] = widget<ximg>(r, at("img_pattern_emb"));
        img_pattern_sel[i] = widget<ximg>(r, at("img_pattern_sel"));
        img_pattern_nosel[i] = widget<ximg>(r, at("img_pattern_nosel"));
        img_emb_info[i] = widget<ximg>(r, at("img_emb_info"));
        txt_pattern_right_size[i] = widget<xtxt>(r, at("txt_pattern_right_size"));
        txt_pattern_right_sti[i] = widget<xtxt>(r, at("txt_pattern_right_sti"));
        txt_pattern_right_col[i] = widget<xtxt>(r, at("txt_pattern_right_col"));
        txt_pattern_read[i] = widget<xtxt>(r, at("txt_pattern_read"));
        cont_pattern_dir[i] = widget<xcont>(r, at("cont_pattern_dir"));
        btn_pattern_dir[i] = widget<qvbtn2>(r, at("btn_pattern_dir"));
        img_dir_sel[i] = widget<ximg>(r, at("img_dir_sel"));
        img_dir_nosel[i] = widget<ximg>(r, at("img_dir_nosel"));
        cont_pattern_txt[i] = widget<xcont>(r, at("cont_pattern_txt"));
        btn_pattern_txt[i] = widget<qvbtn2>(r, at("btn_pattern_txt"));
        // the text cell's marks may be missing from a layout
        img_txt_sel[i] = r ? dynamic_cast<ximg*>(r->ByName(at("img_txt_sel"))) : nullptr;
        // Looked up without widget(), which would log a line for every mark a layout leaves out.
        img_txt_nosel[i] = r ? dynamic_cast<ximg*>(r->ByName(at("img_txt_nosel"))) : nullptr;
        // a name too long for its button ends in dots
        for (qvbtn2* b : {btn_pattern_emb[i], btn_pattern_dir[i], btn_pattern_txt[i]})
            if (b && b->get_xlab() && b->get_xlab()->lv_obj())
                lv_label_set_long_mode(b->get_xlab()->lv_obj(), LV_LABEL_LONG_DOT);
    }
}

// The bar is a plain LVGL object made as a child of the window's object, so LVGL deletes it
// together with the window. Without a window object no bar is made.
void win_pattern_udisk::create_page_bar()
{
    if (!p_xwin || !p_xwin->lv_obj())
        return;
    page_bar = lv_bar_create(p_xwin->lv_obj());
    lv_obj_set_size(page_bar, k_bar_w, k_bar_h);
    lv_obj_set_pos(page_bar, k_bar_x, k_bar_y);
    lv_obj_set_style_bg_opa(page_bar, 255, 0);
    lv_obj_set_style_bg_color(page_bar, lv_color_hex(k_bar_indicator), LV_PART_INDICATOR);
    lv_obj_set_style_bg_color(page_bar, lv_color_hex(k_bar_main), LV_PART_MAIN);
    lv_obj_set_style_border_opa(page_bar, 255, 0);
    lv_obj_set_style_border_width(page_bar, 1, 0);
    lv_obj_set_style_border_color(page_bar, lv_color_hex(k_bar_indicator), 0);
    lv_bar_set_range(page_bar, 0, 100);
    // In range mode LVGL fills from a start value to the value set. The start is never moved from
    // 0 here, so the bar grows from the left up to the current page's share.
    lv_bar_set_mode(page_bar, LV_BAR_MODE_RANGE);
    // Used by page_texts, which sets the value with the animation on.
    lv_obj_set_style_anim_time(page_bar, k_bar_anim_ms, 0);
}

// A swipe over the grid or a cell turns the page (a capacitive panel only).
void win_pattern_udisk::bind_swipes()
{
    std::vector<xcont*> conts{cont_pattern};
    for (int i = 0; i < PATTERN_CELLS; i++)
        conts.insert(conts.end(), {cont_pattern_emb[i], cont_pattern_dir[i], cont_pattern_txt[i]});
    for (xcont* c : conts) {
        if (!c || !c->lv_obj())
            continue;
        // turn_page gets no user data and finds the window through pthis, which OnInit sets before
        // it calls this method.
        lv_obj_add_event_cb(c->lv_obj(), turn_page, LV_EVENT_GESTURE, nullptr);
        // LVGL hands a gesture up from object to parent as long as this flag is set. Clearing it
        // ends the climb at the container, so a swipe is handled there and not passed on to the
        // window.
        lv_obj_clear_flag(c->lv_obj(), LV_OBJ_FLAG_GESTURE_BUBBLE);
        // LVGL delivers touches only to clickable objects; without this a swipe over the empty
        // part of a container would go to whatever lies behind it.
        lv_obj_add_flag(c->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
        lv_obj_add_flag(c->lv_obj(), LV_OBJ_FLAG_PRESS_LOCK);
    }
    // a swipe that starts on a cell's key stays with it, so its cell turns the page
    for (int i = 0; i < PATTERN_CELLS; i++)
        for (qvbtn2* k : {btn_pattern_emb[i], btn_pattern_dir[i], btn_pattern_txt[i]})
            if (k && k->lv_obj())
                lv_obj_add_flag(k->lv_obj(), LV_OBJ_FLAG_PRESS_LOCK);
}

// ---- the views ----------------------------------------------------------------------------------

void win_pattern_udisk::OnShow()
{
    // Draws the view held in the static win_pattern_view, so whoever opens the window chooses the
    // view by setting it first. Each showing starts at the root folder with nothing selected.
    show_win_pattern_udisk(win_pattern_view);
}

void win_pattern_udisk::OnMsg(uint32_t param1, uint32_t, void*)
{
    if (param1 != MSG_PATTERN_SHOW_FLASH && param1 != MSG_PATTERN_SHOW_UDISK)
        return;
    // Set before the window is shown, because OnShow reads it. When app is null the choice is
    // still kept for the next showing.
    win_pattern_view = param1 == MSG_PATTERN_SHOW_FLASH ? WIN_PATTERN_FLASH : WIN_PATTERN_USB;
    if (app)
        app->show_win("win_pattern_udisk");
}

// The first test relies on the order of the enum: every view numbered up to
// WIN_PATTERN_USB_XML_EXPORT counts as a USB view. A new view that does not use the stick must be
// numbered after it, and a new USB view after it must be named here.
bool win_pattern_udisk::is_usb_related_view(uint32_t view)
{
    return view <= WIN_PATTERN_USB_XML_EXPORT || view == WIN_PATTERN_KERNEL_LOGO_UPDATE ||
           view == WIN_PATTERN_NOSE_BOARD_UPDATE;
}

bool win_pattern_udisk::is_usb_related_view_exclude_png_mode(uint32_t view)
{
    return is_usb_related_view(view) && view != WIN_PATTERN_USB_PNG;
}

// Opens a view from scratch and returns how many entries its root folder holds. The order matters:
// win_pattern_view is set before get_view_filter_config, which reads it instead of an argument,
// and initfiletire sets the path before usblist reads the folder.
uint32_t win_pattern_udisk::show_win_pattern_udisk(WIN_PATTERN_VIEW view)
{
    // Hides all the upgrade titles; set_view_widgets shows the right one again if the view has
    // one.
    show_upgrade_title_btn("", false);
    m_sel_dir_index = -1;
    b_xml_legal = false;
    if (m_is_search_mode)
        leave_search();
    m_sel_state = false;
    m_mul_num = 0;
    m_load_state = false;
    m_exist_state = false;
    set_widget_state(switch_multi_select, QV_STATE_DEFAULT);
    win_pattern_view = view;
    old_win_pattern_view = view;
    show_widget(cont_png_view, false);
    show_widget(cont_png_edit, false);
    show_widget(cont_png_color, false);
    show_widget(btn_pattern_list_pre, true);
    show_widget(btn_pattern_list_bck, true);
    show_widget(cont_list_page, true);
    show_object(page_bar, true);
    set_view_widgets(view);
    set_save_caption(view);
    const bool common = view == WIN_PATTERN_USB_SINGLE || view == WIN_PATTERN_USB_PNG ||
                        view == WIN_PATTERN_USB_XML_IMPORT || view == WIN_PATTERN_USB_XML_EXPORT ||
                        view == WIN_PATTERN_KERNEL_LOGO_UPDATE || view == WIN_PATTERN_NOSE_BOARD_UPDATE;
    // Runs after set_view_widgets because it overrides part of it: for these views that method
    // leaves the search and path bars alone, and this one shows them.
    if (common)
        setup_usb_common_ui();
    const char* const* types = nullptr;
    uint8_t n = 0;
    const bool own_table = get_view_filter_config(&types, &n);
    if (btn_dir_function)
        btn_dir_function->set_checked(false);
    show_widget(cont_dir_function, false);
    clear_listing();
    initfiletire(view);
    // initfiletire has just set page_first[0] to PATTERN_PAGE_NONE, so usblist copies no entry
    // here and returns only the count.
    if (own_table) {
        // only the count: the first draw fetches the page
        file_totle = usblist(m_fil_tier.path, PATTERN_CELLS, m_fil_tier.page_first[0], n, types);
        check_import_folder();
    } else {
        file_totle = usblist(m_fil_tier.path, PATTERN_CELLS, 0, k_all_types, c_file_type);
        s_total_stitches = calculate_totalStitches(g.dir_dst.c_str());
        set_widget_text(txt_stitches_max_total, tprintf("/ %d", (int)PATTERN_STITCH_BUDGET));
        set_widget_text(txt_stitches_cur_total, tprintf("%d", (int)s_total_stitches));
    }
    show_grid(file_totle);
    return file_totle;
}

// Decides which widgets a view has and puts its keys in their starting state. Some widgets are
// touched only for certain views and keep their state in the others, so a new view has to be
// checked against each condition.
void win_pattern_udisk::set_view_widgets(WIN_PATTERN_VIEW view)
{
    const bool flash = view == WIN_PATTERN_FLASH, usb = view == WIN_PATTERN_USB;
    const bool front = view == WIN_PATTERN_ZMK || view == WIN_PATTERN_PNG_EDIT;
    const bool other = !flash && !usb && !front;  // views 1, 2, 3, 4, 8, 9
    for (xtxt* t : {title_stitches_total, txt_stitches_max_total, txt_stitches_cur_total})
        show_widget(t, flash);
    if (flash || usb)
        show_widget(cont_file_search, true);
    if (flash || usb)
        show_widget(btn_add_floder, usb);
    // a view opens at its root, where a folder can be made
    if (usb)
        set_widget_state(btn_add_floder, QV_STATE_DEFAULT);
    if (flash || front)
        show_widget(cont_dir_path, false);
    if (usb) {
        show_widget(cont_dir_path, true);
        // All the path keys are hidden first, then only the root's one is shown. It is disabled
        // because the operator is already at the root.
        dir_path_hide();
        show_widget(btn_dir_path[0], true);
        set_widget_state(btn_dir_path[0], QV_STATE_DISABLE);
        m_dir_status = 0;
    }
    if (flash || usb)
        show_widget(cont_pattern, true);
    for (qvbtn2* b : {btn_delete, btn_load, btn_pattern_combine, btn_pattern_devide}) {
        show_widget(b, flash);
        // Nothing is selected in a view just opened, so the keys that act on a selection start
        // locked.
        set_widget_state(b, QV_STATE_DISABLE);
    }
    show_widget(cont_mult_select, flash || usb || view == WIN_PATTERN_USB_SINGLE);
    show_widget(btn_png_edit, usb || other);
    set_widget_state(btn_png_edit, QV_STATE_DISABLE);
    show_widget(btn_png, view == WIN_PATTERN_USB_SINGLE || view == WIN_PATTERN_USB_PNG);
    show_widget(btn_param_import, view == WIN_PATTERN_USB_XML_IMPORT);
    show_widget(btn_param_export, view == WIN_PATTERN_USB_XML_EXPORT);
    for (qvbtn2* b : {btn_png, btn_param_import, btn_param_export})
        set_widget_state(b, QV_STATE_DISABLE);
    // Null for the ordinary views, whose upgrade titles then stay hidden.
    if (const UpgradeViewConfig* c = get_upgrade_config(view))
        show_upgrade_title_btn(c->title_btn_name, true);
    // the tabs: the view's own one selected, none outside the four tab views
    show_widget(btn_pattern, !other);
    show_widget(btn_usb, !other);
    show_widget(btn_font, !other);
    show_widget(btn_paintview, !other);
    // A disabled key marks the tab in use. In the flash view btn_pattern is disabled and the other
    // three can be pressed; in the USB view btn_usb is the disabled one. In the two front views
    // all four are disabled.
    set_widget_state(btn_pattern, usb ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    set_widget_state(btn_usb, flash ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    set_widget_state(btn_font, front ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_widget_state(btn_paintview, front ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_widget_state(btn_save, QV_STATE_DISABLE);
}

// What the USB views other than the plain browser share: the search and path bars at the root, the
// new-folder key, and no keys for the work folder. It is called after set_view_widgets and has the
// last word on the widgets both set.
void win_pattern_udisk::setup_usb_common_ui()
{
    show_widget(btn_font, false);
    show_widget(cont_file_search, true);
    show_widget(cont_dir_path, true);
    show_widget(btn_add_floder, true);
    set_widget_state(btn_add_floder, QV_STATE_DEFAULT);
    dir_path_hide();
    show_widget(btn_dir_path[0], true);
    set_widget_state(btn_dir_path[0], QV_STATE_DISABLE);
    for (qvbtn2* b : {btn_delete, btn_load, btn_pattern_combine, btn_pattern_devide})
        show_widget(b, false);
    show_widget(btn_png_edit, true);
    for (qvbtn2* b : {btn_param_import, btn_param_export, btn_kernel_logo_update_title, btn_png, btn_pattern,
                      btn_usb, btn_font, btn_save, btn_png_edit})
        set_widget_state(b, QV_STATE_DISABLE);
}

void win_pattern_udisk::set_save_caption(WIN_PATTERN_VIEW view)
{
    if (!btn_save)
        return;
    if (view == WIN_PATTERN_FLASH)
        btn_save->set_db_id(TEXT_PATTERN_SAVE_WORK);
    else if (view == WIN_PATTERN_USB)
        btn_save->set_db_id(TEXT_PATTERN_SAVE_IMPORT);
    else
        btn_save->set_db_id(TEXT_PATTERN_SAVE_USE);
}

// Goes back to the view's root: the stick for USB views, the machine's store for the rest. Only
// the start entry of level 0 is reset; those of deeper levels keep their old values.
void win_pattern_udisk::initfiletire(WIN_PATTERN_VIEW view)
{
    m_fil_tier.tier = 0;
    m_fil_tier.page_first[0] = PATTERN_PAGE_NONE;
    const bool usb = is_usb_related_view(view);
    show_widget(txt_udisk_title, usb);
    show_widget(txt_pattern_title, !usb && view != WIN_PATTERN_ZMK);
    memset(m_fil_tier.path, 0, sizeof(m_fil_tier.path));
    strcpy(reinterpret_cast<char*>(m_fil_tier.path), usb ? k_udisk_root : k_emb_root);
    log::d("1%s", k_udisk_root);
    log::d("2 %s", k_emb_root);
    log::d("3 %s", m_fil_tier.path);
}

// Gives the suffixes of the current view, taken from win_pattern_view. The result tells whether
// the view has a table of its own; both outputs are set either way, so list_current can ignore it.
// For an upgrade view the pointers lead into a shared buffer that the next such call refills.
bool win_pattern_udisk::get_view_filter_config(const char* const** out_types, uint8_t* out_num)
{
    if (const UpgradeViewConfig* c = get_upgrade_config(win_pattern_view)) {
        int n = 0;
        for (const std::string& ext : c->file_extensions) {
            // Suffixes beyond the table's 32 places are left out.
            if (n == k_upgrade_types_max)
                break;
            snprintf(s_upgrade_types[n], k_upgrade_type_len, "%s", ext.c_str());
            s_upgrade_type_ptrs[n] = s_upgrade_types[n];
            n++;
        }
        *out_types = s_upgrade_type_ptrs;
        *out_num = (uint8_t)n;
        return true;
    }
    if (win_pattern_view == WIN_PATTERN_USB_XML_IMPORT || win_pattern_view == WIN_PATTERN_USB_XML_EXPORT) {
        *out_types = k_xml_types;
        *out_num = 1;
        return true;
    }
    *out_types = c_file_type;
    *out_num = k_all_types;
    return false;
}

// ---- listing ------------------------------------------------------------------------------------

uint32_t win_pattern_udisk::usblist(const uint8_t* path, uint8_t page_num, uint32_t start_line,
                                    uint8_t type_num, const char* const* file_type)
{
    // Each call reads the whole folder, filters and sorts it, and only then cuts out one page; the
    // return value is the number of entries kept, not the number copied. With 20 kept and
    // start_line 18, entries 18 and 19 go to slots 0 and 1 and the other slots stay zeroed.
    memset(m_fil_info, 0, sizeof(m_fil_info));
    const int n = dir_open(path);
    std::vector<FILINFO> kept;
    kept.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        FILINFO f;
        // An entry that cannot be read is skipped, so the count returned can be smaller than the
        // one dir_open gave.
        if (dir_inf(i, &f) && keep_entry(f, type_num, file_type))
            kept.push_back(f);
    }
    // The sort covers every kept entry before the page is cut, so the pages follow one order
    // through the whole folder. The flash view has an order of its own.
    std::sort(kept.begin(), kept.end(),
              win_pattern_view == WIN_PATTERN_FLASH ? compare_filinfo_mtime_desc : compare_filinfo_cpp);
    if (start_line != PATTERN_PAGE_NONE)
        for (uint32_t k = 0; k < page_num && k < PATTERN_CELLS && start_line + k < kept.size(); k++)
            m_fil_info[k] = kept[start_line + k];
    return (uint32_t)kept.size();
}

// Reads the current folder again with the current view's filter and puts the page that begins at
// entry start into m_fil_info.
uint32_t win_pattern_udisk::list_current(uint32_t start)
{
    const char* const* types = nullptr;
    uint8_t n = 0;
    get_view_filter_config(&types, &n);
    file_totle = usblist(m_fil_tier.path, PATTERN_CELLS, start, n, types);
    return file_totle;
}

void win_pattern_udisk::update_list_from_search(uint32_t start)
{
    memset(m_fil_info, 0, sizeof(m_fil_info));
    // Fills the same slots as usblist does, so a page of results is held just like a page of a
    // folder. It stops at the first result that does not exist; the slots after it stay zeroed.
    for (uint32_t k = 0; k < PATTERN_CELLS; k++)
        if (!m_searcher.get_result_at(start + k, &m_fil_info[k]))
            break;
    m_xlist.total_data = (uint16_t)m_searcher.get_total_count();
}

void win_pattern_udisk::clear_listing()
{
    memset(m_fil_info, 0, sizeof(m_fil_info));
    memset(m_file_state, 0, sizeof(m_file_state));
}

void win_pattern_udisk::show_grid(uint32_t count)
{
    RECT rc;
    // The corners are inclusive: 20 to 779 and 330 to 1089 are both 760 pixels, as wide as the
    // page bar, which lies just below at 1100.
    SetRect(&rc, 20, 330, 779, 1089);
    // The list counts in 16 bits. Without the limit a count of 70000 would wrap to 4464; with it
    // the list ends at 65534 entries.
    InitList(&m_xlist, rc, 3, 3, (uint16_t)std::min<uint32_t>(count, 0xFFFE), usb_file_draw_template);
    List_Draw(&m_xlist);
    show_empty_note();
}

void win_pattern_udisk::show_empty_note()
{
    show_widget(txt_empty, m_xlist.total_data == 0);
}

void win_pattern_udisk::hide_cells()
{
    for (int i = 0; i < PATTERN_CELLS; i++)
        for (xcont* c : {cont_pattern_emb[i], cont_pattern_dir[i], cont_pattern_txt[i]})
            show_widget(c, false);
}

std::string win_pattern_udisk::current_folder() const
{
    return reinterpret_cast<const char*>(m_fil_tier.path);
}

// ---- paging -------------------------------------------------------------------------------------

void win_pattern_udisk::page_texts()
{
    // Pages are counted from 1 and the total is rounded up. With nine cells a page, first = 9 and
    // cap = 20 give page 9 / 9 + 1 = 2 of (20 - 1) / 9 + 1 = 3, and the bar goes to 2 * 100 / 3 =
    // 66. An empty list counts as one page, which also keeps the bar's division away from zero.
    const uint16_t first = m_xlist.cur_first_data_id, cap = m_xlist.total_over;
    m_page_cur = (uint8_t)(first / PATTERN_CELLS + 1);
    m_page_tol = (uint8_t)(cap ? (cap - 1) / PATTERN_CELLS + 1 : 1);
    set_widget_text(txt_pattern_list_cur_page, tprintf("%d", first / PATTERN_CELLS + 1));
    set_widget_text(txt_pattern_list_all_page, tprintf("%d", cap ? (cap - 1) / PATTERN_CELLS + 1 : 1));
    if (page_bar) {
        const int tol = cap ? (cap - 1) / PATTERN_CELLS + 1 : 1;
        lv_bar_set_value(page_bar, (first / PATTERN_CELLS + 1) * 100 / tol, LV_ANIM_ON);
    }
}

bool win_pattern_udisk::turn_to(bool next)
{
    // With more than one page the old cells are hidden before the list draws the new ones, so a
    // shorter last page does not keep cells of the page before it.
    if (is_usb_related_view(win_pattern_view) && m_xlist.total_data > PATTERN_CELLS)
        hide_cells();
    // a folder picked is a cell of the page: the pick does not follow to another page
    if (m_sel_dir_index >= 0 && m_xlist.total_over > PATTERN_CELLS) {
        m_sel_dir_index = -1;
        // Called after the pick is dropped, so that it works with no folder picked.
        check_import_folder();
    }
    return next ? List_DownPage(&m_xlist) : List_UpPage(&m_xlist);
}

void win_pattern_udisk::turn_page(lv_event_t*)
{
    lv_indev_t* indev = lv_indev_get_act();
    if (!pthis || !indev)
        return;
    // Makes LVGL ignore this touch until the finger is lifted, so one swipe turns one page and
    // does not also press the cell under it.
    lv_indev_wait_release(indev);
    // A swipe to the left goes forward and one to the right goes back; up and down do nothing.
    const lv_dir_t dir = lv_indev_get_gesture_dir(indev);
    if (dir == LV_DIR_LEFT)
        pthis->turn_to(true);
    else if (dir == LV_DIR_RIGHT)
        pthis->turn_to(false);
}

// ---- painting -----------------------------------------------------------------------------------

void win_pattern_udisk::OnPaint()
{
    // With no stick left, a USB view sends a message to the main window and stops here, before the
    // pass tries to read thumbnails from it.
    if (is_usb_related_view(win_pattern_view) && qv_udisk_tol() == 0) {
        PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_main_, 0, nullptr);
        return;
    }
    if (win_pattern_view == WIN_PATTERN_ZMK)
        return;
    paint_win_pattern_udisk();
}

// One pass of background work: it takes the thumbnails of the visible page forward cell by cell,
// in steps, until the time budget is used up. Progress is kept in m_usb_load, so the next pass
// continues where this one stopped.
void win_pattern_udisk::paint_win_pattern_udisk()
{
    static bool last_search_state = false;
    const unsigned t0 = ui_ms();
    const uint16_t first = m_xlist.cur_first_data_id;
    // The last page can be short: with 20 entries and first = 18 only two cells are worked on. The
    // comparison before the subtraction keeps an emptied list from giving a negative count.
    const int on_page =
        m_xlist.total_data > first ? std::min<int>(PATTERN_CELLS, m_xlist.total_data - first) : 0;
    // a chunk is not begun when the longest one of this pass would no longer fit
    unsigned longest_step = 0;
    bool over = false;
    for (int i = 0; i < on_page && !over; i++) {
        Usb_Load* p = &m_usb_load[i];
        bool drawn = false;
        while (!usb_load_finished(p)) {
            const unsigned before = ui_elapsed(t0);
            // The longest step so far stands for the next one. With a budget of 40 ms and a
            // longest step of 12 ms, none is begun from 28 ms on. The first step of a pass has no
            // such estimate and needs only some time left.
            if (before + longest_step >= PATTERN_PASS_BUDGET_MS) {
                over = true;
                break;
            }
            drawusbbreviary(&m_thumb_file, p);
            drawn = true;
            const unsigned spent = ui_elapsed(t0);
            longest_step = std::max(longest_step, spent - before);
            // The cell is redrawn when its picture is complete or the time is up, not after every
            // step; drawn is then cleared so that the check after the loop does not draw it a
            // second time.
            if (usb_load_finished(p) || spent >= PATTERN_PASS_BUDGET_MS) {
                List_ApptItem(&m_xlist, first + i);
                drawn = false;
            }
            if (spent > PATTERN_PASS_BUDGET_MS - 1) {
                over = true;
                break;
            }
        }
        // Reached with drawn still set when the loop stopped before beginning another step.
        if (drawn)
            List_ApptItem(&m_xlist, first + i);  // the share read so far
    }
    note_page();
    const bool running = m_searcher.is_running();
    // The end of a search is seen as running in the last pass and not in this one.
    // m_search_waiting covers a search that started and ended between two passes and was never
    // seen running.
    if ((last_search_state || m_search_waiting) && !running) {
        m_search_waiting = false;
        log::d("Search Finished!");
        m_is_search_mode = true;
        file_totle = m_searcher.get_total_count();
        // The results replace the folder's page, so this level's start entry is reset before the
        // grid is set up with the number of results.
        m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
        show_grid(file_totle);
    }
    last_search_state = running;
}

// One engineer's line each time the page shown or the selection changes,
// once the pass that follows the change has come.
void win_pattern_udisk::note_page()
{
    const std::string note = tprintf("[WIN] design browser %s: page %u of %u, %u selected%s", m_fil_tier.path,
                                     (unsigned)m_page_cur, (unsigned)m_page_tol, (unsigned)m_mul_num,
                                     m_is_search_mode ? ", search results" : "");
    // The text itself is compared, so a change in any of its parts gives a line and an idle window
    // gives none.
    if (note == m_page_note)
        return;
    m_page_note = note;
    log::d("%s", note.c_str());
}

// Drops the search and its results but redraws nothing; the caller has to list the folder again,
// as show_win_pattern_udisk does.
void win_pattern_udisk::leave_search()
{
    m_is_search_mode = false;
    m_search_waiting = false;
    m_searcher.cancel();
    m_searcher.clear();
}

void win_pattern_udisk::OnHide()
{
    // No thumbnail file stays open while the window is hidden.
    usb_thumb_close(&m_thumb_file);
    memset(m_fil_info, 0, sizeof(m_fil_info));
    memset(m_file_state, 0, sizeof(m_file_state));
    file_totle = 0;
    show_grid(0);
    m_is_search_mode = false;
    m_search_waiting = false;
    // Forgetting the last note makes the next showing log its page even if it is the same one.
    m_page_note.clear();
}

// ---- upgrade views ------------------------------------------------------------------------------

void win_pattern_udisk::init_upgrade_configs()
{
    UpgradeViewConfig logo;
    logo.view_id = WIN_PATTERN_KERNEL_LOGO_UPDATE;
    // Both spellings are given because suffixes are compared exactly.
    logo.file_extensions = {".z", ".Z"};
    logo.title_btn_name = "btn_kernel_logo_update_title";
    logo.title_text = "Kernel logo";
    logo.title_db_id = 4520;
    logo.back_target_win = "win_set_user_system";
    logo.search_include_folders = true;
    logo.draw_mode = DRAW_MODE_IMAGE;
    // Must be the same text as the key used for s_upgrade_strategies below; otherwise
    // get_upgrade_strategy finds nothing and returns null.
    logo.strategy_name = "kernel_logo";
    UpgradeViewConfig nose;
    nose.view_id = WIN_PATTERN_NOSE_BOARD_UPDATE;
    nose.file_extensions = {".bin", ".BIN"};
    nose.title_btn_name = "btn_nose_board_update_title";
    nose.title_text = "Nose board";
    nose.title_db_id = 4521;
    nose.back_target_win = "win_set_user_system";
    nose.search_include_folders = true;
    nose.draw_mode = DRAW_MODE_TEXT;
    nose.strategy_name = "nose_board";
    s_upgrade_configs[logo.view_id] = logo;
    s_upgrade_configs[nose.view_id] = nose;
    s_upgrade_strategies["kernel_logo"] = &s_kernel_logo;
    s_upgrade_strategies["nose_board"] = &s_nose_board;
}

const UpgradeViewConfig* win_pattern_udisk::get_upgrade_config(uint32_t view)
{
    // Uses find, because the index operator would add an empty configuration for every ordinary
    // view asked about, and that view would from then on be taken for an upgrade view.
    auto it = s_upgrade_configs.find(view);
    return it == s_upgrade_configs.end() ? nullptr : &it->second;
}

IUpgradeStrategy* win_pattern_udisk::get_upgrade_strategy(const std::string& name)
{
    auto it = s_upgrade_strategies.find(name);
    return it == s_upgrade_strategies.end() ? nullptr : it->second;
}

void win_pattern_udisk::show_upgrade_title_btn(const std::string& btn_name, bool show)
{
    // Goes through all the titles, so showing one hides the others, and a call with show false
    // hides every one whatever the name.
    for (qvbtn2* b : m_upgrade_title_btns)
        show_widget(b, show && b->name() == btn_name);
}
