// The lettering window: the inputs and their limits, the keyboards by
// lettering language, the free and the size-fixed build, the preview and
// the size texts, and saving the design with its sidecar.
//
// Threads: main-loop thread only.
#include "qv_win/win_pattern_zmk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "design/qv_emb_store.h"
#include "design/qv_embdecode.h"
#include "design/qv_render.h"
#include "design/qv_sidecar.h"
#include "design/qv_zmkfit.h"
#include "design/qv_zmklayout.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "qv_bsp/qv_keyboard_manager.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_kb.h"
#include "qv_pop/pop_kb_ara.h"
#include "qv_pop/pop_kb_chi.h"
#include "qv_pop/pop_kb_rus.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"

// Builds an embroidery design from typed text and shows, measures and stores it. Keyboard text
// ends up as UTF-16LE codes in g_zmk_param.character, beside the font and spacing settings; each
// change then goes through build_and_preview, which loads the font, builds g_zmk_emb, draws it and
// refreshes the sizes. Width and height edits start from the size of the design last built, so
// they need one to exist, and they switch the build to its size-fixed form through the m_fix
// members. Saving writes the built design as it stands, with a thumbnail drawn separately. OnInit
// must run before the window is shown, as it finds the widgets and sets up the memory.
QV_REGISTER_WIN(win_pattern_zmk);

// True from OnShow to OnHide. The hook below publishes its address, not its value, so a reader of
// g_win_state sees each change without being told.
bool win_pattern_zmk::g_zmk_status = false;
// the Latin keyboard chooses its layout by it
static win_state_bind s_zmk_status_hook([] { g_win_state.zmk_status = &win_pattern_zmk::g_zmk_status; });
// Work memory for the lettering code, handed over with its size in OnInit. Being static, it
// outlives that call and the window object.
uint8_t win_pattern_zmk::zmk_mem[ZMK_MEM_SIZE];
uint8_t win_pattern_zmk::load_zmk_mem[ZMK_LOAD_MEM_SIZE];
xtxt* win_pattern_zmk::txt_zmk_title = nullptr;

