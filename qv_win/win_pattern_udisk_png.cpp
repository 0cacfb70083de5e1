// The design browser's pictures: a U-disk picture shown large in the
// picture-edit view, its embroidery width and stitch length set, previewed
// as stitches and stored as a four-colour design "bmp%04u.QVP" with its
// sidecar; and, in the hoop-picture view, one picture made the picture of
// the hoop the hoop page is configuring.
//
// Conversion: saturation, blur (the sharpened picture taken), CMYK split,
// the four hatch layers as stitch words (design/qv_bmp_*.h), the preview
// drawn over the picture's area.
//
// Threads: main-loop thread only; the conversion blocks the loop with the
// busy animation shown.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_bmp_color.h"
#include "design/qv_bmp_preview.h"
#include "design/qv_bmp_stitch.h"
#include "design/qv_emb_store.h"
#include "design/qv_embdecode.h"
#include "design/qv_sidecar.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"
#include "lvgl/lvgl.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/frame_rules.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_param_frame.h"
#include "qv_zpp/qv_app.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

int32_t s_png_size_01mm = PNG_SIZE_DEFAULT;
int32_t s_png_step_01mm = PNG_STEP_DEFAULT;

// the conversion buffers: the generator's points, then the file's bytes;
// the stitch words
uint8_t stitch[PNG_STITCH_BYTES];
// Holds 16-bit stitch words although declared as bytes, so sizes are halved wherever a word count
// is wanted. It must stay untouched until the file is encoded, because stitch is then overwritten
// with the file's bytes.
uint8_t qv_stitch[PNG_STITCH_BYTES];

// the inch keypad's range (0.1 inch)
constexpr int k_inch_min = 20, k_inch_max = 394;
// Whole millimetres, unlike the stored width: 50 here is 500 in s_png_size_01mm.
constexpr int k_mm_min = 50, k_mm_max = 1000;
const char* const k_emb_root = "/mnt/emb/";
const char* const k_frame_dir = "/opt/qv_frame_img/";
const char* const k_add_frame_dir = "/opt/qv_add_frame_img/";
constexpr int k_frame_w = 100, k_frame_h = 50;
constexpr uint32_t k_tick_ms = 30;

const char* name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

// The screen drawn at once (the busy loop does not run the display).
void show_now()
{
    // LVGL timers run only when its tick says they are due. Moving the tick forward by 30 ms lets
    // a display refresh with a period of up to 30 ms run in the handler call that follows.
    lv_tick_inc(k_tick_ms);
    lv_timer_handler();
}

}  // namespace

int32_t win_pattern_udisk::png_size_01mm()
{
    return s_png_size_01mm;
}

int32_t win_pattern_udisk::png_step_01mm()
{
    return s_png_step_01mm;
}

// ---- texts ----------------------------------------------------------------------------------------

int32_t win_pattern_udisk::clamp_i32(int32_t v, int32_t min_v, int32_t max_v)
{
    // Expects min_v <= max_v; with the two swapped, a value below min_v would come back as min_v,
    // above max_v.
    return v < min_v ? min_v : v > max_v ? max_v : v;
}

std::string win_pattern_udisk::format_png_size_value(int32_t size_01mm, uint16_t unit_mode)
{
    // Mode 1 is inches. A width of 1000 (100 mm) gives "3.94" in inches and "100" in millimetres,
    // where the integer division drops any tenths: 508 shows as "50".
    if (unit_mode == 1)
        return tprintf("%.2f", size_01mm / 10.0 / 25.4);
    return tprintf("%d", size_01mm / 10);
}

std::string win_pattern_udisk::format_png_step_value(int32_t step_01mm, uint16_t unit_mode)
{
    // Same scale as the width, but the tenth of a millimetre is kept because steps are small: 25
    // gives "2.5" in millimetres and "0.10" in inches.
    if (unit_mode == 1)
        return tprintf("%.2f", step_01mm / 10.0 / 25.4);
    return tprintf("%.1f", step_01mm / 10.0);
}

