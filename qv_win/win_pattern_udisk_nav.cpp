// The design browser's clicks: walking into and out of folders along the
// breadcrumb, the back key and where it returns to, the tabs, the cells,
// the folder tools, multi-select and the rules that enable the actions.
//
// Threads: main-loop thread only.
#include <cstring>

#include "drivers/qv_usb.h"
#include "lv_ctl/txt_style.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "lvgl/lvgl.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"
#include "uilt/text_encoding.h"

namespace
{

// the breadcrumb row
const int k_row_x = 70, k_row_right = 600, k_row_y = 257, k_row_h = 55;
// The label sits 15 px below the top of its button, 257 + 15 = 272, which puts it level with the
// arrows at k_arrow_y.
const int k_label_dy = 15, k_label_h = 20;
const int k_arrow_w = 20, k_arrow_y = 272, k_gap = 5, k_min_button = 40, k_text_pad = 10;
const int k_min_width = 20;
// Counted per byte, so a three-byte UTF-8 character is taken as 33 px wide.
const int k_px_per_byte = 11;  // the width of a text without a font
const int k_cut_size = 128;

// Characters a breadcrumb button shows at a depth.
int crumb_chars(int tier)
{
    // The row stays 530 px wide at every depth, so deeper paths get shorter names to leave room
    // for more buttons.
    return tier < 4 ? 10 : tier == 4 ? 6 : 4;
}

// Measures with the label's own font when it has one; otherwise it estimates from the byte count,
// so a missing label or style still gives a usable width.
int text_width(xlab* lab, const char* text)
{
    const lv_font_t* font = lab && lab->style_inf() ? lab->style_inf()->lv_font() : nullptr;
    if (font)
        return lv_txt_get_width(text, (uint32_t)strlen(text), font, 0, LV_TEXT_FLAG_NONE);
    return (int)strlen(text) * k_px_per_byte;
}

const char* name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

}  // namespace

// ---- clicks -------------------------------------------------------------------------------------

void win_pattern_udisk::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_pattern_udisk::OnClicked() name=%s", btn->name().c_str());
    // A click that on_png_click reports as handled stops here and reaches none of the branches
    // below.
    if (on_png_click(btn))
        return;
    if (btn == btn_back) {
        on_back();
    } else if (btn == btn_pattern) {
        show_win_pattern_udisk(WIN_PATTERN_FLASH);
    } else if (btn == btn_usb) {
        on_tab_usb();
    } else if (btn == btn_font) {
        if (app)
            app->show_win("win_pattern_zmk");
    } else if (btn == btn_paintview) {
        if (app)
            app->show_win("win_draw_test");
    } else if (btn == btn_pattern_list_pre) {
        turn_to(false);
    } else if (btn == btn_pattern_list_bck) {
        turn_to(true);
    } else if (btn == btn_dir_function) {
        // The panel's present visibility decides the new state, and the key's checked look is set
        // from the same value so the two stay in step.
        const bool open = !(cont_dir_function && cont_dir_function->is_show());
        show_widget(cont_dir_function, open);
        btn_dir_function->set_checked(open);
    } else if (btn == switch_multi_select) {
        on_multi_select(switch_multi_select->get_state() != QV_STATE_DEFAULT);
    } else if (btn == btn_save && win_pattern_view == WIN_PATTERN_FLASH) {
        select_for_work();
    } else if (btn == btn_save &&
               (win_pattern_view == WIN_PATTERN_USB || win_pattern_view == WIN_PATTERN_USB_SINGLE)) {
        import_selection();
    } else if (btn == btn_save && win_pattern_view == WIN_PATTERN_USB_XML_IMPORT) {
        win_set_user_system::param_import(picked_folder());
    } else if (btn == btn_save && win_pattern_view == WIN_PATTERN_USB_XML_EXPORT) {
        export_param_set();
    } else if (btn == btn_save && is_upgrade_view(win_pattern_view)) {
        run_upgrade();
    } else if (btn == btn_load && win_pattern_view == WIN_PATTERN_FLASH) {
        export_selection();
    } else if (btn == btn_delete && win_pattern_view == WIN_PATTERN_FLASH) {
        delete_selection();
    } else if (btn == btn_add_floder) {
        new_folder();
    } else if (btn == btn_pattern_devide) {
        on_split();
    } else if (btn == btn_pattern_combine) {
        on_combine();
    } else if (btn == btn_file_search) {
        start_search();
    } else {
        // Save, load and delete also land here in a view that no branch above names; they match no
        // cell, so the click does nothing.
        on_cell_click(btn);
    }
}