namespace
{

// The font of each lettering language (Latin starts at its first font).
const uint8_t k_language_font[ZMK_LANGUAGES] = {e_zmk0, e_zmk8, e_zmk9, e_zmk10};
// The preview's colours, one per colour block, by palette index.
const uint8_t k_preview_colors[15] = {187, 5, 30, 210, 71, 154, 6, 36, 69, 120, 129, 209, 215, 0, 198};
// Bytes in one DST stitch record; load_zmk_image walks the file in steps of this size.
constexpr int k_record = 3;
constexpr int k_margin = 2;  // the preview's border in pixels

// Returns null both when the name is absent and when the widget has another type, since
// dynamic_cast fails on a mismatch. The window keeps running without it, so users of the result
// test for null.
template <class T>
T* widget(xobj* root, const char* name)
{
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("lettering window: no widget %s", name);
    return w;
}

// Also true for an empty string, because then no character other than a space is found either.
bool all_spaces(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

// The text is empty when its first 16-bit code is zero, so both bytes are tested: the letter A is
// stored as 0x41 0x00 and one of its bytes is zero too.
bool text_empty()
{
    return g_zmk_param.character[0] == 0 && g_zmk_param.character[1] == 0;
}

// A length in 0.1 mm as the window shows it.
std::string format_len_01mm(int len_01mm, uint16_t unit_mode, bool with_unit)
{
    // A length of 254 gives "25.4" in millimetres and "1.00" in inches (mode 1).
    char s[48];
    if (unit_mode == 1)
        snprintf(s, sizeof(s), with_unit ? "%.2f in" : "%.2f", len_01mm / 10.0 / 25.4);
    else
        snprintf(s, sizeof(s), with_unit ? "%.1f mm" : "%.1f", len_01mm / 10.0);
    return s;
}

std::string tenths(int v)
{
    // For values stored in tenths: 125 becomes "12.5".
    return tprintf("%.1f", v / 10.0);
}

void set_caption(qvbtn2* b, const std::string& text)
{
    if (b)
        b->set_txt(text);
}

template <class V>
bool keypad(KBD_NBYTE kind, V* value, int max, int min, int decimals)
{
    // The maximum comes before the minimum, and decimals places the point, so a field in tenths is
    // passed unscaled with 1. The entry is written through value, so kind has to match the width
    // of the variable pointed to.
    return app && app->show_pop(e_number, kind, value, max, min, decimals);
}

}  // namespace

// ---- building -------------------------------------------------------------------------------

void win_pattern_zmk::OnInit()
{
    // Must come first: preview_w and preview_h below read the size of img_font and give 0 until it
    // is found.
    find_widgets();
    init_zmk_mem(zmk_mem, sizeof(zmk_mem), load_zmk_mem, sizeof(load_zmk_mem));
    init_zmk_param(&g_zmk_param);
    m_font_wide = 0;
    clear_size_mode();
    const int w = preview_w(), h = preview_h();
    // The descriptor only points at the pixels, four bytes each: a 200 by 100 preview takes 80000
    // bytes. It is a member so that it stays in place after OnInit returns.
    m_lv_dsc_font.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    m_lv_dsc_font.header.w = (uint32_t)w;
    m_lv_dsc_font.header.h = (uint32_t)h;
    m_lv_dsc_font.data_size = (uint32_t)(w * h * 4);
    m_lv_dsc_font.data = get_zmk_image();
    // Zero bytes also mean zero alpha, so the preview starts fully transparent.
    if (get_zmk_image())
        memset(get_zmk_image(), 0, m_lv_dsc_font.data_size);
    if (img_font && get_zmk_image())
        img_font->set_dsc(&m_lv_dsc_font);
}

void win_pattern_zmk::find_widgets()
{
    // The names must match those in the window's layout. A name that is not found is logged and
    // leaves a null member, which helpers such as set_caption and preview_w allow for.
    xobj* r = p_xwin;
    txt_zmk_title = widget<xtxt>(r, "txt_zmk_title");
    btn_pattern = widget<qvbtn2>(r, "btn_pattern");
    btn_usb = widget<qvbtn2>(r, "btn_usb");
    btn_font = widget<qvbtn2>(r, "btn_font");
    btn_paintview = widget<qvbtn2>(r, "btn_paintview");
    btn_font_back = widget<qvbtn2>(r, "btn_font_back");
    btn_font_save = widget<qvbtn2>(r, "btn_font_save");
    btn_txt_font_zh_and_en = widget<qvbtn2>(r, "btn_txt_font_zh_and_en");
    btn_txt_font_other = widget<qvbtn2>(r, "btn_txt_font_other");
    btn_font_high_left = widget<qvbtn2>(r, "btn_font_high_left");
    txt_font_high = widget<qvbtn2>(r, "txt_font_high");
    btn_font_high_right = widget<qvbtn2>(r, "btn_font_high_right");
    btn_font_wide_left = widget<qvbtn2>(r, "btn_font_wide_left");
    txt_font_wide = widget<qvbtn2>(r, "txt_font_wide");
    btn_font_wide_right = widget<qvbtn2>(r, "btn_font_wide_right");
    btn_font_distance_left = widget<qvbtn2>(r, "btn_font_distance_left");
    txt_font_distance = widget<qvbtn2>(r, "txt_font_distance");
    btn_font_distance_right = widget<qvbtn2>(r, "btn_font_distance_right");
    btn_font_slope_left = widget<qvbtn2>(r, "btn_font_slope_left");
    txt_font_slope = widget<qvbtn2>(r, "txt_font_slope");
    btn_font_slope_right = widget<qvbtn2>(r, "btn_font_slope_right");
    btn_font_dline_left = widget<qvbtn2>(r, "btn_font_dline_left");
    txt_font_dline = widget<qvbtn2>(r, "txt_font_dline");
    btn_font_dline_right = widget<qvbtn2>(r, "btn_font_dline_right");
    btn_font_repair_left = widget<qvbtn2>(r, "btn_font_repair_left");
    txt_font_repair = widget<qvbtn2>(r, "txt_font_repair");
    btn_font_repair_right = widget<qvbtn2>(r, "btn_font_repair_right");
    btn_font_blinew_left = widget<qvbtn2>(r, "btn_font_blinew_left");
    txt_font_blinew = widget<qvbtn2>(r, "txt_font_blinew");
    btn_font_blinew_right = widget<qvbtn2>(r, "btn_font_blinew_right");
    switch_font_color = widget<xswitch>(r, "switch_font_color");
    btn_zmk_type_left = widget<qvbtn2>(r, "btn_zmk_type_left");
    img_mult_zmk_type = widget<ximg_mult>(r, "img_mult_zmk_type");
    btn_zmk_type_right = widget<qvbtn2>(r, "btn_zmk_type_right");
    btn_zmk_language_left = widget<qvbtn2>(r, "btn_zmk_language_left");
    img_mult_zmk_language = widget<ximg_mult>(r, "img_mult_zmk_language");
    btn_zmk_language_right = widget<qvbtn2>(r, "btn_zmk_language_right");
    txt_zmk_size = widget<xtxt>(r, "txt_zmk_size");
    img_font = widget<ximg>(r, "img_font");
}

int win_pattern_zmk::preview_w() const
{
    return img_font ? img_font->w() : 0;
}

int win_pattern_zmk::preview_h() const
{
    return img_font ? img_font->h() : 0;
}

// ---- visits ---------------------------------------------------------------------------------

void win_pattern_zmk::OnShow()
{
    // The view variable belongs to the design browser and is shared, so it has to say that
    // lettering is now on screen.
    win_pattern_udisk::win_pattern_view = WIN_PATTERN_ZMK;
    pop_kb::s_utf8_old.clear();
    pop_kb::set_txt("");
    g_zmk_status = true;
    // Each visit starts from default parameters and no design; text and sizes from the last visit
    // are dropped. The parameters must be reset before show_parameters and show_pictures display
    // them.
    init_zmk_param(&g_zmk_param);
    // Zeroing also clears file_size and file_buff, which makes writezmk refuse to save until a new
    // design is built.
    memset(&g_zmk_emb, 0, sizeof(g_zmk_emb));
    update_zmk_size_text();
    init_zmk_image(&g_zmk_image, preview_w(), preview_h(), 0, 0);
    set_widget_state(btn_font_save, QV_STATE_DISABLE);
    set_widget_state(btn_txt_font_zh_and_en, QV_STATE_DEFAULT);
    show_text(ZMK_PLACEHOLDER);
    show_widget(btn_txt_font_zh_and_en, true);
    show_widget(btn_txt_font_other, false);
    clear_size_mode();
    update_font_wh_text();
    g_zmk_param.color = 0;
    g_zmk_param.zmk_type = 0;
    g_zmk_param.zmk_language = 0;
    show_parameters();
    show_pictures();
    for (qvbtn2* tab : {btn_pattern, btn_usb, btn_paintview})
        set_widget_state(tab, QV_STATE_DEFAULT);
    set_widget_state(btn_font, QV_STATE_DISABLE);
    if (img_font)
        img_font->invalidate();
    pop_kb_chi::lock_language(0);
    pop_kb_chi::lock_language(1);
    pop_kb_rus::lock_language();
}

void win_pattern_zmk::OnHide()
{
    // Undoes what OnShow set up: the flag the Latin keyboard looks at and the language locks,
    // which would otherwise stay in force for other windows.
    g_zmk_status = false;
    pop_kb_chi::unlock_language();
    pop_kb_rus::unlock_language();
}

void win_pattern_zmk::OnPaint()
{
    if (!btn_font_save)
        return;
    // The save button follows the text on each paint, so no code that changes the text has to
    // update it. Only the default and disabled states are exchanged; any other state, such as
    // pressed, is left alone so a press in progress is not lost.
    const bool disabled = btn_font_save->get_state() == QV_STATE_DISABLE;
    if (text_empty() && btn_font_save->get_state() == QV_STATE_DEFAULT)
        btn_font_save->set_state(QV_STATE_DISABLE);
    else if (!text_empty() && disabled)
        btn_font_save->set_state(QV_STATE_DEFAULT);
}

// ---- texts ------------------------------------------------------------------------------------

void win_pattern_zmk::show_text(const std::string& text)
{
    // Both text buttons get the caption although one is hidden, so switching between them shows
    // the same text.
    set_caption(btn_txt_font_zh_and_en, text);
    set_caption(btn_txt_font_other, text);
}

void win_pattern_zmk::update_zmk_size_text()
{
    // A size under 1 means there is no design, and the text is cleared so that no old size stays
    // on screen.
    const int w = cur_width(), h = cur_height();
    if (w < 1 || h < 1) {
        set_widget_text(txt_zmk_size, "");
        return;
    }
    const uint16_t unit = g_emb_param.unitconvertmode;
    set_widget_text(txt_zmk_size,
                    "w:" + format_len_01mm(w, unit, false) + "  h:" + format_len_01mm(h, unit, false));
}

void win_pattern_zmk::update_font_wh_text()
{
    const int w = cur_width(), h = cur_height();
    // Without a design there is no size to scale from, so the size buttons are disabled as well as
    // showing 0.0. They come back with the next successful build.
    const bool none = w < 1 || h < 1;
    set_caption(txt_font_wide, none ? "0.0" : tenths(w));
    set_caption(txt_font_high, none ? "0.0" : tenths(h));
    for (qvbtn2* b : {txt_font_wide, txt_font_high, btn_font_wide_left, btn_font_wide_right,
                      btn_font_high_left, btn_font_high_right})
        set_widget_state(b, none ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

void win_pattern_zmk::show_parameters()
{
    // All these values are stored in tenths except the slope, which is a whole number, so a gap of
    // 15 shows as 1.5.
    set_caption(txt_font_distance, tenths(g_zmk_param.gap));
    set_caption(txt_font_slope, tprintf("%d", (int)g_zmk_param.angle));
    set_caption(txt_font_dline, tenths(g_zmk_param.marginbottom));
    set_caption(txt_font_repair, tenths(g_zmk_param.improve));
    set_caption(txt_font_blinew, tenths(g_zmk_param.density));
    set_widget_state(switch_font_color, g_zmk_param.color ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

void win_pattern_zmk::show_pictures()
{
    if (img_mult_zmk_type)
        img_mult_zmk_type->set_img_id(g_zmk_param.zmk_type);
    if (img_mult_zmk_language)
        img_mult_zmk_language->set_img_id(g_zmk_param.zmk_language);
}

void win_pattern_zmk::clear_size_mode()
{
    // Returns build_font_flower_dispatch to the free build, where the size is whatever the
    // parameters give. The other fields matter only while m_size_fixed is true.
    m_size_fixed = false;
    m_fix_axis = 0;
    m_fix_target = 0;
    m_fix_dir = 0;
}

void win_pattern_zmk::reset_inputs_and_state()
{
    // Used when the text was confirmed blank. The caller clears the character codes; this drops
    // the design, the preview, the size mode and the colour switch, while font, language and
    // spacings stay as chosen.
    memset(&g_zmk_emb, 0, sizeof(g_zmk_emb));
    update_zmk_size_text();
    init_zmk_image(&g_zmk_image, preview_w(), preview_h(), 0, 0);
    clear_size_mode();
    update_font_wh_text();
    g_zmk_param.color = 0;
    show_parameters();
    show_pictures();
    if (img_font)
        img_font->invalidate();
}

// ---- the keyboards ----------------------------------------------------------------------------

void win_pattern_zmk::btn_txt_font_kind_process()
{
    // Languages 0 and 1 share one keyboard class, which must be locked to the right one before it
    // opens. The text is taken only when the keyboard call returns true, so a cancelled entry
    // leaves the design unchanged.
    switch (g_zmk_param.zmk_language) {
    case 0:
    case 1:
        pop_kb_chi::lock_language(g_zmk_param.zmk_language);
        if (QvKeyboardManager::show_appropriate_keyboard(0))
            keyboard_userInput_process_chi();
        break;
    case 2:
        if (QvKeyboardManager::show_appropriate_keyboard(11))
            keyboard_userInput_process_ara();
        break;
    case 3:
        if (QvKeyboardManager::show_appropriate_keyboard(8))
            keyboard_userInput_process_rus();
        break;
    default: break;
    }
}

void win_pattern_zmk::take_text_bytes(const uint8_t* bytes, size_t count)
{
    // The whole field is cleared first, so a shorter text leaves no codes of the longer one behind
    // it.
    memset(g_zmk_param.character, 0, sizeof(g_zmk_param.character));
    // Longer text is cut, not refused. The two zero bytes written after the copy form one UTF-16
    // terminator, so the character field must hold at least ZMK_TEXT_BYTES + 2 bytes.
    const size_t n = std::min(count, (size_t)ZMK_TEXT_BYTES);
    std::string logged;
    for (size_t i = 0; i < n; i++) {
        g_zmk_param.character[i] = bytes[i];
        logged += tprintf(i ? " 0x%02x" : "0x%02x", bytes[i]);
    }
    g_zmk_param.character[n] = 0;
    g_zmk_param.character[n + 1] = 0;
    log::d("lettering text: %s", logged.c_str());
}

template <class T>
void win_pattern_zmk::keyboard_userInput_process()
{
    // T is a keyboard class with static get_confirmed_text and get_utf16le: the first supplies the
    // caption, the second the codes for the build. Blank text counts as clearing the lettering, so
    // the placeholder returns and no build is run.
    const std::string text = T::get_confirmed_text();
    if (all_spaces(text)) {
        show_text(ZMK_PLACEHOLDER);
        memset(g_zmk_param.character, 0, sizeof(g_zmk_param.character));
        reset_inputs_and_state();
        return;
    }
    show_text(text);
    const std::vector<uint8_t> bytes = T::get_utf16le();
    take_text_bytes(bytes.data(), bytes.size());
    build_and_preview();
}

void win_pattern_zmk::keyboard_userInput_process_chi()
{
    keyboard_userInput_process<pop_kb_chi>();
}

void win_pattern_zmk::keyboard_userInput_process_rus()
{
    keyboard_userInput_process<pop_kb_rus>();
}

void win_pattern_zmk::keyboard_userInput_process_ara()
{
    // Follows the same path as the template, with two extra steps: the caption is put in reading
    // order, and the codes pass through ArabicFormat before they are stored.
    const std::string text = pop_kb_ara::get_confirmed_text();
    if (all_spaces(text)) {
        show_text(ZMK_PLACEHOLDER);
        memset(g_zmk_param.character, 0, sizeof(g_zmk_param.character));
        reset_inputs_and_state();
        return;
    }
    show_text(kb_ara_text::reading_order(text));  // shown as the keyboard showed it
    std::vector<uint8_t> bytes = pop_kb_ara::get_utf16le();
    const size_t n = bytes.size();
    // Adds a UTF-16 terminator unless the last two bytes already are one. It also guarantees at
    // least two bytes, which the log line reading bytes[0] and bytes[1] depends on.
    if (n < 2 || bytes[n - 1] != 0 || bytes[n - 2] != 0)
        bytes.insert(bytes.end(), {0, 0});
    log::d("调用ArabicFormat前:");
    log::d("输入缓冲区: [0x%02X, 0x%02X]", bytes[0], bytes[1]);
    memset(g_zmk_param.character, 0, sizeof(g_zmk_param.character));
    // Twice the input size leaves room for growth. Three letters and the terminator are 8 bytes,
    // or 4 units, and the output then has 16 bytes, or 8 units; ArabicFormat takes both lengths in
    // units.
    std::vector<uint8_t> shaped(bytes.size() * 2, 0);
    const uint16_t units =
        pop_kb_ara::ArabicFormat(bytes.data(), bytes.size() / 2, shaped.data(), shaped.size() / 2);
    // The returned unit count is turned back into bytes and held to the buffer's size, so the copy
    // cannot read past its end.
    take_text_bytes(shaped.data(), std::min(shaped.size(), (size_t)units * 2));
    build_and_preview();
}

// ---- building the design ------------------------------------------------------------------------

void win_pattern_zmk::build_and_preview()
{
    // The order matters: the font file is loaded before the build that uses it, the image is set
    // up with the size of the new design, and only then is the design drawn. Texts and limits
    // shown afterwards therefore refer to the new build.
    load_zmk_file_ex_new(g.dir_zmk_new, g_zmk_param.zmk_type);
    // The build's return value is the length of the finished file; load_zmk_image stops there and
    // writezmk takes zero as no design.
    g_zmk_emb.file_size = build_font_flower_dispatch();
    init_zmk_image(&g_zmk_image, preview_w(), preview_h(), (uint16_t)cur_width(), (uint16_t)cur_height());
    load_zmk_image(&g_zmk_image, &g_zmk_emb);
    update_zmk_size_text();
    update_font_wh_text();
    if (img_font)
        img_font->invalidate();
}

void win_pattern_zmk::create_zmk_file()
{
    // With no text a changed setting is kept in g_zmk_param and takes effect at the next build.
    if (text_empty())
        return;
    build_and_preview();
}

uint32_t win_pattern_zmk::build_font_flower_dispatch()
{
    // The free build runs at scale 1. The fixed one also gets the axis, the target, the direction
    // of the change and the size before it, as recorded by the size handlers.
    if (!m_size_fixed)
        return BuildFontFlower_new(g_zmk_param, &g_zmk_emb, 1.0f);
    return BuildFontFlower_height_fixed(g_zmk_param, &g_zmk_emb, m_fix_axis, m_fix_target, m_fix_dir,
                                        m_fix_entry);
}

void win_pattern_zmk::set_height_by_wide(uint16_t wide)
{
    const int w = cur_width(), h = cur_height();
    // The width before the change is recorded, as the fixed build needs a starting point to
    // compare with.
    m_fix_entry = w;
    if (w <= 0 || h <= 0)
        return;
    // Keeps the proportions, rounded to the nearest 0.1 mm: a design 200 wide and 100 high, asked
    // to be 300 wide, gets a height of 150. The float arithmetic avoids the loss of an integer
    // division.
    int height = (int)((float)wide * (float)h / (float)w + 0.5f);
    height = std::min<int>(ZMK_HEIGHT_MAX, std::max<int>(ZMK_HEIGHT_MIN, height));
    g_zmk_param.height = (uint16_t)height;
    m_size_fixed = true;
    // Axis 1 makes width the wanted size. The target keeps the requested width itself, since the
    // height worked out from it is rounded and clamped.
    m_fix_axis = 1;
    m_fix_target = wide;
    // The sign of the change against the built design: 1 for wider, -1 for narrower, 0 for the
    // same.
    m_fix_dir = wide > w ? 1 : wide < w ? -1 : 0;
    set_caption(txt_font_high, tenths(height));
}

void win_pattern_zmk::get_wide_limits(int* w_min, int* w_max) const
{
    // The height limits are turned into width limits at the present proportions, so a design 200
    // wide and 100 high may be from twice the least to twice the greatest height. The upper limit
    // is capped at 30000, which fits the 16-bit keypad value, and never falls under the lower one.
    // Without a design fixed limits are used.
    const int w = cur_width(), h = cur_height();
    if (w < 1 || h <= 0) {
        *w_min = 10;
        *w_max = 3000;
        return;
    }
    *w_min = std::max(1, (int)(w * (double)ZMK_HEIGHT_MIN / h + 0.5));
    *w_max = std::max(*w_min, std::min(30000, (int)(w * (double)ZMK_HEIGHT_MAX / h + 0.5)));
}

// ---- the preview ----------------------------------------------------------------------------------

void win_pattern_zmk::load_zmk_image(_ZMK_IMAGE* image, const _ZMK_EMB* emb)
{
    // Draws from image->start_pos and image->col_times and moves both on, so the image has to be
    // initialised again before each drawing.
    if (!image || !emb || !emb->file_buff || !image->img_addr)
        return;
    // Adding xn and yp moves the left and top edges of the design to zero. The rate is fixed point
    // with 20 fraction bits: at 524288, one half, a distance of 200 becomes 100 pixels. The 64-bit
    // product keeps large designs from overflowing before the shift.
    auto screen = [image, emb](const POINT& p) {
        const int64_t x = ((int64_t)image->rate * (p.x + emb->xn)) >> 20;
        const int64_t y = ((int64_t)image->rate * (p.y + emb->yp)) >> 20;
        return POINT{(int32_t)(x + (int64_t)image->sx_float + k_margin),
                     (int32_t)(y + (int64_t)image->sy_float + k_margin)};
    };
    // Starts after the header and reads whole records only; one or two bytes left at the end are
    // ignored.
    for (uint32_t off = DST_HEADER_SIZE; off + k_record <= emb->file_size; off += k_record) {
        const uint8_t* r = emb->file_buff + off;
        // The end record must be tested before the colour change, because a byte with its top four
        // bits set also passes the 0xC0 test.
        if ((r[2] & 0xF0) == 0xF0)
            break;
        if ((r[2] & 0xC0) == 0xC0)
            image->col_times++;
        int16_t dx = 0, dy = 0;
        DstDecode(r, &dx, &dy);
        // Records without movement, as colour changes usually are, have no line to draw.
        if (dx == 0 && dy == 0)
            continue;
        // The start is converted before start_pos moves on, so each line begins where the last one
        // ended.
        const POINT from = screen(image->start_pos);
        image->start_pos.x += dx;
        // DST counts y upwards while screen rows count downwards, hence the minus.
        image->start_pos.y -= dy;
        // Colours repeat after fifteen blocks: the sixteenth takes the first one again.
        const uint32_t color = Get216Color(k_preview_colors[image->col_times % 15]);
        MemLine(from, screen(image->start_pos), &image->scr_rect, image->img_addr, color);
    }
}

// ---- saving -----------------------------------------------------------------------------------------

bool win_pattern_zmk::writezmk(_ZMK_IMAGE* image, _ZMK_EMB* emb)
{
    // Stores the design as last built and returns true only when both files are written. A zero
    // length or missing buffer means nothing has been built, and no name is looked up.
    if (!emb || emb->file_size == 0 || !emb->file_buff)
        return false;
    // a bounded search: with every name taken the design memory is full
    const int n = emb_store_free_number(ZMK_NAME_PATTERN, {});
    if (n == 0) {
        log::d("writezmk: every lettering name up to %d is taken", EMB_STORE_MAX_NUMBER);
        g_sys_error = ERROR_NO_SPACE_IN_MEMORY;
        return false;
    }
    const std::string name = emb_store_name(ZMK_NAME_PATTERN, n);
    const std::string path = std::string(EMB_STORE_FOLDER) + name;
    // The thumbnail has its own size and scale, so it is drawn again from the stitches into the
    // image passed in; on_save passes g_load_zmk_image, which leaves the preview on screen
    // untouched. The extents on both sides are summed to give full width and height.
    init_zmk_load_image(image, ZMK_THUMB_W, ZMK_THUMB_H, (uint16_t)(emb->xn + emb->xp),
                        (uint16_t)(emb->yn + emb->yp));
    load_zmk_image(image, emb);
    std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO());
    InitEmbInfo(1, rec.get());
    _EMB_BASE& b = rec->emb_base;
    b.mem_No = 1;
    b.filesize = emb->file_size;
    // The design has not been edited since it was built, so the current and the source figures
    // start out equal.
    b.cur_xplusa = b.src_xplusa = (uint16_t)emb->xp;
    b.cur_xnegative = b.src_xnegative = (uint16_t)emb->xn;
    b.cur_yplusa = b.src_yplusa = (uint16_t)emb->yp;
    b.cur_ynegative = b.src_ynegative = (uint16_t)emb->yn;
    b.cur_colors = b.src_colors = (uint16_t)emb->co;
    b.cur_stitches = b.src_stitches = (uint32_t)emb->st;
    // Limited by the smaller of the two sizes, so neither buffer is overrun.
    if (image->img_addr)
        memcpy(rec->image, image->img_addr, std::min<size_t>(image->img_size, sizeof(rec->image)));
    if (!write_emb_with_sidecar(EMB_STORE_FOLDER, name.c_str(), emb->file_buff, emb->file_size, rec.get())) {
        log::d("writezmk: %s or its sidecar cannot be written", path.c_str());
        return false;
    }
    // Changed only after a successful write, so it keeps naming a stored design.
    m_saved_name = name;
    log::d("writezmk: %s saved, %d stitches", path.c_str(), (int)emb->st);
    return true;
}

// ---- clicks -------------------------------------------------------------------------------------------

void win_pattern_zmk::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_pattern_zmk::OnClicked() name=%s", btn->name().c_str());
    // Each handler returns true when the button was its own, and evaluation stops there, so one
    // click has one effect. The two text buttons are left for last and open the keyboard.
    if (on_tab_or_key(btn) || on_size(btn) || on_parameter(btn) || on_font_or_language(btn))
        return;
    if (btn == btn_txt_font_zh_and_en || btn == btn_txt_font_other)
        btn_txt_font_kind_process();
}

bool win_pattern_zmk::on_tab_or_key(xobj* btn)
{
    if (btn == btn_pattern) {
        PostMsgToWin("win_pattern_udisk", MSG_PATTERN_SHOW_FLASH, 0, nullptr);
    } else if (btn == btn_usb) {
        // With no U-disk present the tab is put back to its default state and this window stays
        // open.
        if (qv_udisk_tol() > 0)
            PostMsgToWin("win_pattern_udisk", MSG_PATTERN_SHOW_UDISK, 0, nullptr);
        else
            set_widget_state(btn_usb, QV_STATE_DEFAULT);
    } else if (btn == btn_font_back) {
        PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_main_, 0, nullptr);
    } else if (btn == btn_font_save) {
        on_save();
    } else if (btn == btn_paintview) {
        if (app)
            app->show_win("win_draw_test");
    } else {
        return false;
    }
    return true;
}

void win_pattern_zmk::on_save()
{
    if (!app)
        return;
    if (text_empty()) {
        app->show_pop(e_tip, TEXT_ZMK_EMPTY);
        return;
    }
    // A failed save ends here, so neither the message nor the sound reports a success.
    if (!writezmk(&g_load_zmk_image, &g_zmk_emb))
        return;
    app->show_pop(e_auto_hide, TEXT_ZMK_SAVED);
    app->open_speaker(2, 6, 8);
}

bool win_pattern_zmk::on_size(xobj* btn)
{
    // Left and right buttons share one handler with a step of -1 or 1, which is 0.1 mm.
    if (btn == txt_font_high)
        on_height_keypad();
    else if (btn == btn_font_high_left || btn == btn_font_high_right)
        on_height_step(btn == btn_font_high_left ? -1 : 1);
    else if (btn == txt_font_wide)
        on_width_keypad();
    else if (btn == btn_font_wide_left || btn == btn_font_wide_right)
        on_width_step(btn == btn_font_wide_left ? -1 : 1);
    else
        return false;
    return true;
}

void win_pattern_zmk::on_height_keypad()
{
    // The built height is the starting point, as it can differ from the height parameter; the
    // parameter is set to it so that the keypad opens on the size shown.
    m_fix_entry = cur_height();
    if (cur_height() > 0)
        g_zmk_param.height = (uint16_t)std::min<int>(cur_height(), ZMK_HEIGHT_MAX);
    // Kept because the keypad writes straight into the parameter. With 200 preset, entering 250
    // gives direction 1, 150 gives -1, and 200 gives 0.
    const uint16_t preset = g_zmk_param.height;
    keypad(KBD_UINT16, &g_zmk_param.height, ZMK_HEIGHT_MAX, ZMK_HEIGHT_MIN, 1);
    m_size_fixed = true;
    // On axis 0 the wanted size is g_zmk_param.height itself, so the target stays 0.
    m_fix_axis = 0;
    m_fix_target = 0;
    m_fix_dir = g_zmk_param.height > preset ? 1 : g_zmk_param.height < preset ? -1 : 0;
    set_caption(txt_font_high, tenths(g_zmk_param.height));
    create_zmk_file();
}

void win_pattern_zmk::on_height_step(int delta)
{
    m_fix_entry = cur_height();
    // Steps count from the built height, not from the last one asked for: 200 goes to 201 or 199,
    // held within the limits. Without a design the size mode is left as it was.
    if (cur_height() >= 1) {
        const int h = std::min<int>(ZMK_HEIGHT_MAX, std::max<int>(ZMK_HEIGHT_MIN, cur_height() + delta));
        g_zmk_param.height = (uint16_t)h;
        m_size_fixed = true;
        m_fix_axis = 0;
        m_fix_target = 0;
        m_fix_dir = delta;
    }
    set_caption(txt_font_high, tenths(g_zmk_param.height));
    create_zmk_file();
}

void win_pattern_zmk::on_width_keypad()
{
    int w_min = 0, w_max = 0;
    get_wide_limits(&w_min, &w_max);
    // The built width becomes the keypad's preset, held within limits worked out from the same
    // design.
    if (cur_width() > 0)
        m_font_wide = (uint16_t)std::min(w_max, std::max(w_min, cur_width()));
    keypad(KBD_UINT16, &m_font_wide, w_max, w_min, 1);
    // The width is not a build parameter: it is turned into a height here, and that must happen
    // before create_zmk_file builds.
    set_height_by_wide(m_font_wide);
    create_zmk_file();
}

void win_pattern_zmk::on_width_step(int delta)
{
    // With no design there are no proportions to carry over, so nothing is changed.
    if (cur_width() < 1)
        return;
    int w_min = 0, w_max = 0;
    get_wide_limits(&w_min, &w_max);
    set_height_by_wide((uint16_t)std::min(w_max, std::max(w_min, cur_width() + delta)));
    create_zmk_file();
}

bool win_pattern_zmk::on_parameter(xobj* btn)
{
    // A reference, so the keypads and the steps below change the global parameters directly.
    _ZMK_PARAM& p = g_zmk_param;
    if (btn == txt_font_distance) {
        keypad(KBD_UINT16, &p.gap, ZMK_GAP_MAX, 0, 1);
    } else if (btn == btn_font_distance_left || btn == btn_font_distance_right) {
        // The step buttons stop at the limits and do not wrap. The tests come before the change,
        // which also keeps an unsigned value at 0 from wrapping to its maximum.
        if (btn == btn_font_distance_left && p.gap > 0)
            p.gap--;
        else if (btn == btn_font_distance_right && p.gap < ZMK_GAP_MAX)
            p.gap++;
    } else if (btn == txt_font_slope) {
        keypad(KBD_INT8, &p.angle, ZMK_ANGLE_MAX, ZMK_ANGLE_MIN, 0);
    } else if (btn == btn_font_slope_left || btn == btn_font_slope_right) {
        if (btn == btn_font_slope_left && p.angle > ZMK_ANGLE_MIN)
            p.angle--;
        else if (btn == btn_font_slope_right && p.angle < ZMK_ANGLE_MAX)
            p.angle++;
    } else if (btn == txt_font_dline) {
        keypad(KBD_UINT8, &p.marginbottom, ZMK_MARGIN_MAX, ZMK_MARGIN_MIN, 1);
    } else if (btn == btn_font_dline_left || btn == btn_font_dline_right) {
        if (btn == btn_font_dline_left && p.marginbottom > ZMK_MARGIN_MIN)
            p.marginbottom--;
        else if (btn == btn_font_dline_right && p.marginbottom < ZMK_MARGIN_MAX)
            p.marginbottom++;
    } else if (btn == txt_font_repair) {
        keypad(KBD_INT8, &p.improve, ZMK_IMPROVE_MAX, ZMK_IMPROVE_MIN, 1);
    } else if (btn == btn_font_repair_left || btn == btn_font_repair_right) {
        if (btn == btn_font_repair_left && p.improve > ZMK_IMPROVE_MIN)
            p.improve--;
        else if (btn == btn_font_repair_right && p.improve < ZMK_IMPROVE_MAX)
            p.improve++;
    } else if (btn == txt_font_blinew) {
        keypad(KBD_UINT8, &p.density, ZMK_DENSITY_MAX, ZMK_DENSITY_MIN, 1);
    } else if (btn == btn_font_blinew_left || btn == btn_font_blinew_right) {
        if (btn == btn_font_blinew_left && p.density > ZMK_DENSITY_MIN)
            p.density--;
        else if (btn == btn_font_blinew_right && p.density < ZMK_DENSITY_MAX)
            p.density++;
    } else if (btn == switch_font_color) {
        // Switches between 0 and 1.
        p.color = (uint8_t)(1 - p.color);
    } else {
        return false;
    }
    // Reached by each branch that recognised the button, so the captions are brought up to date
    // before the slower rebuild.
    show_parameters();
    create_zmk_file();
    return true;
}

bool win_pattern_zmk::on_font_or_language(xobj* btn)
{
    if (btn == btn_zmk_language_left || btn == btn_zmk_language_right) {
        // Adding one less than the count and taking the remainder is a step back without a
        // negative number: with four languages, 0 goes to (0 + 3) % 4 = 3.
        on_language(btn == btn_zmk_language_left ? ZMK_LANGUAGES - 1 : 1);
        return true;
    }
    if (btn != btn_zmk_type_left && btn != btn_zmk_type_right)
        return false;
    if (g_zmk_param.zmk_language == 0) {
        // Only language 0 has several fonts to go through, and it wraps in both directions by the
        // same arithmetic. The other languages have one font each, so an arrow just sets that font
        // again.
        const int step = btn == btn_zmk_type_left ? ZMK_LATIN_FONTS - 1 : 1;
        g_zmk_param.zmk_type = (uint8_t)((g_zmk_param.zmk_type + step) % ZMK_LATIN_FONTS);
    } else {
        g_zmk_param.zmk_type = k_language_font[g_zmk_param.zmk_language % ZMK_LANGUAGES];
    }
    show_pictures();
    create_zmk_file();
    return true;
}

// A new lettering language drops the text, its design and the size mode.
void win_pattern_zmk::on_language(int step)
{
    show_text(ZMK_PLACEHOLDER);
    // Language and font must change together, since the font of one language is not meant for
    // another; the table gives the first font of the new one.
    const uint8_t lang = (uint8_t)((g_zmk_param.zmk_language + step) % ZMK_LANGUAGES);
    g_zmk_param.zmk_language = lang;
    g_zmk_param.zmk_type = k_language_font[lang];
    if (lang <= 1)
        pop_kb_chi::lock_language(lang);
    // Languages 0 and 1 use one text button, 2 and 3 the other, so exactly one is visible.
    show_widget(btn_txt_font_zh_and_en, lang <= 1);
    show_widget(btn_txt_font_other, lang >= 2);
    show_pictures();
    // The old codes are removed before the size texts and the preview are reset, so no later build
    // can use them with the new font.
    memset(g_zmk_param.character, 0, sizeof(g_zmk_param.character));
    memset(&g_zmk_emb, 0, sizeof(g_zmk_emb));
    update_zmk_size_text();
    clear_size_mode();
    update_font_wh_text();
    init_zmk_image(&g_zmk_image, preview_w(), preview_h(), 0, 0);
    if (btn_txt_font_zh_and_en && btn_txt_font_zh_and_en->txt() != ZMK_PLACEHOLDER)
        btn_txt_font_zh_and_en->set_txt(ZMK_PLACEHOLDER);
    if (img_font)
        img_font->invalidate();
    create_zmk_file();
}