void win_pattern_udisk::refresh_png_edit_values(win_pattern_udisk* window)
{
    if (!window)
        return;
    // The unit is read afresh on each call, so titles and values change together and cannot show a
    // number under the other unit's title.
    const uint16_t unit = g_emb_param.unitconvertmode;
    const bool inch = unit == 1;
    // from the text table, in the language's own font
    if (window->txt_png_size_title)
        window->txt_png_size_title->set_db_id(inch ? TEXT_PATTERN_PNG_SIZE_IN : TEXT_PATTERN_PNG_SIZE_MM);
    if (window->txt_png_step_title)
        window->txt_png_step_title->set_db_id(inch ? TEXT_PATTERN_PNG_STEP_IN : TEXT_PATTERN_PNG_STEP_MM);
    if (window->btn_png_size)
        window->btn_png_size->set_txt(format_png_size_value(s_png_size_01mm, unit));
    set_widget_text(window->txt_png_length, format_png_step_value(s_png_step_01mm, unit));
}

// ---- clicks ---------------------------------------------------------------------------------------

bool win_pattern_udisk::on_png_click(xobj* btn)
{
    // Returns true when the click belonged to the picture views. The save button is shared with
    // other views, so it counts here only while win_pattern_view names one of the two handled
    // below; otherwise false leaves the click to the caller.
    if (btn == btn_png_edit)
        on_png_edit();
    else if (btn == btn_png_size)
        on_png_size();
    else if (btn == btn_png_length_left || btn == btn_png_length_right)
        on_png_step(btn == btn_png_length_right);
    else if (btn == btn_png_browse)
        on_png_browse();
    else if (btn == btn_save && win_pattern_view == WIN_PATTERN_PNG_EDIT)
        save_png_design();
    else if (btn == btn_save && win_pattern_view == WIN_PATTERN_USB_PNG)
        save_frame_picture();
    else
        return false;
    return true;
}

void win_pattern_udisk::on_png_edit()
{
    // Entering the edit view allows one save again; save_png_design sets this flag and refuses to
    // run while it is set.
    m_save_status = false;
    int slot = -1;
    for (int s = 0; s < PATTERN_SEL_SLOTS && slot < 0; s++)
        if (m_file_state[s])
            slot = s;
    // Only one picture can be edited, so multiple selection is turned away before any widget is
    // hidden and the browser stays as it was.
    if (m_sel_state) {
        if (app)
            app->show_pop(e_tip, TEXT_PATTERN_SPLIT_ONE);
        return;
    }
    if (slot < 0 || !is_picture_name(name_of(m_sel_fil_name[slot])))
        return;
    for (xtxt* t : {title_stitches_total, txt_stitches_cur_total, txt_stitches_max_total})
        show_widget(t, false);
    for (xobj* w : std::initializer_list<xobj*>{cont_dir_path, btn_png_edit, btn_add_floder, cont_file_search,
                                                cont_pattern, cont_mult_select, btn_pattern_list_pre,
                                                btn_pattern_list_bck, cont_list_page, txt_empty})
        show_widget(w, false);
    hide_cells();
    show_object(page_bar, false);
    show_widget(cont_png_view, true);
    show_widget(cont_png_edit, true);
    show_widget(cont_png_color, true);
    // The settings are file-wide and would otherwise carry over from the picture edited before.
    // They are reset before refresh_png_edit_values puts them on the buttons.
    s_png_size_01mm = PNG_SIZE_DEFAULT;
    s_png_step_01mm = PNG_STEP_DEFAULT;
    refresh_png_edit_values(this);
    const std::string path = current_folder() + name_of(m_sel_fil_name[slot]);
    // The picture is loaded at the size of the background widget, and that canvas size is what
    // convert_picture later takes as w and h. A load failure is only logged; the view still opens.
    if (canvas_zoom && img_zoom_bg && !canvas_zoom->load_img(path, img_zoom_bg->w(), img_zoom_bg->h(), true))
        log::d("picture edit: %s cannot be shown", path.c_str());
    log::d("path=%s", m_fil_tier.path);
    win_pattern_view = WIN_PATTERN_PNG_EDIT;
    show_now();
}

