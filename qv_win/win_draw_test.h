// win_draw_test: the drawing board. The operator draws with a finger on a
// 760 x 1100 canvas and turns the drawing into a design: every stroke
// becomes a satin column in its colour (design/qv_satin_stitch.h). A
// 16-colour palette chooses the stroke or the page colour, a slider the pen
// width (previewed in a small canvas), a list the satin density; the pen
// draws in SIGNATURE mode (its width follows the finger's speed) or DOODLE
// mode (an even width); an eraser crops earlier strokes; the stitch view
// shows the satin stitches the drawing would give; save writes
// "paintview<n>.dst" with its sidecar into the design memory.
//
// The stroke engine (win_draw_test_stroke.cpp) turns the canvas's pressed,
// pressing and released events into smoothed quadratic pieces drawn
// straight into the paint buffer, records each stroke as a path of points
// with pressures, predicts short stalls, tapers a SIGNATURE stroke's end
// and keeps the eraser strokes with the paths they may crop. Its three
// entry points take the canvas point and the millisecond tick, so that a
// test drives them with a clock of its own.
//
// Where the parts are:
//   win_draw_test.cpp         building, palette, pen preview, density list, views, saving, clicks
//   win_draw_test_stroke.cpp  the stroke engine, the redraw and the eraser cropping
//
// Threads: main-loop thread only (the canvas and list callbacks run in the
// toolkit's timer handler on that thread).
#pragma once

#include <cstdint>
#include <vector>

#include "design/qv_paint_data.h"
#include "design/qv_satin_stitch.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xcanvas;
class xcont;
class ximg;
class xslider;

// One point of an eraser stroke: canvas pixels and the eraser's diameter.
struct EraserStrokePoint {
    float x;
    float y;
    float size;
};

// An eraser stroke and the ids of the paths that existed when it ended:
// only those are cropped by it.
struct EraserStroke {
    std::vector<EraserStrokePoint> points;
    std::vector<int> knownPathIDs;
};

// The result of a save.
struct DstSaveResult {
    bool success = false;
    uint8_t errorCode = 0;  // 0 none, 1 all erased, 2 the satin generator failed, 3 no file
    uint32_t stitchCount = 0;
    uint16_t colorCount = 0;
    uint32_t fileSize = 0;  // 3 x stitches + 513
};

enum : uint8_t {
    DRAW_SAVE_OK = 0,
    DRAW_SAVE_ALL_ERASED = 1,
    DRAW_SAVE_GENERATOR_FAILED = 2,
    DRAW_SAVE_NO_FILE = 3,
};

// Texts of the drawing board.
enum : int {
    TEXT_DRAW_NOTHING = 60546,     // nothing drawn, or everything erased
    TEXT_DRAW_GENERATOR = 60547,   // the stitches could not be made
    TEXT_DRAW_NO_FILE = 60548,     // the design file cannot be written
    TEXT_DRAW_SAVE_FAILED = 60549  // any other failure
};

constexpr int DRAW_CANVAS_W = 760;
constexpr int DRAW_CANVAS_H = 1100;
constexpr int DRAW_PEN_PREVIEW = 67;  // the pen preview's side
constexpr int DRAW_PEN_MIN = 13;      // the width slider's range
constexpr int DRAW_PEN_MAX = 100;
constexpr int DRAW_DENSITY_OPTIONS = 10;  // 0.3 .. 1.2 mm
constexpr int DRAW_PALETTE = 16;
constexpr uint32_t DRAW_PAGE_WHITE = 0xFFFFFF;

class win_draw_test : public win
{
public:
    win_draw_test() = default;
    ~win_draw_test() override;
    static win_draw_test* CreateSlef(void*) { return new win_draw_test(); }

    void OnInit() override;
    void OnReset() override {}
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override {}
    void OnExit() override;
    void OnPressed(xobj*, uint32_t) override {}
    void OnClicked(xobj* btn, uint32_t param2) override;
    // The canvas's pressed, pressing and released events; other widgets'
    // events go to the base.
    bool OnLvEvent(xobj* p_xobj, lv_event_t* e) override;

    // ---- palette, pen, density ---------------------------------------------------------
    void set_color(int index);
    void redraw_pen_size();
    void rebuild_density_options();
    static void lv_event_dropdown_density(lv_event_t* e);
    // A density list option taken (what the list's change handler does).
    void choose_density_option(uint16_t option);

    // ---- views and saving --------------------------------------------------------------
    _EmbStParam buildEmbStParam() const;
    DstSaveResult saveToDstFile(const char* path);
    void save_drawing();
    void switchCanvasToStitch();
    void switchCanvasToPaintview();
    bool renderStitchView();

