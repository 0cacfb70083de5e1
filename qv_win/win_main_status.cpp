// The status column: the machine state, the design and its size, stitches
// and colours with the previous, current and next colour segment, the hoop,
// the frame position, needle, shaft angle and the remaining time.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_status.h"

#include <cmath>

#include "design/qv_embtime.h"
#include "design/qv_outline_mode.h"
#include "design/qv_stitch.h"
#include "design/qv_track.h"
#include "design/qv_work_time.h"
#include "drivers/qv_fbdev.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_hoop_state.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_palette.h"
#include "machine/qv_statistic.h"
#include "qv_win/win_main_base.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_main_preview.h"
#include "qv_zpp/qv_headless_job.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// The machine's needle bars (stitchnumber 0 to 14); a segment byte can name
// needles up to 63, which have no colour of their own.
constexpr uint8_t k_needle_bars_max = 15;

constexpr int TEXT_MAC_STATE_FIRST = 50932;  // 50932 + state: the state's name
constexpr uint32_t k_state_grey = 0x333333;
constexpr uint32_t k_state_red = 0xDF0000;
constexpr uint32_t k_state_green = 0x38A72F;
// States 0 to 6 have a name text; show_state leaves the last name standing for a higher number and
// changes only its colour.
constexpr uint8_t k_state_count = 7;
constexpr uint16_t k_break_beep_on = 100;  // ticks of the break beep
constexpr uint16_t k_break_beep_times = 1000;
constexpr uint16_t k_break_beep_step = 300;  // pause ticks per step of the setting
constexpr uint16_t k_finish_beep_times = 5;
constexpr uint16_t k_finish_beep_on = 100;
constexpr uint16_t k_finish_beep_off = 300;
// A changed area at least this wide, or as high as the next constant, makes the live track repaint
// the whole image instead of a part.
constexpr int k_dirty_whole_w = 1280;
constexpr int k_dirty_whole_h = 800;
constexpr uint32_t k_light_text = 0xFFFFFF;

// The column that shows the time accounting's total (the bound one).
main_status_column* s_column = nullptr;
// The sewn time in seconds, rounded, as last accounted.
uint32_t s_work_time = 0;

lv_color_t colour_of(bool missing)
{
    return lv_color_hex(missing ? STATUS_TEXT_MISSING : STATUS_TEXT_NORMAL);
}

// Accepts a null widget, so callers can pass the result of a lookup without testing it.
void colour(xtxt* t, bool missing)
{
    if (t)
        t->set_txt_color(colour_of(missing));
}

// Gives the figures of what is being sewn: the outline's own while the outline mode is on and its
// context valid, otherwise the design's. The reference points into global data, so take it afresh
// in each pass rather than keeping it across a mode change.
const _EMB_BASE& active_base_ui()
{
    if (Outline_IsEnabled() && g_outline_ctx.valid)
        return g_outline_ctx.outline_info.emb_base;
    return g_emb_info.emb_base;
}

// Without the outline mode n selects the segment, which lets the caller ask for a neighbour. In
// the outline mode n is ignored and color_index is used; a zero byte there falls back to the
// outline's first colour.
uint8_t active_color_seg_for_ui(int n, uint16_t color_index)
{
    if (!Outline_IsEnabled())
        return GetColorOfStitch(n);
    const uint8_t b = GetColorOfStitch(color_index);
    return b ? b : g_outline_ctx.outline_info.color[0];
}