void win_pattern_udisk::on_png_size()
{
    const bool inch = g_emb_param.unitconvertmode == 1;
    // The keypad works in tenths of an inch or in whole millimetres. For a stored 2540, inches
    // give 2540 / 25.4 + 0.5 = 100.5, cut to 100 and entered as 10.0; millimetres give 254. The
    // clamp keeps the preset inside the keypad's range.
    uint16_t v = inch ? (uint16_t)clamp_i32((int32_t)(s_png_size_01mm / 25.4 + 0.5), k_inch_min, k_inch_max)
                      : (uint16_t)(s_png_size_01mm / 10);
    const bool ok = app && (inch ? app->show_pop(e_number, KBD_UINT16, &v, k_inch_max, k_inch_min, 1)
                                 : app->show_pop(e_number, KBD_UINT16, &v, k_mm_max, k_mm_min, 0));
    if (ok) {
        // Back to 0.1 mm: an entry of 20 (2.0 inches) gives 508.5, cut to 508. The clamp after it
        // is needed because the top inch entry, 394, comes to 10008, slightly more than the 10000
        // of the top millimetre entry.
        const int32_t width = inch ? (int32_t)(v * 25.4 + 0.5) : (int32_t)v * 10;
        s_png_size_01mm = clamp_i32(width, PNG_SIZE_MIN, PNG_SIZE_MAX);
        refresh_png_edit_values(this);
    }
    // Done for a cancelled entry too, so the button does not stay pressed.
    set_widget_state(btn_png_size, QV_STATE_DEFAULT);
}

void win_pattern_udisk::on_png_step(bool right)
{
    // The arrows wrap: a step right from PNG_STEP_MAX goes to PNG_STEP_MIN, and a step left from
    // the minimum goes to the maximum.
    if (right)
        s_png_step_01mm = s_png_step_01mm < PNG_STEP_MAX ? s_png_step_01mm + PNG_STEP_STEP : PNG_STEP_MIN;
    else
        s_png_step_01mm = s_png_step_01mm > PNG_STEP_MIN ? s_png_step_01mm - PNG_STEP_STEP : PNG_STEP_MAX;
    refresh_png_edit_values(this);
}

// ---- the conversion --------------------------------------------------------------------------------

void win_pattern_udisk::convert_picture(uint8_t* pixels, int w, int h, _EMB_INFO* record,
                                        std::vector<uint8_t>* cmyk)
{
    // Four bytes per pixel. The pixels are changed in place, so a caller that still needs the
    // picture must keep its own copy; on_png_browse and save_png_design both do so in their own
    // way.
    const size_t bytes = (size_t)w * h * 4;
    AdjustSaturation(pixels, w, h, 4);
    // The blur writes to the canvas class's shared buffer instead of its input. The result is
    // copied back at once, so the buffer is not relied on after this step.
    uint8_t* scratch = reinterpret_cast<uint8_t*>(xcanvas::get_s_buf());
    GaussianBlur(pixels, w, h, 4, BMP_BLUR_MAX_RADIUS, scratch);
    memcpy(pixels, scratch, bytes);
    cmyk->assign(bytes, 0);
    ImageToCmyk(pixels, w, h, 4, reinterpret_cast<_CCMYK*>(cmyk->data()));
    // The settings reach the generator through g_bmp_param, not as arguments, so they must be
    // filled in before CreateBmpStitch is called.
    g_bmp_param.emb_wide = (uint32_t)s_png_size_01mm;
    g_bmp_param.emb_step = (uint16_t)s_png_step_01mm;
    g_bmp_param.bmp_wide = (uint32_t)w;
    g_bmp_param.bmp_hight = (uint32_t)h;
    // Units of 0.1 mm per picture pixel: a width of 1000 over 500 pixels gives 2.0.
    g_bmp_param.stepratio = (float)s_png_size_01mm / (float)w;
    memset(record, 0, sizeof(*record));
    // The capacities are in different units: entries for the points, 16-bit words for the
    // stitches, hence the division by two.
    CreateBmpStitch(reinterpret_cast<const _CCMYK*>(cmyk->data()), reinterpret_cast<_C16Point*>(stitch),
                    PNG_STITCH_ENTRIES, reinterpret_cast<uint16_t*>(qv_stitch), PNG_STITCH_BYTES / 2, record);
}

