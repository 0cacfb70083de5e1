// The design browser's cells: one of three cell kinds per grid position
// (file, folder, text) for the entry it holds, the page prepared when it
// changes, and the thumbnail records of the page's designs.
//
// Threads: main-loop thread only.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "design/qv_logo_bmp.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

const uint32_t k_border_marked = 0xFF0000;
const uint32_t k_border_plain = 0xBBBBBB;
const uint32_t k_grid_bg = 0xF0F0F0;
// The default size is used by draw_file_as_image when a widget measures less than k_small.
const uint16_t k_default_w = 125, k_default_h = 153, k_small = 50;

// The comparison is exact in case, so ".XML" does not match ".xml". The length test comes first
// because a name shorter than the suffix would put the start of the comparison before the name.
bool name_ends(const FILINFO& f, const char* suffix)
{
    const char* name = reinterpret_cast<const char*>(f.fname);
    const size_t n = strlen(name), s = strlen(suffix);
    return n >= s && memcmp(name + n - s, suffix, s) == 0;
}

const char* name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

// Accepts a missing widget, or one without an LVGL object behind it, and then does nothing.
void set_clickable(xobj* w, bool on)
{
    if (!w || !w->lv_obj())
        return;
    if (on)
        lv_obj_add_flag(w->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    else
        lv_obj_clear_flag(w->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
}

void set_button_text(qvbtn2* b, const std::string& t)
{
    if (b)
        b->set_txt(t);
}

}  // namespace

// ---- picture names ------------------------------------------------------------------------------

bool win_pattern_udisk::is_png(const char* name)
{
    // Takes a suffix and not a file name, as the whole string must match: ".PNG" passes, "a.PNG"
    // does not. is_jpg and is_bmp work the same way.
    return name && strcmp(name, ".PNG") == 0;
}

bool win_pattern_udisk::is_jpg(const char* name)
{
    return name && strcmp(name, ".JPG") == 0;
}

bool win_pattern_udisk::is_bmp(const char* name)
{
    return name && strcmp(name, ".BMP") == 0;
}

bool win_pattern_udisk::is_picture_name(const char* name)
{
    if (!name || strlen(name) < 4)
        return false;
    // The buffer has room for a dot, three letters and the closing zero. The five characters of
    // ".jpeg" do not fit, so that ending is compared on the name itself: in "flower.jpeg", 11
    // long, from position 6.
    char suffix[5] = {};
    GetFileSuffix(name, suffix);
    const size_t n = strlen(name);
    return is_png(suffix) || is_jpg(suffix) || is_bmp(suffix) ||
           (n >= 5 && (strcmp(name + n - 5, ".jpeg") == 0 || strcmp(name + n - 5, ".JPEG") == 0));
}

// ---- drawing a cell -----------------------------------------------------------------------------

void win_pattern_udisk::usb_file_draw_template(void* list, RECT rc, uint16_t data_id_over, uint16_t bitemsel)
{
    // The list calls this static function, which hands over to the open window, if there is one.
    // The cell index is the entry's distance from the page's first entry: entry 11 on a page from
    // 9 is cell 2. An entry past the total is passed on as not shown, so its cell is emptied.
    if (!pthis_window())
        return;
    CList* l = static_cast<CList*>(list);
    pthis_window()->file_draw_template(l, data_id_over < l->total_data, rc,
                                       (uint16_t)(data_id_over - l->cur_first_data_id), data_id_over,
                                       bitemsel);
}

void win_pattern_udisk::file_draw_template(CList*, bool b_ui_id_show, RECT, uint16_t ui_id,
                                           uint16_t data_id_over, uint16_t bitemsel)
{
    page_texts();
    // The first cell drawn after a page change prepares the whole page; the cells after it find
    // the page noted and only draw.
    if (m_fil_tier.page_first[m_fil_tier.tier] != m_xlist.cur_first_data_id)
        prepare_page();
    // This also stops an entry before the page: entry 3 on a page from 9 wraps to 65530 in 16
    // bits.
    if (ui_id >= PATTERN_CELLS)
        return;
    const int i = ui_id;
    if (!b_ui_id_show) {
        draw_empty_cell(i);
        return;
    }
    const FILINFO& f = m_fil_info[i];
    const bool xml_view =
        win_pattern_view == WIN_PATTERN_USB_XML_IMPORT || win_pattern_view == WIN_PATTERN_USB_XML_EXPORT;
    // Folders are sorted out first, so they look alike in all views; the view decides next, and
    // the name's ending only after that.
    if (f.fattrib == k_fattrib_dir)
        draw_folder_cell(i);
    else if (win_pattern_view == WIN_PATTERN_KERNEL_LOGO_UPDATE)
        draw_file_as_image(ui_id, data_id_over, bitemsel);
    else if (win_pattern_view == WIN_PATTERN_NOSE_BOARD_UPDATE)
        draw_file_as_text(ui_id, data_id_over, bitemsel);
    else if (xml_view || name_ends(f, ".xml"))
        draw_text_cell(i, bitemsel);  // also a parameter file among the designs
    else
        draw_file_cell(i, data_id_over, bitemsel);
}

void win_pattern_udisk::prepare_page()
{
    const unsigned t0 = ui_ms();
    // Noted before the work starts, so that a cell drawn while the page is being prepared does not
    // prepare it a second time.
    m_fil_tier.page_first[m_fil_tier.tier] = m_xlist.cur_first_data_id;
    // Either source fills m_fil_info for this page, which prepare_cell and the drawing methods
    // then read by cell index.
    if (m_is_search_mode)
        update_list_from_search(m_xlist.cur_first_data_id);
    else
        list_current(m_xlist.cur_first_data_id);
    if (cont_pattern) {
        cont_pattern->set_style_bg_color(lv_color_hex(k_grid_bg));
        cont_pattern->set_style_bg_grad_color(lv_color_hex(k_grid_bg));
    }
    // The thumbnail file is shared by all cells and may still belong to the page before, so it is
    // closed before the load records are started afresh.
    usb_thumb_close(&m_thumb_file);
    const int n = std::min<int>(PATTERN_CELLS, m_xlist.total_data);
    for (int i = 0; i < n; i++)
        prepare_cell(i);
    m_prepared_ms += ui_elapsed(t0);
}

// Sets up one cell's picture according to the view: flash designs, upgrade files, pictures, or
// designs whose thumbnail is drawn from their stitches. The old canvas is hidden first, or the
// last page's picture would lie over the new thumbnail.
void win_pattern_udisk::prepare_cell(int i)
{
    hide_cell_canvas(i);
    const FILINFO& f = m_fil_info[i];
    uint32_t* px = thumb_pixels(i);
    const uint16_t w = (uint16_t)m_lv_dsc_thu[i].header.w, h = (uint16_t)m_lv_dsc_thu[i].header.h;
    if (win_pattern_view == WIN_PATTERN_FLASH) {
        initusbload(m_fil_tier.path, &f, &m_usb_load[i], px, w, h);
        drawflashbreviary(&m_usb_load[i]);
        return;
    }
    log::d("pthis->m_fil_info[i].fname=%s", name_of(f));
    xcanvas* cvs = cell_canvas(i);
    // Four bytes a pixel: without this, the former entry's thumbnail would show through until the
    // new one is drawn.
    if (px)
        memset(px, 0, (size_t)w * h * 4);
    if (cvs)
        cvs->hide();
    const uint16_t first = m_xlist.cur_first_data_id;
    const uint16_t sel = (uint16_t)(first + i == m_xlist.selitem);
    // Upgrade files are drawn right here and start no thumbnail load. Folders reach this branch
    // too, and both drawing methods turn them away.
    if (is_upgrade_view(win_pattern_view)) {
        if (get_upgrade_config(win_pattern_view)->draw_mode == DRAW_MODE_IMAGE)
            draw_file_as_image((uint16_t)i, (uint16_t)(first + i), sel);
        else
            draw_file_as_text((uint16_t)i, (uint16_t)(first + i), sel);
        return;
    }
    const bool xml_view =
        win_pattern_view == WIN_PATTERN_USB_XML_IMPORT || win_pattern_view == WIN_PATTERN_USB_XML_EXPORT;
    if (f.fattrib != k_fattrib_dir && !xml_view && is_picture_name(name_of(f))) {
        // A picture has no stitches to load; the zeroed record keeps the former design's figures
        // and loading state out of the cell.
        memset(&m_usb_load[i], 0, sizeof(m_usb_load[i]));
        if (cvs && cvs->load_img(current_folder() + name_of(f), w, h, true, i)) {
            cvs->show();
            // The cell can lie past the end of the list on the last page: with nine cells, 12
            // entries and a page from 9, prepare_page still goes through all nine, and cell 3
            // would be entry 12.
            if (first + i < m_xlist.total_data)
                draw_file_cell(i, (uint16_t)(first + i), sel);
            if (cont_pattern)
                cont_pattern->invalidate();
            if (app)
                app->update_lv_hander();  // pictures appear one by one
        }
        return;
    }
    initusbload(m_fil_tier.path, &f, &m_usb_load[i], px, w, h);
    // Small designs are drawn to the end before the page appears. One of PATTERN_DRAW_AT_ONCE
    // bytes or more is left unfinished here, and draw_file_cell shows how much of it has been
    // read.
    while (!usb_load_finished(&m_usb_load[i]) && m_usb_load[i].fil_info.fsize < PATTERN_DRAW_AT_ONCE)
        drawusbbreviary(&m_thumb_file, &m_usb_load[i]);
}

// The canvas is made on first use and kept for later pages. Without an image widget to sit on
// there is none, so callers must expect null; hide_cell_canvas reads the array directly to avoid
// making one just to hide it.
xcanvas* win_pattern_udisk::cell_canvas(int i)
{
    if (!m_cell_cvs[i] && img_pattern_emb[i])
        m_cell_cvs[i] = new xcanvas(img_pattern_emb[i]);
    return m_cell_cvs[i];
}

void win_pattern_udisk::hide_cell_canvas(int i)
{
    if (m_cell_cvs[i])
        m_cell_cvs[i]->hide();
}

// LVGL declares image data as constant bytes, while the thumbnails are drawn into that same
// memory. The result can be null and is tested before pixels are cleared.
uint32_t* win_pattern_udisk::thumb_pixels(int i)
{
    return const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(m_lv_dsc_thu[i].data));
}

