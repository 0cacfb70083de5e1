// win_pattern_zmk: the lettering window. The operator picks one of four
// lettering languages (Latin with eight fonts, Chinese, Arabic, Russian),
// types the text on that language's keyboard, sets the height or the width
// of the result, the spacing, slant, density, compensation and bottom
// margin, sees the design drawn live with its size, and saves it as
// "ZMK<nnnn>.DST" with its sidecar in the design memory. The glyphs, the
// stitches, the size search and the DST image are the lettering engine's
// (design/qv_zmklayout.h, design/qv_zmkfit.h); this window owns the inputs
// and their limits, the free or size-fixed build, the preview, the name
// and the sidecar.
//
// It is one tab of the row it shares with the design browser and the
// drawing board; the Latin keyboard reads g_zmk_status while it shows.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "design/qv_zmkfont.h"
#include "design/qv_zmkoutput.h"
#include "qv_zpp/win.h"

class qvbtn2;
class ximg;
class ximg_mult;
class xswitch;
class xtxt;

// Texts of the lettering window.
enum : int {
    TEXT_ZMK_EMPTY = 60444,  // save without a text
    TEXT_ZMK_SAVED = 60043,
};
constexpr const char* ZMK_PLACEHOLDER = "Please type the pattern";
constexpr const char* ZMK_NAME_PATTERN = "ZMK%04u.DST";

// The inputs' limits (0.1 mm unless noted).
constexpr uint16_t ZMK_HEIGHT_MIN = 50, ZMK_HEIGHT_MAX = 1000;
constexpr uint16_t ZMK_GAP_MAX = 1000;
constexpr uint8_t ZMK_DENSITY_MIN = 2, ZMK_DENSITY_MAX = 20;
constexpr int8_t ZMK_ANGLE_MIN = -45, ZMK_ANGLE_MAX = 45;  // degrees
constexpr int8_t ZMK_IMPROVE_MIN = -3, ZMK_IMPROVE_MAX = 3;
constexpr uint8_t ZMK_MARGIN_MIN = 5, ZMK_MARGIN_MAX = 20;
constexpr int ZMK_TEXT_BYTES = 98;  // UTF-16LE bytes kept, then two zero bytes
constexpr int ZMK_LANGUAGES = 4;
constexpr int ZMK_LATIN_FONTS = 8;
constexpr int ZMK_THUMB_W = 125, ZMK_THUMB_H = 153;

class win_pattern_zmk : public win
{
public:
    win_pattern_zmk() = default;
    static win_pattern_zmk* CreateSlef(void*) { return new win_pattern_zmk(); }

    void OnInit() override;
    void OnReset() override {}
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnExit() override {}
    void OnPressed(xobj*, uint32_t) override {}
    void OnClicked(xobj* btn, uint32_t param2) override;

    // The design and its preview rebuilt from the inputs (nothing without a text).
    void create_zmk_file();
    // The lettering engine run, free or size-fixed; the DST image's bytes.
    uint32_t build_font_flower_dispatch();
    // The width fixed at wide and the height derived from it.
    void set_height_by_wide(uint16_t wide);
    // The widths that keep the height within its limits.
    void get_wide_limits(int* w_min, int* w_max) const;
    // The DST image of emb drawn into the preview picture.
    static void load_zmk_image(_ZMK_IMAGE* image, const _ZMK_EMB* emb);
    // The design file and its sidecar under the first free name; false when
    // nothing was built or a file cannot be written, and with system error
    // 200 when every name is taken.
    bool writezmk(_ZMK_IMAGE* image, _ZMK_EMB* emb);
    void update_zmk_size_text();
    void update_font_wh_text();
    void reset_inputs_and_state();
    // The keyboard of the lettering language, and the text typed on it.
    void btn_txt_font_kind_process();
    template <class T>
    void keyboard_userInput_process();
    void keyboard_userInput_process_chi();
    void keyboard_userInput_process_rus();
    void keyboard_userInput_process_ara();