void win_pattern_udisk::on_png_browse()
{
    if (!canvas_zoom || !canvas_zoom->data() || !app)
        return;
    uint8_t* px = canvas_zoom->data();
    const int w = (int)canvas_zoom->w(), h = (int)canvas_zoom->h();
    const size_t bytes = canvas_zoom->bytes();
    app->show_pop(e_gif);
    // Taken before the conversion, which runs directly on the canvas memory here and is followed
    // by the preview drawn into the same memory.
    const std::vector<uint8_t> picture(px, px + bytes);
    std::unique_ptr<_EMB_INFO> record(new _EMB_INFO());
    std::vector<uint8_t> cmyk;
    convert_picture(px, w, h, record.get(), &cmyk);
    app->hide_pop(e_gif);
    // The preview needs the record as convert_picture left it, so this cannot move ahead of the
    // conversion. The busy animation is already hidden, so show_now draws the stitches without it.
    _IMGTOEMB_IMAGE preview;
    initimgtobmpimage(&preview, reinterpret_cast<uint32_t*>(px), (uint16_t)w, (uint16_t)h, record.get());
    loadimgtobmpimage(&preview, reinterpret_cast<const uint16_t*>(qv_stitch), PNG_STITCH_BYTES, record.get());
    canvas_zoom->invalidate();
    show_now();
    cmyk.clear();
    // the picture comes back into the canvas memory; the screen keeps the
    // stitches until the canvas is drawn again
    memcpy(px, picture.data(), bytes);
}

void win_pattern_udisk::save_png_design()
{
    // After a save the canvas holds the stitch preview instead of the picture. The m_save_status
    // test keeps a second press from converting that preview into another design.
    if (!canvas_zoom || !canvas_zoom->data() || m_save_status || !app)
        return;
    uint8_t* px = canvas_zoom->data();
    const int w = (int)canvas_zoom->w(), h = (int)canvas_zoom->h();
    const size_t bytes = canvas_zoom->bytes();
    app->show_pop(e_gif);
    // The conversion runs on a copy, so the canvas keeps the picture until the finished preview is
    // copied over it below.
    std::vector<uint8_t> work(px, px + bytes);
    canvas_zoom->invalidate();
    std::unique_ptr<_EMB_INFO> record(new _EMB_INFO());
    std::vector<uint8_t> cmyk;
    convert_picture(work.data(), w, h, record.get(), &cmyk);
    _IMGTOEMB_IMAGE preview;
    initimgtobmpimage(&preview, reinterpret_cast<uint32_t*>(work.data()), (uint16_t)w, (uint16_t)h,
                      record.get());
    loadimgtobmpimage(&preview, reinterpret_cast<const uint16_t*>(qv_stitch), PNG_STITCH_BYTES, record.get());
    // Zero means stored. stitch can be handed over as the output buffer because the generator's
    // points in it are no longer needed, while the words it encodes lie in qv_stitch.
    g_sys_error =
        savabmpdstfile(reinterpret_cast<uint16_t*>(qv_stitch), PNG_STITCH_BYTES, stitch, record.get());
    app->open_speaker(2, 6, 8);
    cmyk.clear();
    memcpy(px, work.data(), bytes);
    canvas_zoom->invalidate();
    m_save_status = true;
    app->hide_pop(e_gif);
}