// Slots hold the position plus one, so entry 0 is found as 1 and free slots, being 0, match no
// entry. The sum is formed as int and does not wrap at 65535.
bool win_pattern_udisk::is_marked(uint16_t data_id_over) const
{
    for (uint16_t s : m_file_state)
        if (s == data_id_over + 1)
            return true;
    return false;
}

// The three cell kinds share one grid position, so showing one must hide the other two; nullptr
// hides them all.
void win_pattern_udisk::show_only(int i, xcont* shown)
{
    for (xcont* c : {cont_pattern_emb[i], cont_pattern_dir[i], cont_pattern_txt[i]})
        show_widget(c, c == shown);
}

void win_pattern_udisk::mark_border(qvbtn2* b, bool red)
{
    if (!b)
        return;
    b->set_style_border_width(1);
    b->set_style_border_opa(255);
    b->set_style_border_color(lv_color_hex(red ? k_border_marked : k_border_plain));
}

// Puts back everything an earlier entry may have left in the cell, since the widgets are reused
// from page to page. It also stops taking clicks until a file is drawn there again.
void win_pattern_udisk::draw_empty_cell(int i)
{
    if (uint32_t* px = thumb_pixels(i))
        memset(px, 0, m_lv_dsc_thu[i].data_size);
    show_only(i, nullptr);
    mark_border(btn_pattern_emb[i], false);
    set_clickable(btn_pattern_emb[i], false);
    set_button_text(btn_pattern_emb[i], "");
    for (xtxt* t :
         {txt_pattern_right_size[i], txt_pattern_right_sti[i], txt_pattern_right_col[i], txt_pattern_read[i]})
        set_widget_text(t, "");
    show_widget(img_pattern_sel[i], false);
    show_widget(img_pattern_nosel[i], true);
    show_widget(img_txt_sel[i], false);
    show_widget(img_txt_nosel[i], true);
    show_widget(img_dir_sel[i], false);
    show_widget(img_dir_nosel[i], false);
}