// The segment's label on the colour of its needle (black for the others).
void set_color_seg_preview(xtxt* t, uint8_t byte)
{
    if (!t)
        return;
    // Stays 0 unless color_seg_label reports a needle, and 0 fails the range test below.
    uint8_t needle = 0;
    t->set_txt(color_seg_label(byte, &needle));
    uint32_t bg = 0;
    // Needles count from 1 and change_color from 0, so needle 1 reads entry 0. The upper bound
    // keeps a needle such as 40 from indexing past the bars.
    if (needle >= 1 && needle <= k_needle_bars_max)
        bg = Get216Color(static_cast<uint8_t>(g_emb_param.change_color[needle - 1])) & 0xFFFFFF;
    t->set_bg_color(lv_color_hex(bg));
    // Weighted brightness from 0 to 255, with red, green and blue counting 3:6:1. Yellow 0xFFFF00
    // gives 2295 / 10 = 229 and keeps the normal text; 0xDF0000 gives 669 / 10 = 66, below 140,
    // and gets the light text.
    const uint32_t luma = ((bg >> 16 & 0xFF) * 3 + (bg >> 8 & 0xFF) * 6 + (bg & 0xFF)) / 10;
    t->set_txt_color(lv_color_hex(luma < 140 ? k_light_text : STATUS_TEXT_NORMAL));
}

void set_none_preview(xtxt* t)
{
    set_color_seg_preview(t, 0);
}

// Rounds half up, then drops anything below 2 to zero: 1.4 becomes 1 and is returned as 0, while
// 1.5 becomes 2 and stays. A negative input also ends as 0, before the unsigned cast.
uint32_t emb_time_round_remain(double s)
{
    const double r = std::floor(s + 0.5);
    return r < 2 ? 0 : static_cast<uint32_t>(r);
}

// Converts seconds reckoned at speed 1000 to the given speed. If the clamp returns 80, the divisor
// is 800 and 600 s become 600000 / 800 = 750 s. Multiplying first keeps the precision of the
// whole-number division, which relies on the clamp never returning 0.
uint64_t emb_time_scale_to_speed(uint64_t s, uint16_t speed)
{
    return s == 0 ? 0 : s * 1000 / (EmbTimeClampSpeed10(speed) * 10);
}

// Three looks: the prepare state is grey without a picture, stop and thread break are red with
// picture 1, and the others are green with picture 0. Picture and text are handled separately, so
// either widget may be missing.
void show_state(ximg_mult* pic, xtxt* txt, uint8_t s)
{
    uint32_t c = k_state_green;
    if (s == MAC_STATE_PREPARE) {
        c = k_state_grey;
        if (pic)
            pic->hide();
    } else if (pic) {
        pic->set_img_id(s == MAC_STATE_STOP || s == MAC_STATE_BREAK_LINE ? 1 : 0);
        pic->show();
    }
    if (s == MAC_STATE_STOP || s == MAC_STATE_BREAK_LINE)
        c = k_state_red;
    if (txt) {
        txt->set_txt_color(lv_color_hex(c));
        if (s < k_state_count)
            txt->set_db_id(TEXT_MAC_STATE_FIRST + s);
    }
}

// A thread break is counted and beeped for; a design sewn to its end is
// counted and beeped for unless it repeats; the statistics are saved.
void count_state_change(uint8_t s)
{
    // Runs only from the paint pass on a real change of state, so showing the window again does
    // not count a break twice.
    _EMB_COUNT& n = g_emb_info.emb_count;
    if (s == MAC_STATE_BREAK_LINE) {
        // A break is counted even with breakbeep at 0, which only silences it. Otherwise the
        // setting stretches the pause between beeps: 2 gives 600 ticks.
        n.break_count++;
        if (g_emb_param.breakbeep)
            OpenSpeaker(k_break_beep_times, k_break_beep_on,
                        (uint16_t)(g_emb_param.breakbeep * k_break_beep_step));
    } else if (s == MAC_STATE_FINISHED && g_emb_param.completebeep && !g_emb_param.repeatemb) {
        n.finish_count++;
        OpenSpeaker(k_finish_beep_times, k_finish_beep_on, k_finish_beep_off);
    }
    // Reached on every change of state, not just on breaks and finishes, so the stitch count is
    // saved along with them. A failed write is only logged and the counters in memory stay as they
    // are.
    Statistic_SavStitches(n.stitch_count);
    Statistic_SavBreaklines(n.break_count);
    Statistic_SavCompletes(n.finish_count);
    if (!write_statistic_to_flash())
        log::d("[STAT] the statistics file was not written");
}