    // The design's measures (0.1 mm).
    int cur_width() const { return g_zmk_emb.xn + g_zmk_emb.xp; }
    int cur_height() const { return g_zmk_emb.yn + g_zmk_emb.yp; }
    // The name the last successful save used ("" before).
    const std::string& saved_name() const { return m_saved_name; }

    static bool g_zmk_status;
    static uint8_t zmk_mem[ZMK_MEM_SIZE];
    static uint8_t load_zmk_mem[ZMK_LOAD_MEM_SIZE];

    lv_img_dsc_t m_lv_dsc_font{};
    uint16_t m_font_wide = 0;
    bool m_size_fixed = false;
    uint8_t m_fix_axis = 0;  // 0 height, 1 width
    int32_t m_fix_target = 0;
    int32_t m_fix_dir = 0;
    int32_t m_fix_entry = 0;

    // ---- widgets ------------------------------------------------------------------------
    static xtxt* txt_zmk_title;
    qvbtn2* btn_pattern = nullptr;
    qvbtn2* btn_usb = nullptr;
    qvbtn2* btn_font = nullptr;
    qvbtn2* btn_paintview = nullptr;
    qvbtn2* btn_font_back = nullptr;
    qvbtn2* btn_font_save = nullptr;
    qvbtn2* btn_txt_font_zh_and_en = nullptr;
    qvbtn2* btn_txt_font_other = nullptr;
    qvbtn2* btn_font_high_left = nullptr;
    qvbtn2* txt_font_high = nullptr;
    qvbtn2* btn_font_high_right = nullptr;
    qvbtn2* btn_font_wide_left = nullptr;
    qvbtn2* txt_font_wide = nullptr;
    qvbtn2* btn_font_wide_right = nullptr;
    qvbtn2* btn_font_distance_left = nullptr;
    qvbtn2* txt_font_distance = nullptr;
    qvbtn2* btn_font_distance_right = nullptr;
    qvbtn2* btn_font_slope_left = nullptr;
    qvbtn2* txt_font_slope = nullptr;
    qvbtn2* btn_font_slope_right = nullptr;
    qvbtn2* btn_font_dline_left = nullptr;
    qvbtn2* txt_font_dline = nullptr;
    qvbtn2* btn_font_dline_right = nullptr;
    qvbtn2* btn_font_repair_left = nullptr;
    qvbtn2* txt_font_repair = nullptr;
    qvbtn2* btn_font_repair_right = nullptr;
    qvbtn2* btn_font_blinew_left = nullptr;
    qvbtn2* txt_font_blinew = nullptr;
    qvbtn2* btn_font_blinew_right = nullptr;
    xswitch* switch_font_color = nullptr;
    qvbtn2* btn_zmk_type_left = nullptr;
    ximg_mult* img_mult_zmk_type = nullptr;
    qvbtn2* btn_zmk_type_right = nullptr;
    qvbtn2* btn_zmk_language_left = nullptr;
    ximg_mult* img_mult_zmk_language = nullptr;
    qvbtn2* btn_zmk_language_right = nullptr;
    xtxt* txt_zmk_size = nullptr;
    ximg* img_font = nullptr;

private:
    void find_widgets();
    bool on_tab_or_key(xobj* btn);
    bool on_size(xobj* btn);
    bool on_parameter(xobj* btn);
    bool on_font_or_language(xobj* btn);
    void on_save();
    void on_height_keypad();
    void on_height_step(int delta);
    void on_width_keypad();
    void on_width_step(int delta);
    void on_language(int step);
    void show_text(const std::string& text);
    // The typed UTF-16LE bytes kept in the request (at most 98, then 00 00).
    void take_text_bytes(const uint8_t* bytes, size_t count);
    void build_and_preview();
    void show_parameters();
    void show_pictures();
    void clear_size_mode();
    int preview_w() const;
    int preview_h() const;

    std::string m_saved_name;
};