void win_pattern_udisk::draw_folder_cell(int i)
{
    show_only(i, cont_pattern_dir[i]);
    set_button_text(btn_pattern_dir[i], tprintf("%s", name_of(m_fil_info[i])));
    const bool xml_view =
        win_pattern_view == WIN_PATTERN_USB_XML_IMPORT || win_pattern_view == WIN_PATTERN_USB_XML_EXPORT;
    // The tick boxes belong to the XML views, where a folder can be chosen; elsewhere both are
    // hidden. m_sel_dir_index is compared with the cell index, not with the position in the list.
    show_widget(img_dir_sel[i], xml_view && m_sel_dir_index == i);
    show_widget(img_dir_nosel[i], xml_view && m_sel_dir_index != i);
}

void win_pattern_udisk::draw_text_cell(int i, uint16_t bitemsel)
{
    show_only(i, cont_pattern_txt[i]);
    // Both tick boxes stay hidden, so the border alone shows the selection here, unlike in
    // draw_file_as_text.
    show_widget(img_txt_sel[i], false);
    show_widget(img_txt_nosel[i], false);
    mark_border(btn_pattern_txt[i], bitemsel != 0);
    set_clickable(btn_pattern_txt[i], true);
    set_button_text(btn_pattern_txt[i], name_of(m_fil_info[i]));
}