// A hoop type outside the table reads entry 0 instead of indexing past the end.
const _EMB_FRAME& hoop_of(uint8_t frame_type)
{
    return g_frame_param[frame_type < FRAME_TYPE_COUNT ? frame_type : 0];
}

}  // namespace

main_status_column::~main_status_column()
{
    // Lets go of the shared pointer only if it still names this column, since another one may have
    // been bound later. Without this, update_emb_total_time would write through a dead object.
    if (s_column == this)
        s_column = nullptr;
}

// Must run before the show and paint methods, which work on the pointers found here. The column
// bound last receives the remaining time.
void main_status_column::bind(xobj* r)
{
    txt_emb_total = find_widget<xtxt>(r, "txt_emb_total");
    txt_emb_name = find_widget<xtxt>(r, "txt_emb_name");
    txt_emb_name_dbid = find_widget<xtxt>(r, "txt_emb_name_dbid");
    txt_emb_rect = find_widget<xtxt>(r, "txt_emb_rect");
    txt_needle = find_widget<xtxt>(r, "txt_needle");
    txt_main_angle = find_widget<xtxt>(r, "txt_main_angle");
    txt_sti_cur = find_widget<xtxt>(r, "txt_sti_cur");
    txt_sti_tol = find_widget<xtxt>(r, "txt_sti_tol");
    line_sti_line = find_widget<xline>(r, "line_sti_line");
    txt_col = find_widget<xtxt>(r, "txt_col");
    img_mult_mac_state = find_widget<ximg_mult>(r, "img_mult_mac_state");
    txt_mac_state = find_widget<xtxt>(r, "txt_mac_state");
    txt_col_last = find_widget<xtxt>(r, "txt_col_last");
    txt_col_curr = find_widget<xtxt>(r, "txt_col_curr");
    txt_col_next = find_widget<xtxt>(r, "txt_col_next");
    txt_frame_name = find_widget<xtxt>(r, "txt_frame_name");
    txt_frame_rect = find_widget<xtxt>(r, "txt_frame_rect");
    txt_ax = find_widget<xtxt>(r, "txt_ax");
    txt_ay = find_widget<xtxt>(r, "txt_ay");
    txt_px = find_widget<xtxt>(r, "txt_px");
    txt_py = find_widget<xtxt>(r, "txt_py");
    s_column = this;
}

// Writes these three groups unconditionally and refills the remembered values that the paint
// methods compare against. Remaining time, shaft angle and needle have their own show methods.
void main_status_column::show_all(const _MAC_STATE& st)
{
    show_win_main_emb_info(st);
    show_win_main_color_info(st);
    show_win_main_coor_info(st);
}

// Reads the text back from the widget, so it is exactly what the operator sees; without the widget
// it is empty.
std::string main_status_column::colour_counter_text() const
{
    return txt_col ? txt_col->txt() : std::string();
}

// ---- design ---------------------------------------------------------------------------

void main_status_column::show_design_size()
{
    // The width is the extent on the negative side plus that on the positive side: 400 and 600
    // give 1000, in tenths of a millimetre. The height is formed alike, and a zero in either one
    // marks the size as missing.
    const _EMB_BASE& b = g_emb_info.emb_base;
    val_emb_info_wide = (uint32_t)b.cur_xnegative + b.cur_xplusa;
    val_emb_info_high = (uint32_t)b.cur_ynegative + b.cur_yplusa;
    set_widget_text(txt_emb_rect, format_size_01mm(val_emb_info_wide, val_emb_info_high,
                                                   g_emb_param.unitconvertmode, true));
    colour(txt_emb_rect, val_emb_info_wide == 0 || val_emb_info_high == 0);
}