// The thumbnail of the cell that showed the picture, centred in the
// record's picture (single selection only).
void win_pattern_udisk::copy_cell_thumbnail(_EMB_INFO* record)
{
    if (m_sel_state || !m_file_state[0])
        return;
    // m_file_state holds the item's list index plus one, zero meaning an empty slot. With 11
    // stored and a page starting at index 8, the cell is 11 - 1 - 8 = 2.
    const int ui_id = (int)m_file_state[0] - 1 - (int)m_xlist.cur_first_data_id;
    log::d("ui_id=%d", ui_id);
    // a selection made on another page has no cell on this one
    if (ui_id < 0 || ui_id >= PATTERN_CELLS || !m_cell_cvs[ui_id] || !m_cell_cvs[ui_id]->data())
        return;
    const xcanvas* c = m_cell_cvs[ui_id];
    const int cell_w = img_pattern_emb[ui_id] ? img_pattern_emb[ui_id]->w() : EMB_THUMB_W;
    const int cell_h = img_pattern_emb[ui_id] ? img_pattern_emb[ui_id]->h() : EMB_THUMB_H;
    // The rows below are laid out cell_w pixels apart in record->image, so the whole cell must fit
    // there, not just the copied part.
    if ((size_t)cell_w * cell_h * 4 > sizeof(record->image))
        return;
    // The smaller size is copied, so a canvas larger than the cell is cut at its right and bottom.
    // A 60 pixel canvas in a 100 pixel cell starts at column (100 - 60) / 2 = 20.
    const int cw = std::min((int)c->w(), cell_w), ch = std::min((int)c->h(), cell_h);
    const int ox = (cell_w - cw) / 2, oy = (cell_h - ch) / 2;
    const uint32_t* from = reinterpret_cast<const uint32_t*>(c->data());
    uint32_t* to = reinterpret_cast<uint32_t*>(record->image);
    for (int y = 0; y < ch; y++)
        memcpy(to + (size_t)(y + oy) * cell_w + ox, from + (size_t)y * c->w(), (size_t)cw * 4);
}