void win_pattern_udisk::draw_file_cell(int i, uint16_t data_id_over, uint16_t bitemsel)
{
    show_only(i, cont_pattern_emb[i]);
    qvbtn2* b = btn_pattern_emb[i];
    mark_border(b, bitemsel != 0);
    set_clickable(b, true);
    set_button_text(b, name_of(m_fil_info[i]));
    // a picture has no stitches, colours or size of a design to show
    const bool picture = is_picture_name(name_of(m_fil_info[i]));
    show_widget(img_emb_info[i], !picture);
    const Usb_Load& p = m_usb_load[i];
    const Flower_Info& f = p.flw_info;
    set_widget_text(txt_pattern_right_size[i],
                    picture ? ""
                            : format_size_01mm((uint32_t)(f.xn + f.xp), (uint32_t)(f.yn + f.yp),
                                               g_emb_param.unitconvertmode, false));
    set_widget_text(txt_pattern_right_sti[i], picture ? "" : tprintf("%u", (unsigned)f.st));
    set_widget_text(txt_pattern_right_col[i], picture ? "" : tprintf("%u", (unsigned)f.co));
    if (picture || usb_load_finished(&p))
        set_widget_text(txt_pattern_read[i], "");
    else if (p.rd_size == 0)
        set_widget_text(txt_pattern_read[i], tprintf("0%c", '%'));
    else
        set_widget_text(txt_pattern_read[i],
                        tprintf("%u%c", (unsigned)((uint64_t)p.rd_size * 100 / p.fil_info.fsize), '%'));
    // Two states are shown side by side: the border follows the list's selected item, while tick
    // and pressed look follow the selection slots, which can hold several entries.
    const bool marked = is_marked(data_id_over);
    show_widget(img_pattern_sel[i], marked);
    show_widget(img_pattern_nosel[i], !marked);
    set_widget_state(b, marked ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    // Thumbnail pixels are changed in place, which LVGL does not notice, so the image must be told
    // to redraw.
    if (img_pattern_emb[i])
        img_pattern_emb[i]->invalidate();
}

// ---- the upgrade views' cells --------------------------------------------------------------------

void win_pattern_udisk::draw_file_as_text(uint16_t ui_id, uint16_t data_id_over, uint16_t bitemsel)
{
    const int i = ui_id;
    if (i >= PATTERN_CELLS || m_fil_info[i].fattrib == k_fattrib_dir)
        return;
    // The cell may have shown a picture before, also when draw_file_as_image falls back to this
    // method.
    hide_cell_canvas(i);
    show_only(i, cont_pattern_txt[i]);
    mark_border(btn_pattern_txt[i], bitemsel != 0);
    set_clickable(btn_pattern_txt[i], true);
    set_button_text(btn_pattern_txt[i], name_of(m_fil_info[i]));
    const bool marked = is_marked(data_id_over);
    show_widget(img_txt_sel[i], marked);
    show_widget(img_txt_nosel[i], !marked);
    set_widget_state(btn_pattern_txt[i], marked ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

// Converts the logo to a temporary bitmap in the cell's size and loads that into the canvas. If
// either step fails the file is drawn as text, so it can still be chosen.
void win_pattern_udisk::draw_file_as_image(uint16_t ui_id, uint16_t data_id_over, uint16_t bitemsel)
{
    const int i = ui_id;
    if (i >= PATTERN_CELLS || m_fil_info[i].fattrib == k_fattrib_dir)
        return;
    int w = img_pattern_emb[i] ? img_pattern_emb[i]->w() : 0,
        h = img_pattern_emb[i] ? img_pattern_emb[i]->h() : 0;
    // Width and height are judged apart: a widget of 40 by 160 gives 125 by 160.
    if (w < k_small)
        w = k_default_w;
    if (h < k_small)
        h = k_default_h;
    // The cell index in the name keeps the cells' temporary files apart.
    const std::string tmp = tprintf("/tmp/logo_prev_%d.bmp", i);
    bool loaded = false;
    if (ConvertLogoToBmp(current_folder() + name_of(m_fil_info[i]), tmp, w, h)) {
        xcanvas* cvs = cell_canvas(i);
        memset(&m_usb_load[i], 0, sizeof(m_usb_load[i]));
        loaded = cvs && cvs->load_img(tmp, w, h, true, i);
        if (loaded)
            cvs->show();
        // Removed whether or not the load worked, so previews do not pile up; the canvas must have
        // finished reading by now.
        remove(qv_path(tmp).c_str());
    }
    if (!loaded) {
        draw_file_as_text(ui_id, data_id_over, bitemsel);
        return;
    }
    show_only(i, cont_pattern_emb[i]);
    show_widget(img_emb_info[i], false);
    set_button_text(btn_pattern_emb[i], name_of(m_fil_info[i]));
    set_clickable(btn_pattern_emb[i], true);
    for (xtxt* t :
         {txt_pattern_right_size[i], txt_pattern_right_sti[i], txt_pattern_right_col[i], txt_pattern_read[i]})
        set_widget_text(t, "");
    const bool marked = is_marked(data_id_over);
    // Here the border follows the slots too, and not the list's selected item as in
    // draw_file_cell.
    mark_border(btn_pattern_emb[i], marked);
    show_widget(img_pattern_sel[i], marked);
    show_widget(img_pattern_nosel[i], !marked);
    set_widget_state(btn_pattern_emb[i], marked ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    if (cont_pattern)
        cont_pattern->invalidate();
    if (m_cell_cvs[i])
        m_cell_cvs[i]->invalidate();
}