void main_status_column::show_colour_counter(uint32_t shown, uint16_t colours)
{
    colour(txt_col, colours == 0);
    set_widget_text(txt_col, tprintf("%u/%u", shown, colours));
}

// Draws from the remembered counts only, so the caller must update val_emb_info_sti and
// val_emb_info_st_totle first. A total of 0 marks both numbers and the line between them as
// missing.
void main_status_column::show_stitches()
{
    const bool missing = val_emb_info_st_totle == 0;
    if (line_sti_line)
        line_sti_line->set_bg_color(colour_of(missing));
    colour(txt_sti_tol, missing);
    colour(txt_sti_cur, missing);
    set_widget_text(txt_sti_tol, tprintf("%u", val_emb_info_st_totle));
    set_widget_text(txt_sti_cur, tprintf("%u", val_emb_info_sti));
}

void main_status_column::show_win_main_emb_info(const _MAC_STATE&)
{
    show_design_size();
    const _EMB_BASE& b = g_emb_info.emb_base;
    // Memory number 0 stands for no design. The file name and the fixed text then change places,
    // so exactly one of the two is asked to show.
    const bool loaded = b.mem_No != 0;
    show_widget(txt_emb_name, loaded);
    show_widget(txt_emb_name_dbid, !loaded);
    if (loaded)
        set_widget_text(txt_emb_name, tprintf("%s", g_emb_info.filename));
    // Stitches and colours come from the active track and its base, thus from the outline in
    // outline mode, while name and size above stay those of the design.
    const _EMB_TRACK* t = Outline_GetActiveTrack();
    const _EMB_BASE& a = active_base_ui();
    val_emb_info_sti = t->needles;
    val_emb_info_st_totle = a.cur_stitches;
    show_stitches();
    val_emb_info_col = t->color;
    cur_color_bak = a.cur_colors;
    // the counter of the colour sewn: 0 before the first stitch
    show_colour_counter(t->color == 0 && t->needles == 0 ? 0 : t->color + 1u, a.cur_colors);
}

// Has to run before paint_win_main_draw_sti in a pass: it compares the needle count with
// val_emb_info_sti, and that method overwrites the value. In the other order the counter would
// miss the first stitch.
void main_status_column::paint_win_main_emb_info(const _MAC_STATE&)
{
    const _EMB_BASE& b = g_emb_info.emb_base;
    if ((uint32_t)b.cur_xnegative + b.cur_xplusa != val_emb_info_wide ||
        (uint32_t)b.cur_ynegative + b.cur_yplusa != val_emb_info_high)
        show_design_size();
    const _EMB_TRACK* t = Outline_GetActiveTrack();
    const _EMB_BASE& a = active_base_ui();
    if (t->color != val_emb_info_col) {
        val_emb_info_col = t->color;
        show_colour_counter(t->color == 0 && t->needles == 0 ? 0 : t->color + 1u, a.cur_colors);
    } else if (t->color == 0 && t->needles != val_emb_info_sti) {
        // Within the first colour the colour index stays 0 while the counter must still go from 0
        // to 1 at the first stitch, and back to 0 when the track returns to its start.
        show_colour_counter(t->needles == 0 ? 0 : 1, a.cur_colors);
    }
    if (a.cur_colors != cur_color_bak) {
        cur_color_bak = a.cur_colors;
        show_colour_counter(val_emb_info_col + 1, a.cur_colors);
    }
    if (a.cur_stitches != val_emb_info_st_totle) {
        val_emb_info_st_totle = a.cur_stitches;
        set_widget_text(txt_sti_tol, tprintf("%u", val_emb_info_st_totle));
    }
}

// ---- machine state and colour segments -----------------------------------------------------