uint8_t win_pattern_udisk::savabmpdstfile(uint16_t* words, uint32_t qv_stitch_size, uint8_t* savadst,
                                          _EMB_INFO* emb_info)
{
    // the first free name; with all of them taken nothing is overwritten
    const int n = emb_store_free_number(PNG_NAME_PATTERN, {});
    if (n == 0) {
        log::d("savabmpdstfile: every picture design name up to %d is taken", EMB_STORE_MAX_NUMBER);
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    const std::string name = emb_store_name(PNG_NAME_PATTERN, n);
    const _EMB_BASE& src = emb_info->emb_base;
    _FLOWER_INFO info{};
    // Count and extents come from the generator's record and go into both the file header and the
    // sidecar, so the two agree.
    info.co = (int16_t)src.src_colors;
    info.st = (int32_t)src.src_stitches;
    info.xp = src.src_xplusa;
    info.xn = src.src_xnegative;
    info.yp = src.src_yplusa;
    info.yn = src.src_ynegative;
    memset(savadst, ' ', DST_HEADER_SIZE);
    SetDstDsbHeader(&info, savadst);
    // The decoder gets the address of a local cursor, so words itself still points at the start.
    // The end is counted in words, half the byte size.
    uint16_t* cursor = words;
    const long records = DecodeToDstFile(&cursor, words + qv_stitch_size / 2, savadst + DST_HEADER_SIZE,
                                         PNG_STITCH_BYTES - DST_HEADER_SIZE);
    if (records < 0) {
        log::d("savabmpdstfile: %s does not fit the output buffer", name.c_str());
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    // the bytes the records took: stitches x 3 + 513 with the end record
    const size_t file_size = DST_HEADER_SIZE + (size_t)records;
    // A mismatch is logged but does not stop the save. For 1000 stitches the expected size is 3513
    // bytes.
    if (file_size != (size_t)info.st * 3 + 513)
        log::d("savabmpdstfile: %zu bytes for %d stitches", file_size, (int)info.st);
    const std::string path = std::string(k_emb_root) + name;
    // A fresh record is stored, not the conversion's own; only the figures and the cell's
    // thumbnail are carried over. InitEmbInfo comes first so that the fields set afterwards are
    // kept.
    std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO());
    InitEmbInfo(1, rec.get());
    copy_cell_thumbnail(rec.get());
    _EMB_BASE& b = rec->emb_base;
    set_emb_base_figures(info, &b);
    b.filesize = (uint32_t)file_size;
    if (!write_emb_with_sidecar(k_emb_root, name.c_str(), savadst, file_size, rec.get())) {
        log::d("savabmpdstfile: %s or its sidecar cannot be written", path.c_str());
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    // Set only after both design and sidecar are written, so a failed save leaves the earlier name
    // in place.
    m_png_saved_name = name;
    log::d("savabmpdstfile: %s, %d stitches", path.c_str(), (int)info.st);
    return 0;
}

// ---- hoop pictures --------------------------------------------------------------------------------

void win_pattern_udisk::save_frame_picture()
{
    int slot = -1, filled = 0;
    // The loop runs to the end to count the filled slots, since both none and several must be
    // refused; with exactly one, slot is its index.
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++)
        if (m_file_state[s]) {
            filled++;
            slot = s;
        }
    if (filled != 1) {
        if (app)
            app->show_pop(e_tip, TEXT_PATTERN_ONE_PICTURE);
        return;
    }
    // the slot's own file: the page shown may be another one
    const char* name = name_of(m_sel_fil_name[slot]);
    char suffix[5] = {};
    // Keeps names shorter than four characters, too short for a dot and a three-letter suffix,
    // away from GetFileSuffix.
    if (strlen(name) < 4)
        return;
    GetFileSuffix(name, suffix);
    if (!is_png(suffix) && !is_jpg(suffix) && !is_bmp(suffix))
        return;
    const std::string path = current_folder() + name;
    const uint8_t kind = win_set_param_frame::sel_frame_type;
    // The hoop page's view decides between the two sets of canvases, folders and entries. In any
    // view other than these two no hoop is being set up, so nothing is changed.
    const bool added = win_main_emb_frame::frame_view == FRAME_WIN_ADD;
    if (!added && win_main_emb_frame::frame_view != FRAME_WIN_CONFIG)
        return;
    // the canvas and the entry of the hoop's own list button
    const int n = added ? (frame_is_added(kind) ? kind - FRAME_ADDED_FIRST : -1) : frame_builtin_button(kind);
    if (n < 0 || n >= FRAME_LIST_BUTTONS)
        return;
    // n indexes the canvas array, and also names the file and the entry below, so the three stay
    // matched. The picture is scaled to 100 by 50 before it is stored.
    xcanvas* canvas = added ? win_main_emb_frame::s_add_frame_cvs[n] : win_main_emb_frame::s_frame_cvs[n];
    if (!canvas || !canvas->zoom_frame_img(path, k_frame_w, k_frame_h, true, n)) {
        log::d("hoop picture: %s cannot be loaded for slot %d", path.c_str(), n);
        return;
    }
    // The number is padded to three digits: button 7 gives "UP_007.bmp".
    const std::string file = tprintf("%sUP_%03d.bmp", added ? k_add_frame_dir : k_frame_dir, n);
    const std::string entry = added ? frame_added_entry(n) : frame_builtin_entry(n);
    // Inst and Release are paired, and save comes before Release so the new entry is written while
    // the object is still held.
    if (user_xml* cfg = user_xml::Inst(e_param_config)) {
        cfg->add_tag(entry);
        cfg->set_val(entry, "up", file);
        cfg->save();
        user_xml::Release();
    }
    if (!canvas->save_to_bmp(file))
        log::d("hoop picture: %s cannot be written", file.c_str());
    if (app)
        app->open_speaker(2, 6, 8);
}