// A cell's button: a file or a text entry selects, a folder opens.
bool win_pattern_udisk::on_cell_click(xobj* btn)
{
    for (int i = 0; i < PATTERN_CELLS; i++) {
        if (btn == btn_pattern_emb[i] || btn == btn_pattern_txt[i]) {
            handle_file_select((uint16_t)i);
            return true;
        }
        if (btn == btn_pattern_dir[i]) {
            on_folder_cell(i);
            return true;
        }
    }
    return false;
}

// In the two parameter views the first click on a folder only picks it, which lets Save act on it
// without opening it. Clicking the picked folder again enters it. In other views one click enters.
void win_pattern_udisk::on_folder_cell(int i)
{
    const bool xml_view =
        win_pattern_view == WIN_PATTERN_USB_XML_IMPORT || win_pattern_view == WIN_PATTERN_USB_XML_EXPORT;
    if (!xml_view || m_sel_dir_index == i) {
        enter_directory_logic(i);
        return;
    }
    // the parameter views pick a folder first; a second click opens it
    pick_folder(i);
}

void win_pattern_udisk::on_tab_usb()
{
    if (qv_udisk_tol() > 0) {
        show_win_pattern_udisk(WIN_PATTERN_USB);
        return;
    }
    // Without a disk the view does not change, so the tab is put back to its normal state.
    set_widget_state(btn_usb, QV_STATE_DEFAULT);
    if (app)
        app->show_pop(e_auto_hide, TEXT_PATTERN_NO_UDISK);
}

// Undoes one step at a time: search first, then one folder level, and only at the top folder does
// it leave the view.
void win_pattern_udisk::on_back()
{
    if (m_is_search_mode) {
        log::d("Exit Search Mode");
        leave_search();
        m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
        // The slots hold positions in the search results, which would point at different entries
        // once the folder is listed again.
        memset(m_file_state, 0, sizeof(m_file_state));
        list_current(0);
        // The listing has changed back to the folder, so in the import view Save has to be judged
        // again.
        check_import_folder();
        show_grid(file_totle);
        return;
    }
    if (m_fil_tier.tier > 0) {
        leave_folder();
        return;
    }
    on_back_at_root();
}

void win_pattern_udisk::on_back_at_root()
{
    // The verdict on a parameter folder belongs to the view being left.
    b_xml_legal = false;
    set_widget_state(btn_save, QV_STATE_DEFAULT);
    switch (win_pattern_view) {
    case WIN_PATTERN_PNG_EDIT:
        if (qv_udisk_tol() > 0) {
            show_win_pattern_udisk(WIN_PATTERN_USB);
        } else {
            set_widget_state(btn_usb, QV_STATE_DEFAULT);
            if (app)
                app->show_pop(e_auto_hide, TEXT_PATTERN_NO_UDISK);
        }
        return;
    case WIN_PATTERN_USB_PNG:
        PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_frame_, 0, nullptr);
        return;
    case WIN_PATTERN_USB_SINGLE:
    case WIN_PATTERN_USB_XML_IMPORT:
    case WIN_PATTERN_USB_XML_EXPORT:
    case WIN_PATTERN_KERNEL_LOGO_UPDATE:
    case WIN_PATTERN_NOSE_BOARD_UPDATE:
        if (app)
            app->show_win("win_set_user_system");
        return;
    default: break;
    }
    // Views not handled above return to the window the browser was opened from: the settings
    // window when g_set_udisk is set, the main page otherwise.
    if (win_set::g_set_udisk) {
        if (app)
            app->show_win("win_set");
        return;
    }
    PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_main_, 0, nullptr);
}