void main_status_column::show_colour_segments(const _MAC_STATE& st)
{
    val_emb_color_index = st.color_index;
    const int i = val_emb_color_index;
    // Remembered so that the paint pass notices a switch of the outline mode even when the colour
    // index stays the same.
    m_last_outline_mode = Outline_IsEnabled();
    if (m_last_outline_mode) {
        // An outline is shown as one segment, so its neighbours are set to the empty byte 0.
        set_none_preview(txt_col_last);
        set_none_preview(txt_col_next);
        set_color_seg_preview(txt_col_curr, active_color_seg_for_ui(i, st.color_index));
        return;
    }
    set_color_seg_preview(txt_col_curr, active_color_seg_for_ui(i, st.color_index));
    // The first segment has no predecessor; the test keeps index -1 from being looked up.
    if (i == 0)
        set_none_preview(txt_col_last);
    else
        set_color_seg_preview(txt_col_last, active_color_seg_for_ui(i - 1, st.color_index));
    set_color_seg_preview(txt_col_next, active_color_seg_for_ui(i + 1, st.color_index));
}

void main_status_column::show_win_main_color_info(const _MAC_STATE& st)
{
    // Set before log_state, which reads the member and not st. Unlike the paint method, this one
    // neither counts nor beeps.
    val_emb_mac_state = st.mac_state;
    show_state(img_mult_mac_state, txt_mac_state, val_emb_mac_state);
    log_state(st);
    show_colour_segments(st);
}

// The engineer's line of each machine state the column shows, once per change
// (also when the window is shown again in another state).
void main_status_column::log_state(const _MAC_STATE& st)
{
    // Compares with its own copy because val_emb_mac_state is already overwritten by the time this
    // runs.
    if (val_emb_mac_state == m_logged_mac_state)
        return;
    m_logged_mac_state = val_emb_mac_state;
    const _EMB_TRACK* t = Outline_GetActiveTrack();
    log::d("[MAIN] machine state %u at word %u: %u of %u stitches, colour %u of %u", val_emb_mac_state,
           st.cur_stitch, t->needles, active_base_ui().cur_stitches, st.color_index + 1u,
           active_base_ui().cur_colors);
    if (val_emb_mac_state == MAC_STATE_FINISHED)
        log::d("[MAIN] design sewn to its end: %u words, hash %08x", Outline_GetActiveStitchTotal(),
               headless_design_hash());
}

void main_status_column::paint_win_main_color_info(const _MAC_STATE& st)
{
    if (st.mac_state != val_emb_mac_state) {
        // Tests the state being left, so it must precede the assignment below. Closing the speaker
        // also has to come before count_state_change, which may start the beep of the new state;
        // the other way round that beep would be cut off at once.
        if (val_emb_mac_state == MAC_STATE_BREAK_LINE || val_emb_mac_state == MAC_STATE_FINISHED)
            CloseSpeaker();
        val_emb_mac_state = st.mac_state;
        show_state(img_mult_mac_state, txt_mac_state, val_emb_mac_state);
        log_state(st);
        count_state_change(val_emb_mac_state);
    }
    if (st.color_index != val_emb_color_index || Outline_IsEnabled() != m_last_outline_mode)
        show_colour_segments(st);
}

// ---- hoop and position ----------------------------------------------------------------------

// "Hoop C" in the operator's language; the hoop is remembered as the
// stored one once the board reports it.
void main_status_column::show_hoop(const _MAC_STATE& st)
{
    val_frame_type = st.frame_type;
    // The hoop's name is composed for one language, so the language is kept and
    // paint_win_main_coor_info rebuilds the name when it changes.
    m_frame_lang = xtxt::lang_id();
    // If the language's pattern cannot be shown, the plain hoop name is written instead.
    if (!show_db_pattern(txt_frame_name, TEXT_HOOP_NAME, hoop_short_name(val_frame_type)))
        set_widget_text(txt_frame_name, hoop_name(val_frame_type));
    if (g_output_sci.cmd_type == LINK_READY)
        store_frame_type(val_frame_type);
}