    // ---- the stroke engine (win_draw_test_stroke.cpp) -----------------------------------
    // Canvas points (0..759, 0..1099) and the millisecond tick.
    void stroke_press(int x, int y, uint32_t now);
    void stroke_move(int x, int y, uint32_t now);
    void stroke_release(uint32_t now);
    float calc_velocity_pen_size(int cx, int cy, uint32_t now_ms);
    PenProp getCurrentPenProp() const;
    void reRenderAllStrokes();
    void getCroppedPaths(PathInfo& out) const;
    static std::vector<SerPath> cropPathsByEraser(const std::vector<SerPath>& paths,
                                                  const std::vector<EraserStroke>& strokes);
    // The nominal width of the pen from the slider (or a visit's start).
    void set_pen_width(int width);

    // ---- state of the window -------------------------------------------------------------
    bool m_is_paintview_mode = true;
    bool m_is_eraser_mode = false;
    bool m_pen_mode = true;  // true SIGNATURE, false DOODLE
    bool m_is_fill_mode = false;
    int m_pen_width = 45;
    int m_cur_color_index = 13;
    int m_stroke_color_index = 13;
    int m_fill_color_index = 15;
    uint32_t m_pen_color = 0xFF000000;
    uint32_t m_canvas_bg_color = DRAW_PAGE_WHITE;
    int m_density_index = 3;
    bool m_rebuilding_options = false;
    int m_cw = DRAW_CANVAS_W;
    int m_ch = DRAW_CANVAS_H;
    uint32_t* m_draw_buf = nullptr;    // paint view, true colour
    uint32_t* m_stitch_buf = nullptr;  // stitch view, true colour with alpha
    bool m_stitch_dirty = true;
    PathInfo m_pathInfo;
    std::vector<EraserStroke> m_eraser_strokes;
    uint32_t m_cvs_buf[DRAW_PEN_PREVIEW * DRAW_PEN_PREVIEW] = {};

    // ---- state of the stroke engine --------------------------------------------------------
    bool m_is_drawing = false;
    int m_read_x = 0;  // the touch point last read while pressed
    int m_read_y = 0;
    int m_prev_x = 0;
    int m_prev_y = 0;
    float m_curve_end_x = 0;
    float m_curve_end_y = 0;
    bool m_has_curve_end = false;
    float m_pen_thickness = 45;
    float m_min_pen_size = 1.0f;
    float m_max_pen_size = 45;
    float m_eraser_size = 60.0f;
    float m_base_pressure = 0.85f;
    uint32_t m_prev_time = 0;
    bool m_has_prev_time = false;
    bool m_velocity_just_started = true;
    float m_prev_velocity = 50.0f;
    float m_last_pressure = 0;
    float m_prev_dynamic_thickness = 45;
    bool m_is_single_tap = false;
    float m_press_origin_x = 0;
    float m_press_origin_y = 0;
    float m_velocity_cx = 0;
    float m_velocity_cy = 0;
    float m_last_moved_cx = 0;
    float m_last_moved_cy = 0;
    uint32_t m_last_move_tick = 0;
    uint8_t m_stall_count = 0;
    EraserStroke m_current_eraser_stroke;
    bool m_has_started_path = false;

    // ---- widgets -----------------------------------------------------------------------------
    qvbtn2* btn_back = nullptr;
    qvbtn2* btn_save = nullptr;
    qvbtn2* btn_clean = nullptr;
    qvbtn2* btn_density = nullptr;
    qvbtn2* btn_fab_pv = nullptr;
    qvbtn2* btn_fab_st = nullptr;
    qvbtn2* btn_eraser_pen = nullptr;
    qvbtn2* btn_eraser_on = nullptr;
    qvbtn2* btn_pen_mode_sig = nullptr;
    qvbtn2* btn_pen_mode_doodle = nullptr;
    qvbtn2* btn_fill_page = nullptr;
    qvbtn2* btn_stroke_color = nullptr;
    qvbtn2* btn_toggle_ui = nullptr;
    qvbtn2* btn_toggle_ui_off = nullptr;
    xcont* palette_panel = nullptr;
    xcont* toolbar_bottom = nullptr;
    qvbtn2* btn_color[DRAW_PALETTE] = {};
    ximg* eraser_cursor = nullptr;
    xcanvas* canvas_draw = nullptr;
    lv_obj_t* m_density_list = nullptr;
    xcanvas* m_canvas_pen = nullptr;
    xslider* m_slider = nullptr;
    lv_obj_t* m_separator = nullptr;

private:
    void find_widgets();
    void create_density_list();
    void create_pen_preview();
    void create_canvas();
    void reset_stroke_engine();
    void on_palette(int i);
    void on_view_switch();
    void on_eraser_switch();
    void on_pen_mode_switch();
    void on_toggle_palette();
    void on_clean();
    void fill_canvas(uint32_t rgb);
    void close_density_list();
    bool density_list_open() const;
    // A piece of the paint buffer drawn and its box invalidated.
    void draw_segment(float x0, float y0, float x1, float y1, uint32_t rgb, float width);
    void invalidate_box(float x0, float y0, float x1, float y1, int margin);
    void place_eraser_cursor(int x, int y);
    void press_draw(int x, int y, uint32_t now);
    void press_erase(int x, int y);
    void end_signature_stroke();
    bool canvas_point(int* x, int* y) const;
};