// ---- folders ------------------------------------------------------------------------------------

void win_pattern_udisk::dir_path_hide()
{
    for (int l = 0; l < PATTERN_LEVELS; l++) {
        show_widget(btn_dir_path[l], false);
        if (l >= 1)
            show_widget(img_dir_path[l], false);
    }
}

// Goes one level down: remembers the page of the folder being left, extends the path, rebuilds the
// breadcrumb and then lists the new folder. The listing reads the path, so the path must be
// complete before list_current. leave_folder is the reverse.
void win_pattern_udisk::enter_directory_logic(int index)
{
    if (m_fil_tier.tier >= PATTERN_MAX_DEPTH || index < 0 || index >= PATTERN_CELLS)
        return;
    const char* name = name_of(m_fil_info[index]);
    const size_t have = strlen(reinterpret_cast<const char*>(m_fil_tier.path));
    // The 1 is for the added slash. The longest path let through is one byte shorter than the
    // buffer, which leaves room for the terminator in the strcat below.
    if (have + strlen(name) + 1 >= sizeof(m_fil_tier.path)) {
        log::d("design browser: %s%s/ is too long a path, not entered", m_fil_tier.path, name);
        if (app)
            app->show_pop(e_auto_hide, TEXT_PATTERN_PATH_LONG);
        return;
    }
    const std::string folder = name;  // m_fil_info is listed anew below
    if (m_is_search_mode)
        leave_search();
    hide_cells();
    // Stored under the parent's tier before the tier is raised; leave_folder reads it to reopen
    // the parent on the same page.
    m_fil_tier.page_first[m_fil_tier.tier] = m_xlist.cur_first_data_id;
    m_fil_tier.tier++;
    m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
    strcat(reinterpret_cast<char*>(m_fil_tier.path), (folder + "/").c_str());
    // Resets the buttons of every level, so it comes before the name is set and before
    // ReflowPathButtons, which hides levels that do not fit.
    show_breadcrumb();
    // The full name is kept here because the button shows a shortened one; each reflow cuts it
    // afresh for the depth then in force.
    m_crumb_names[m_fil_tier.tier] = folder;
    if (btn_dir_path[m_fil_tier.tier])
        btn_dir_path[m_fil_tier.tier]->set_txt(folder);
    ReflowPathButtons();
    // Only the first level below the top sets this; entering deeper folders leaves it unchanged.
    if (m_fil_tier.tier == 1)
        g_import_file = folder;
    // Folders can be added only at the top level; leave_folder enables the key again when tier 0
    // is reached.
    set_widget_state(btn_add_floder, QV_STATE_DISABLE);
    set_widget_state(btn_dir_path[m_fil_tier.tier], QV_STATE_DISABLE);
    clear_listing();
    list_current(0);
    // The picked index refers to a cell of the old listing. If kept, picked_folder could append a
    // subfolder nobody picked.
    m_sel_dir_index = -1;
    check_import_folder();
    // Any folder entered can receive an export, so Save needs no check of its contents, unlike in
    // the import view.
    if (win_pattern_view == WIN_PATTERN_USB_XML_EXPORT)
        set_widget_state(btn_save, QV_STATE_DEFAULT);
    show_grid(file_totle);
}