void main_status_column::show_win_main_coor_info(const _MAC_STATE& st)
{
    const uint16_t unit = g_emb_param.unitconvertmode;
    show_hoop(st);
    const _EMB_FRAME& hoop = hoop_of(val_frame_type);
    // A negative hoop size counts as 0, which would otherwise turn into a huge unsigned number; 0
    // then marks the size as missing.
    val_frame_wide = hoop.x_size > 0 ? (uint32_t)hoop.x_size : 0;
    val_frame_high = hoop.y_size > 0 ? (uint32_t)hoop.y_size : 0;
    set_widget_text(txt_frame_rect, format_size_mm(val_frame_wide, val_frame_high, unit, true));
    colour(txt_frame_rect, val_frame_wide == 0 || val_frame_high == 0);
    // The first pair is the frame's position relative to the design's start, the second the
    // absolute one: at 1500 with a start of 500 they read 1000 and 1500.
    val_coor_ax = st.abs_frame_x - g_emb_info.emb_base.xstart;
    val_coor_ay = st.abs_frame_y - g_emb_info.emb_base.ystart;
    set_widget_text(txt_ax, format_len_01mm(val_coor_ax, unit, false));
    set_widget_text(txt_ay, format_len_01mm(val_coor_ay, unit, false));
    val_coor_px = st.abs_frame_x;
    val_coor_py = st.abs_frame_y;
    set_widget_text(txt_px, format_len_01mm(val_coor_px, unit, false));
    set_widget_text(txt_py, format_len_01mm(val_coor_py, unit, false));
}

void main_status_column::paint_win_main_coor_info(const _MAC_STATE& st)
{
    const uint16_t unit = g_emb_param.unitconvertmode;
    // Comes first because it renews val_frame_type, from which the hoop's size is looked up next.
    if (st.frame_type != val_frame_type || m_frame_lang != xtxt::lang_id())
        show_hoop(st);
    const _EMB_FRAME& hoop = hoop_of(val_frame_type);
    const uint32_t w = hoop.x_size > 0 ? (uint32_t)hoop.x_size : 0,
                   h = hoop.y_size > 0 ? (uint32_t)hoop.y_size : 0;
    // The size is compared by itself, not by hoop type, so a changed table entry of the same hoop
    // also reaches the screen.
    if (w != val_frame_wide || h != val_frame_high) {
        val_frame_wide = w;
        val_frame_high = h;
        set_widget_text(txt_frame_rect, format_size_mm(w, h, unit, true));
        colour(txt_frame_rect, w == 0 || h == 0);
    }
    const int32_t ax = st.abs_frame_x - g_emb_info.emb_base.xstart;
    const int32_t ay = st.abs_frame_y - g_emb_info.emb_base.ystart;
    // Compares relative positions, so the design in the hoop is redrawn both when the frame moves
    // and when the design's start is changed under a resting frame.
    if (ax != val_coor_ax || ay != val_coor_ay) {
        m_preview.follow_frame_move(st);
        val_coor_ax = ax;
        val_coor_ay = ay;
        set_widget_text(txt_ax, format_len_01mm(ax, unit, false));
        set_widget_text(txt_ay, format_len_01mm(ay, unit, false));
    }
    if (st.abs_frame_x != val_coor_px) {
        val_coor_px = st.abs_frame_x;
        set_widget_text(txt_px, format_len_01mm(val_coor_px, unit, false));
    }
    if (st.abs_frame_y != val_coor_py) {
        val_coor_py = st.abs_frame_y;
        set_widget_text(txt_py, format_len_01mm(val_coor_py, unit, false));
    }
}

// ---- the live track and the counters -------------------------------------------------------------

