// The colours page's colour order: entering the view, the segment rows,
// and the keys that change the page's copy of the sequence (float, low,
// replace, delete, the needle keys, the rows, paging) and the laser
// values of a segment.
//
// Threads: main-loop thread only.
#include <cstring>

#include "design/qv_colorseg.h"
#include "design/qv_embmemory.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_laser_param_setting.h"
#include "qv_win/win_main_emb_colors.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// The list's cells (the rows address their widgets by index).
constexpr RECT k_list_rect = {4, 810, 415, 1095};
constexpr uint32_t k_white = 0xFFFFFF;
constexpr uint32_t k_text_on_light = 0x333333;  // a needle's label on its colour
constexpr uint32_t k_text_on_dark = 0xFFFFFF;
constexpr int TEXT_DESIGN_COLOURS = 62534;  // "Colours: %s"

// Lets the plain list callback reach the page; init_color_list sets it before the first draw.
win_main_emb_colors* s_page = nullptr;

// The cell and the selected flag are passed on, but set_color_draw uses neither: it finds its
// widgets by index and asks selection() for the selected segment.
void draw_row(void*, RECT cell, uint16_t index, uint16_t selected)
{
    if (s_page)
        s_page->set_color_draw(cell, index, selected);
}

// A missing button is passed over, so the row code can call this without a check. With the flag
// cleared, LVGL sends the button no clicks.
void clickable(xobj* b, bool on)
{
    if (!b || !b->lv_obj())
        return;
    if (on)
        lv_obj_add_flag(b->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    else
        lv_obj_clear_flag(b->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
}

uint16_t design_colours()
{
    return g_emb_info.emb_base.src_colors;
}

// A design may report more colours than the page's arrays hold. The list is cut at COLORS_SEGMENTS
// so that a row index stays inside them; the heading still shows the full number.
uint16_t list_items()
{
    const uint16_t n = design_colours();
    return n < COLORS_SEGMENTS ? n : COLORS_SEGMENTS;
}

// stitchnumber is the index of the last needle, so 11 means twelve needles. The result is not
// limited to the keys on the page, which is why loops over the keys also test COLORS_NEEDLE_KEYS.
int needle_count()
{
    return g_emb_param.stitchnumber + 1;
}

}  // namespace

// ---- entering the view --------------------------------------------------------------

void win_main_emb_colors::show_needle_keys()
{
    for (int i = 0; i < COLORS_NEEDLE_KEYS; i++) {
        const bool used = i < needle_count();
        // A key without a needle gets white, and its entry in m_needle_color is not used. The mask
        // leaves the 24 colour bits that show_swatch expects.
        const uint32_t rgb = used ? Get216Color(static_cast<uint8_t>(m_needle_color[i])) & 0xFFFFFF : k_white;
        show_swatch(txt_set_color_needle_bg[i], rgb);
        // Decides the label's contrast: where rgbdark returns true, or on the white of an unused
        // key, the text is the dark 0x333333; otherwise it is white.
        const bool light = !used || rgbdark(rgb);
        if (img_mult_set_color_needle[i])
            img_mult_set_color_needle[i]->set_img_id(used && light ? 1 : 0);
        // Keys beyond the machine's needles stay on the page with the label "#00";
        // click_win_main_set_colors ignores them because its loop ends at needle_count().
        set_widget_text(txt_set_color_needle[i], used ? tprintf("#%02d", i + 1) : std::string("#00"));
        if (txt_set_color_needle[i])
            txt_set_color_needle[i]->set_txt_color(lv_color_hex(light ? k_text_on_light : k_text_on_dark));
    }
}

void win_main_emb_colors::count_stitches()
{
    // Cleared before the early return, so a design that is not counted shows zeros and not the
    // counts of the one before.
    memset(m_color_stitches, 0, sizeof(m_color_stitches));
    const uint16_t colours = design_colours();
    if (colours > COLORS_STITCH_COUNT_MAX_SOURCE || g_emb_info.emb_base.mem_No == 0)
        return;
    log::d("start color stitches");
    GetEmbColorStitch(MEM_FILE_START, m_color_stitches, MEM_FILE_START_WORDS);
    log::d("end color stitches");
    // Entries past the design's own colours are set back to zero, whatever the count left in them.
    for (int i = colours; i < COLORS_SEGMENTS; i++)
        m_color_stitches[i] = 0;
}

// The list opens on the page of the first free segment (the last when all
// are set); without colours nothing is selected.
void win_main_emb_colors::init_color_list()
{
    s_page = this;
    const uint16_t items = list_items();
    InitList(&set_color_list, k_list_rect, COLORS_LIST_ROWS, 1, items, draw_row);
    const int sel = colors_first_free(m_set_color, items);
    if (sel != COLORS_NO_SELECTION) {
        // The integer division rounds down to the first segment of a page. With six rows, segment
        // 8 gives 8 / 6 * 6 = 6: the second page opens and the segment sits in its third row.
        set_color_list.cur_first_data_id = static_cast<uint16_t>(sel / COLORS_LIST_ROWS * COLORS_LIST_ROWS);
        set_color_list.selitem = static_cast<uint16_t>(sel);
    }
    List_Draw(&set_color_list);
}

// Loads the page's copies afresh from the stored parameters and design, so changes not yet saved
// do not survive a call. The order matters: the needle keys need m_needle_color, and
// init_color_list, which searches and draws the sequence, comes last because the rows also show
// laser marks and stitch counts.
void win_main_emb_colors::show_win_main_set_colors()
{
    set_color_view = MAIN_SET_COLOR_SELECT;
    m_replace_state = false;
    if (btn_set_color_replace)
        btn_set_color_replace->set_checked(false);
    memcpy(m_needle_color, g_emb_param.change_color, sizeof(m_needle_color));
    show_needle_keys();
    // When show_db_pattern returns false, the heading falls back to a fixed English text.
    if (!show_db_pattern(txt_set_color_colors, TEXT_DESIGN_COLOURS, std::to_string(design_colours())))
        set_widget_text(txt_set_color_colors, tprintf("Colours: %d", design_colours()));
    // The size is that of the page's array, so the source must be at least as long; the same holds
    // for the other two copies.
    memcpy(m_set_color, g_emb_info.color, sizeof(m_set_color));
    memcpy(m_laser_color, g_laser_color_info, sizeof(m_laser_color));
    count_stitches();
    init_color_list();
}

// ---- rows ---------------------------------------------------------------------------

void win_main_emb_colors::set_color_draw(RECT, uint16_t index, uint16_t)
{
    // The row on the current page. An index of another page has no widgets and is dropped.
    const int r = index - set_color_list.cur_first_data_id;
    if (r < 0 || r >= COLORS_LIST_ROWS)
        return;
    // Gathers the page's copies for colors_row_of, which works out what the row shows; the lines
    // after it only put the result into widgets. The selection and the replace state are part of
    // it, so a change of either needs the affected rows drawn again.
    const colors_view v = {
        .seq = m_set_color,
        .needle_colour = m_needle_color,
        .stitches = m_color_stitches,
        .laser = m_laser_color,
        .items = set_color_list.total_data,
        .sel = selection(),
        .replace = m_replace_state,
    };
    // With eight segments the second page starts at 6, so index 8 blanks row 2.
    if (index >= set_color_list.total_data) {
        blank_row(r);
        return;
    }
    const colors_row row = colors_row_of(v, index);
    // blank_row hides this background, so it has to be shown again when paging back fills the row.
    show_widget(txt_list_row_bg[r], true);
    if (btn_list_row[r]) {
        btn_list_row[r]->set_txt(row.number);
        btn_list_row[r]->set_state(row.highlighted ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    }
    clickable(btn_list_row[r], row.clickable);
    show_widget(img_list_row_laser[r], row.laser);
    set_widget_text(txt_list_row_val[r], row.needle);
    set_widget_text(txt_list_row_mode[r], row.mode);
    set_widget_text(txt_list_row_stitch[r], row.stitches);
    show_swatch(txt_list_row_bg[r], row.swatch);
    // A blanked cell returns earlier, so the page labels are written by filled rows only.
    set_widget_text(txt_set_color_cur_page, colors_page_text(set_color_list.cur_first_data_id));
    set_widget_text(txt_set_color_all_page, colors_pages_text(set_color_list.total_data));
}

// A cell of the last page beyond the design's segments shows nothing.
void win_main_emb_colors::blank_row(int r)
{
    if (btn_list_row[r]) {
        btn_list_row[r]->set_txt("");
        btn_list_row[r]->set_state(QV_STATE_DEFAULT);
    }
    // Without this a click on an empty cell would reach click_win_main_set_colors with an index
    // past the last segment.
    clickable(btn_list_row[r], false);
    show_widget(img_list_row_laser[r], false);
    show_widget(txt_list_row_bg[r], false);
    for (xtxt* t : {txt_list_row_val[r], txt_list_row_mode[r], txt_list_row_stitch[r]})
        set_widget_text(t, "");
}

// ---- keys ---------------------------------------------------------------------------

void win_main_emb_colors::click_win_main_set_colors(xobj* btn)
{
    // The key is offered to one group after another: flags, paging, rows, needles. The first group
    // that knows it ends the search. The laser, save and back keys are not handled here.
    if (set_color_view != MAIN_SET_COLOR_SELECT)
        return;
    if (click_flags(btn))
        return;
    if (page_key(btn, btn_set_color_list_pre, btn_set_color_list_bck, &set_color_list))
        return;
    for (int r = 0; r < COLORS_LIST_ROWS; r++) {
        if (!btn_list_row[r] || btn != btn_list_row[r])
            continue;
        const int index = set_color_list.cur_first_data_id + r;
        // In replace mode a row click only moves the selection, and the blink is not restarted.
        // All rows are redrawn, because their look may depend on both the selection and the
        // replace state.
        if (m_replace_state) {
            if (index < set_color_list.total_data)
                set_color_list.selitem = static_cast<uint16_t>(index);
            List_Draw(&set_color_list);
        } else {
            List_SelectCurItem(&set_color_list, index);
            start_color_blink(selection());
        }
        return;
    }
    for (int i = 0; i < COLORS_NEEDLE_KEYS && i < needle_count(); i++) {
        if (btn_set_color_needle[i] && btn == btn_set_color_needle[i]) {
            // Keys count from 0 and needles from 1: the first key assigns needle 1.
            click_needle(i + 1);
            return;
        }
    }
}

// Float, low, replace and delete.
bool win_main_emb_colors::click_flags(xobj* btn)
{
    const int sel = selection();
    if (btn == btn_set_color_float || btn == btn_set_color_low) {
        // True although nothing changed: the key is recognised, so the caller must not try it
        // against the other groups.
        if (sel == COLORS_NO_SELECTION)
            return true;
        const uint8_t bit = btn == btn_set_color_float ? COLOR_BYTE_FLOAT : COLOR_BYTE_LOW;
        // Redraws only if the toggle reports a change. With replace on it may reach more than the
        // selected segment, so the whole list is drawn; otherwise one row is enough.
        if (colors_toggle_flag(m_set_color, sel, bit, m_replace_state)) {
            if (m_replace_state)
                List_Draw(&set_color_list);
            else
                List_RedrawItem(&set_color_list, static_cast<uint16_t>(sel));
        }
    } else if (btn == btn_set_color_replace) {
        m_replace_state = !m_replace_state;
        if (btn_set_color_replace)
            btn_set_color_replace->set_checked(m_replace_state);
        List_Draw(&set_color_list);
    } else if (btn == btn_set_color_delete) {
        if (sel == COLORS_NO_SELECTION)
            return true;
        on_delete();
    } else {
        return false;
    }
    // The flag keys repaint the views but schedule no rebuild of the preview; on_delete schedules
    // its own.
    invalidate_color_sub_views_for_feedback();
    return true;
}

// Only the page's copies lose the tail; save makes it the design's.
void win_main_emb_colors::on_delete()
{
    // Without an application object or a confirmation nothing is deleted. Sequence and laser
    // values are cut in one call so that they stay matched segment by segment. The redraw and the
    // refresh below also run after a refusal.
    if (app && app->show_pop(e_tip, TXT_DELETE_COLOURS))
        colors_delete_tail(m_set_color, m_laser_color, selection());
    List_Draw(&set_color_list);
    schedule_initmem_refresh("delete_tail_colors");
}

void win_main_emb_colors::click_needle(int needle)
{
    const int sel = selection();
    if (sel == COLORS_NO_SELECTION)
        return;
    // Starts as the current segment; colors_assign_needle may move it to the segment to edit next.
    int next = sel;
    const colors_needle_result r =
        colors_assign_needle(m_set_color, sel, needle, m_replace_state, set_color_list.total_data, &next);
    // The segment keeps its value and the user is told why. Returning here skips the redraw and
    // the preview refresh, as there is nothing new to show.
    if (r == COLORS_NEEDLE_BLOCKED) {
        const Color_Seg_Meta m = ParseColorSegByte(m_set_color[sel]);
        log::d("[LASER_DBG] needle select blocked: sel=%d seg_type=%d color=0x%02X", sel, m.type,
               m_set_color[sel]);
        if (app)
            app->show_pop(e_inf, TXT_NEEDLE_ON_SPECIAL_SEGMENT);
        return;
    }
    // After a plain assignment the selection and the blink go on to the next segment, so needles
    // can be keyed in one after another. Any other result leaves the selection alone and redraws
    // every row, since a replacement can change several.
    if (r == COLORS_NEEDLE_ASSIGNED) {
        List_SelectCurItem(&set_color_list, next);
        start_color_blink(selection());
        log::d("颜色设置完成: 当前区域=%d, 下一个编辑区域=%d", sel, next);
    } else {
        List_Draw(&set_color_list);
    }
    schedule_initmem_refresh("needle_assign_or_replace");
    invalidate_color_sub_views_for_feedback();
}

// ---- laser --------------------------------------------------------------------------

// The preview is built at once before the popup (the job stops), and the
// blink comes back afterwards on the same segment.
void win_main_emb_colors::on_laser()
{
    // Noted before the blink is stopped below, so that the end of the method knows whether to
    // bring it back.
    const bool blinked = m_blink_timer != nullptr;
    const int item = selection();
    // Waiting requests are dropped together with the running job, because the image is built in
    // full a few lines further down.
    m_pending_initmem = m_pending_initmem_blink_light = false;
    stop_initmem_timer();
    initmem_job_reset();
    stop_color_blink();
    InitMemColorImageBase();
    invalidate_color_sub_views_for_feedback();
    const int sel = selection();
    log::d("[LASER_DBG] btn_set_color_laser clicked, idx=%d", sel);
    // The popup opens only for a selected segment, and only a confirmed one leads to a redraw and
    // another rebuild.
    if (sel != COLORS_NO_SELECTION && laser_popup(sel)) {
        List_Draw(&set_color_list);
        schedule_initmem_refresh("laser_popup_save");
        invalidate_color_sub_views_for_feedback();
    }
    if (blinked)
        start_color_blink(item >= 0 && item < set_color_list.total_data ? item : selection());
}

// True when the popup was confirmed (the page's copies then changed).
bool win_main_emb_colors::laser_popup(int sel)
{
    log::d("[LASER_DBG] before popup: idx=%d color[idx]=0x%02X seg_type=%d", sel, m_set_color[sel],
           ParseColorSegByte(m_set_color[sel]).type);
    // The popup starts with the segment's own values if it has any, otherwise with the page's
    // session default. It edits this local copy, so cancelling leaves the page's arrays as they
    // were.
    _LASER_COLOR_INFO v = colors_laser_any(m_laser_color[sel]) ? m_laser_color[sel] : m_session_laser_default;
    if (!pop_laser_param_setting::Show(&v)) {
        log::d("[LASER_DBG] popup returned NO (cancelled), idx=%d color[idx]=0x%02X unchanged", sel,
               m_set_color[sel]);
        return false;
    }
    log::d("[LASER_DBG] popup returned YES: idx=%d param=(%d,%d,%d,%d)", sel, v.lasermaxlight,
           v.laserminlight, v.lasermaxspeed, v.laserminspeed);
    // The sequence is passed as well as the laser values, since confirming may change the
    // segment's byte. The session default goes in by pointer, so it can be updated for the next
    // segment without values.
    colors_laser_apply(m_set_color, m_laser_color, sel, v, &m_session_laser_default);
    log::d("[LASER_DBG] after popup: idx=%d color[idx]=0x%02X", sel, m_set_color[sel]);
    return true;
}