void win_pattern_udisk::show_breadcrumb()
{
    dir_path_hide();
    const int tier = m_fil_tier.tier;
    for (int l = 0; l <= tier; l++) {
        if (btn_dir_path[l]) {
            show_widget(btn_dir_path[l], true);
            btn_dir_path[l]->set_state(QV_STATE_DEFAULT);
            // The breadcrumb buttons only show the path; the way up is the back key.
            if (btn_dir_path[l]->lv_obj())
                lv_obj_clear_flag(btn_dir_path[l]->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
        }
        if (l >= 1 && img_dir_path[l]) {
            show_widget(img_dir_path[l], true);
            // The last arrow on the path takes picture 0 and the ones before it picture 1.
            img_dir_path[l]->set_img_id(l == tier ? 0 : 1);
        }
    }
    m_dir_status = (uint8_t)tier;
}

// Goes one level up. It expects a tier above 0, which on_back checks: the tier is lowered without
// a test here and then used as an index.
void win_pattern_udisk::leave_folder()
{
    b_xml_legal = false;
    hide_cells();
    char* path = reinterpret_cast<char*>(m_fil_tier.path);
    const size_t n = strlen(path);
    if (n >= 2) {
        // the last "/" before the final one ends the parent
        char* cut = nullptr;
        // The search starts before the final slash. For "x/a/b/" the length is 6, it starts at
        // index 4, finds the slash at 3 and ends the string at 4, leaving "x/a/". With no earlier
        // slash the path stays as it is.
        for (char* p = path + n - 2; p >= path; p--)
            if (*p == '/') {
                cut = p;
                break;
            }
        if (cut)
            cut[1] = 0;
    }
    // The level being left is needed to hide its arrow and button, so it is saved before the tier
    // drops.
    const int tier = m_fil_tier.tier;
    show_widget(img_dir_path[tier], false);
    m_crumb_names[tier] = " ";
    if (btn_dir_path[tier]) {
        btn_dir_path[tier]->set_txt(" ");
        show_widget(btn_dir_path[tier], false);
    }
    m_fil_tier.tier--;
    m_dir_status = m_fil_tier.tier;
    ReflowPathButtons();
    // The parent is now the end of the path, so its arrow gets the picture of the last level.
    if (m_fil_tier.tier >= 1 && img_dir_path[m_fil_tier.tier])
        img_dir_path[m_fil_tier.tier]->set_img_id(0);
    set_widget_state(btn_dir_path[m_fil_tier.tier], QV_STATE_DISABLE);
    clear_listing();
    m_sel_dir_index = -1;
    // The page saved by enter_directory_logic, or PATTERN_PAGE_NONE when there is none to restore.
    const uint16_t back_to = m_fil_tier.page_first[m_fil_tier.tier];
    list_current(back_to);
    RECT rc;
    SetRect(&rc, 20, 330, 779, 1089);
    // The list takes a 16-bit count, so a larger total is capped rather than wrapped to a small
    // number.
    InitList(&m_xlist, rc, 3, 3, (uint16_t)std::min<uint32_t>(file_totle, 0xFFFE), usb_file_draw_template);
    // The saved page is used only if it still lies within the list, since the folder may hold
    // fewer entries than before. It is set after InitList and before List_Draw, so the first
    // drawing already shows it.
    if (back_to != PATTERN_PAGE_NONE && back_to < m_xlist.total_over)
        m_xlist.cur_first_data_id = back_to;
    m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
    List_Draw(&m_xlist);
    show_empty_note();
    set_widget_state(btn_add_floder, m_fil_tier.tier == 0 ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    check_import_folder();
}

// Lays out levels 1 up to the current one from left to right, each as an arrow followed by a
// button. Everything is hidden first, so a level that finds no room simply stays hidden. It relies
// on m_crumb_names and the tier being up to date.
void win_pattern_udisk::ReflowPathButtons()
{
    for (int l = 1; l < PATTERN_LEVELS; l++) {
        show_widget(btn_dir_path[l], false);
        show_widget(img_dir_path[l], false);
    }
    const int tier = m_fil_tier.tier;
    const int max_chars = crumb_chars(tier);
    int x = k_row_x;
    for (int l = 1; l <= tier && l < PATTERN_LEVELS; l++) {
        qvbtn2* b = btn_dir_path[l];
        // An arrow, a gap and the smallest button need 65 px, so a level starting beyond x = 535
        // is left out together with all deeper ones.
        if (!b || x + k_arrow_w + k_gap + k_min_button > k_row_right)
            break;
        const std::string& full = m_crumb_names[l];
        char cut[k_cut_size];
        truncate_utf8_string(full.c_str(), cut, max_chars, sizeof(cut));
        if (img_dir_path[l]) {
            img_dir_path[l]->set_xy(x, k_arrow_y);
            show_widget(img_dir_path[l], true);
        }
        x += k_arrow_w + k_gap;
        xlab* lab = b->get_xlab();
        if (lab)
            lab->set_txt(cut);
        // For example, ten bytes without a font give 110 + 10 = 120 px. The first button then runs
        // from 95 to 215 and the next arrow starts at 220.
        int w = text_width(lab, cut) + k_text_pad;
        if (w > k_row_right - x)
            w = k_row_right - x;
        // At least 40 px remain at this point, so only a very short text gets here: an empty name
        // gives just the 10 px of padding. Its arrow is hidden again and the row ends.
        if (w < k_min_width) {
            show_widget(img_dir_path[l], false);
            break;
        }
        b->set_xywh(x, k_row_y, w, k_row_h);
        // The label is placed in the row's own coordinates and does not follow the button, so both
        // must be moved together.
        if (lab)
            lab->set_xywh(x, k_row_y + k_label_dy, w, k_label_h);
        show_widget(b, true);
        x += w + k_gap;
    }
}

// ---- selection ----------------------------------------------------------------------------------

// btn_save follows a selection only in the internal memory opened from the
// work page; elsewhere its state is left alone.
void win_pattern_udisk::set_save_rule(bool enable)
{
    if (!win_set::g_set_udisk && win_pattern_view == WIN_PATTERN_FLASH)
        set_widget_state(btn_save, enable ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
}

// Switching on keeps the present selection, so an entry already chosen becomes the first of
// several. Switching off drops the whole selection and disables the keys that act on it.
void win_pattern_udisk::on_multi_select(bool on)
{
    if (on) {
        m_sel_state = true;
        m_mul_state = false;
        return;
    }
    for (qvbtn2* b : {btn_load, btn_pattern_combine, btn_pattern_devide, btn_delete, btn_save})
        set_widget_state(b, QV_STATE_DISABLE);
    m_mul_num = 0;
    memset(m_file_state, 0, sizeof(m_file_state));
    m_sel_state = false;
    m_xlist.selitem = k_list_no_item;
    m_fil_tier.page_first[m_fil_tier.tier] = PATTERN_PAGE_NONE;
    List_Draw(&m_xlist);
}

// The keys for count selected entries; picture_slot the one slot whose
// picture enables picture editing (-1: none).
void win_pattern_udisk::set_select_keys(uint16_t count, int picture_slot)
{
    // A count of 0 changes nothing here; handle_file_select disables the keys itself in that case.
    if (count == 1) {
        const bool picture = picture_slot >= 0 && is_picture_name(name_of(m_sel_fil_name[picture_slot]));
        set_widget_state(btn_png_edit, picture ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
        set_save_rule(true);
        set_widget_state(btn_pattern_combine, QV_STATE_DISABLE);
    } else if (count >= 2 && count <= 4) {
        // Combining takes two to four designs; with more, the key is disabled until some are
        // released.
        set_save_rule(false);
        set_widget_state(btn_pattern_combine, QV_STATE_DEFAULT);
    } else if (count > 4) {
        set_save_rule(false);
        set_widget_state(btn_pattern_combine, QV_STATE_DISABLE);
    }
}

// In single mode each click replaces the selection in slot 0. In multi mode a click adds the entry
// to a free slot, or releases it if it is already held. Slots store positions in the whole
// listing, so a selection survives turning the page.
void win_pattern_udisk::handle_file_select(uint16_t index)
{
    if (index >= PATTERN_CELLS)
        return;
    // The position in the whole listing: with the page starting at entry 9, cell 2 is entry 11.
    const uint16_t p = (uint16_t)(m_xlist.cur_first_data_id + index);
    // Opened from the settings window, the internal memory has no work to load a design into, so
    // Save stays disabled there.
    const bool hub = win_set::g_set_udisk && win_pattern_view == WIN_PATTERN_FLASH;
    if (!m_sel_state) {
        m_mul_num = 1;
        for (qvbtn2* b : {btn_delete, btn_load, btn_pattern_devide})
            set_widget_state(b, QV_STATE_DEFAULT);
        set_widget_state(btn_pattern_combine, QV_STATE_DISABLE);
        set_widget_state(btn_save, hub ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        memset(m_file_state, 0, sizeof(m_file_state));
        // Stored one higher so that 0 can mean a free slot: entry 11 is kept as 12, and entry 0 as
        // 1.
        m_file_state[0] = (uint16_t)(p + 1);
        // A copy of the record, because the cell's own record is replaced when another page or
        // folder is listed.
        m_sel_fil_name[0] = m_fil_info[index];
        set_widget_state(btn_png_edit,
                         is_picture_name(name_of(m_fil_info[index])) ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
        List_SelectCurItem(&m_xlist, p);
        return;
    }
    int held = -1;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++)
        if (m_file_state[s] == p + 1) {
            held = s;
            break;
        }
    if (held >= 0) {
        m_mul_num--;
        if (m_mul_num == 0) {
            for (qvbtn2* b :
                 {btn_png_edit, btn_load, btn_delete, btn_save, btn_pattern_devide, btn_pattern_combine})
                set_widget_state(b, QV_STATE_DISABLE);
        } else {
            int remaining = -1;
            // Only a single remaining entry is looked up, since picture editing depends on its
            // name alone. The slot being released is still filled here and has to be skipped.
            for (int s = 0; s < PATTERN_SEL_SLOTS && m_mul_num == 1; s++)
                if (m_file_state[s] && s != held) {
                    remaining = s;
                    break;
                }
            if (remaining >= 0)
                log::d("tmp_fname = %s", name_of(m_sel_fil_name[remaining]));
            // Going from two entries to one disables combining and applies the Save rule again;
            // going from five to four allows combining again.
            set_select_keys(m_mul_num, remaining);
        }
        // Slots are not moved up, so slot 0 can be empty while later ones are in use. The next
        // entry added takes the lowest gap.
        m_file_state[held] = 0;
    } else {
        int free_slot = -1;
        for (int s = 0; s < PATTERN_SEL_SLOTS; s++)
            if (m_file_state[s] == 0) {
                free_slot = s;
                break;
            }
        // Leaves before the count, the keys or the list mark change, so the click has no effect.
        if (free_slot < 0)
            return;  // every slot in use
        m_mul_num++;
        m_file_state[free_slot] = (uint16_t)(p + 1);
        m_sel_fil_name[free_slot] = m_fil_info[index];
        set_widget_state(btn_png_edit, QV_STATE_DISABLE);
        for (qvbtn2* b : {btn_load, btn_delete, btn_pattern_devide})
            set_widget_state(b, QV_STATE_DEFAULT);
        // A first setting for the keys; set_select_keys below corrects it for the number selected,
        // such as disabling Save in the internal memory once two are held.
        set_widget_state(btn_save, hub ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        set_widget_state(btn_pattern_combine, QV_STATE_DISABLE);
        // A count of 1 after adding means all slots were empty before, so the entry is in slot 0.
        set_select_keys(m_mul_num, m_file_state[0] ? 0 : -1);
    }
    List_SelectCurItem(&m_xlist, p);
}