void main_status_column::paint_win_main_draw_sti(const _MAC_STATE& st, bool is_write_display_memory)
{
    const ENUM_SUB_VIEW v = win_main_base::sub_view;
    // These pages show pictures of their own, so the outline is not drawn live while one of them
    // is open.
    const bool own_layer = v == VIEW_EMB_COLORS || v == VIEW_EMB_DEVIDE || v == VIEW_EMB_COMBINE;
    if (Outline_IsEnabled() && !own_layer)
        Outline_RealtimeDisplayByMode(st.cur_stitch, TRACK_NO_LIMIT);
    _EMB_TRACK* t = Outline_GetActiveTrack();
    // The needle marker, counters and image are touched only when the count moved, in either
    // direction.
    if (t->needles != val_emb_info_sti) {
        val_emb_info_sti = t->needles;
        m_preview.drawembstitches(st);
        show_stitches();
        // A total of 0 is no end, or an empty design would report 0 of 0. The flag logs the end
        // once and is cleared when the count leaves it, so sewing again logs again.
        const bool at_end = val_emb_info_st_totle != 0 && val_emb_info_sti == val_emb_info_st_totle;
        if (at_end && !m_counted_to_end)
            log::d("[MAIN] counters: %u of %u stitches, colour %u of %u", val_emb_info_sti,
                   val_emb_info_st_totle, t->color + 1u, active_base_ui().cur_colors);
        m_counted_to_end = at_end;
        const RECT& r = t->rect;
        // The edges are inclusive: left 10 and right 19 make a width of 10.
        const int32_t w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        ximg* img = win_main_base::mp_img_work;
        if (!img) {
        } else if (w >= k_dirty_whole_w || h >= k_dirty_whole_h || (r.left == 0 && r.top == 0)) {
            img->invalidate();
        } else if (is_write_display_memory) {
            if (w > 0 && h > 0)
                img->qv_invalidate(Rect(r.left, r.top, w, h), g_disp_drv);
        } else {
            img->invalidate();
        }
        // Emptied once used, even without an image, so the next pass gathers only new changes.
        t->rect = TRACK_RECT_EMPTY;
    }
    // Stands outside the count test because the speed can change the remaining time without a new
    // stitch.
    show_remaining_time_if_changed(st);
}

// ---- remaining time ----------------------------------------------------------------------------------

uint32_t main_status_column::get_estimated_remaining_time_sec_ui(const _MAC_STATE& st)
{
    // The design itself has its own time model. Only a valid outline needs the estimate that
    // follows.
    if (!Outline_IsEnabled() || !g_outline_ctx.valid)
        return emb_time_round_remain(EmbTimeRemainingSec(&g_emb_time_all, &g_emb_time_work, st.maxes_speed));
    const uint64_t n = g_emb_info.emb_base.cur_stitches;
    const uint64_t total = (uint64_t)(EmbTimeBucketsSec(&g_emb_time_all) + 0.5f);
    const uint64_t a = active_base_ui().cur_stitches;
    // Capped at the total so that the unsigned a - d cannot wrap below zero.
    const uint64_t d = std::min<uint64_t>(Outline_GetActiveTrack()->needles, a);
    uint64_t s;
    if (n != 0 && a != 0) {
        // The outline gets its share of the design's time by stitches. With 1200 s for 6000
        // stitches and 150 of 600 outline stitches sewn, 1200 * 450 / 6000 leaves 90 s before
        // scaling to the speed.
        s = emb_time_scale_to_speed(total * (a - d) / n, st.maxes_speed);
    } else {
        const double sewn = std::floor(EmbTimeBucketsSec(&g_emb_time_work) + 0.5);
        // Without stitch counts the sewn time is taken off the total, stopping at 0 when more was
        // sewn than planned.
        s = emb_time_scale_to_speed(total > sewn ? (uint64_t)(total - sewn) : 0, st.maxes_speed);
    }
    return emb_time_round_remain((double)std::min<uint64_t>(s, EMB_TIME_MAX_SEC));
}

// Writes the time unconditionally and stores the three inputs from which
// show_remaining_time_if_changed later decides whether to reckon again.
void main_status_column::show_remaining_time(const _MAC_STATE& st)
{
    s_work_time = (uint32_t)g_emb_work_time_sec;
    m_work_time_bak = s_work_time;
    m_time_speed_bak = st.maxes_speed;
    m_time_total_bak = (uint32_t)(EmbTimeBucketsSec(&g_emb_time_all) + 0.5f);
    m_emb_all_time = get_estimated_remaining_time_sec_ui(st);
    update_emb_total_time(m_emb_all_time);
}

void main_status_column::show_remaining_time_if_changed(const _MAC_STATE& st)
{
    s_work_time = (uint32_t)g_emb_work_time_sec;
    const uint32_t total = (uint32_t)(EmbTimeBucketsSec(&g_emb_time_all) + 0.5f);
    if (s_work_time == m_work_time_bak && st.maxes_speed == m_time_speed_bak && total == m_time_total_bak)
        return;
    // Stored even if the result turns out the same, so the estimate is not repeated until an input
    // changes again.
    m_work_time_bak = s_work_time;
    m_time_speed_bak = st.maxes_speed;
    m_time_total_bak = total;
    const uint32_t remain = get_estimated_remaining_time_sec_ui(st);
    // Different inputs can round to the same second; the text is then left alone.
    if (remain != m_emb_all_time) {
        m_emb_all_time = remain;
        update_emb_total_time(remain);
    }
}

// ---- shaft angle and needle ---------------------------------------------------------------------------

void main_status_column::show_angle_and_needle(const _MAC_STATE& st)
{
    val_main_angle = st.maxis_angle;
    set_widget_text(txt_main_angle, shaft_angle_text(val_main_angle));
    // The missing-value colour serves as a warning here: the shaft is away from its home angle, or
    // below, the needle number is 0.
    colour(txt_main_angle, val_main_angle != SHAFT_ANGLE_HOME);
    val_mac_needle = st.cur_needle;
    set_widget_text(txt_needle, tprintf("%02u", val_mac_needle));
    colour(txt_needle, val_mac_needle == 0);
}

void main_status_column::paint_angle_and_needle(const _MAC_STATE& st)
{
    if (st.maxis_angle != val_main_angle || st.cur_needle != val_mac_needle)
        show_angle_and_needle(st);
}

// ---- time accounting ----------------------------------------------------------------------------------

void main_status_column::clear_pattern_work_sti()
{
    // Cleared together with the accounting so that the copy here does not keep the old design's
    // time.
    s_work_time = 0;
    emb_work_time_clear();
}

void main_status_column::paint_add_sti_len(int16_t dx, int16_t dy)
{
    emb_work_time_add(dx, dy);
}

void main_status_column::paint_sub_sti_len(int16_t dx, int16_t dy)
{
    emb_work_time_sub(dx, dy);
}

float main_status_column::get_adjusted_time()
{
    const float s = emb_work_time_adjust();
    // Only the copy is rounded, 89.6 to 90; the caller receives the unrounded seconds.
    s_work_time = (uint32_t)(s + 0.5f);
    return s;
}

void main_status_column::update_emb_total_time(uint32_t total_sec)
{
    // Capped before the split, so the stored hours and the shown text agree.
    if (total_sec > EMB_TIME_MAX_SEC)
        total_sec = EMB_TIME_MAX_SEC;
    // 3725 s become 1 hour, 62 % 60 = 2 minutes and 5 seconds.
    g_emb_time_all.total_hour = total_sec / 3600;
    g_emb_time_all.total_min = total_sec / 60 % 60;
    g_emb_time_all.total_sec = total_sec % 60;
    // Goes through the bound column; with none bound, only the stored hours, minutes and seconds
    // change.
    if (s_column && s_column->txt_emb_total)
        s_column->txt_emb_total->set_txt(remaining_time_text(total_sec));
}
