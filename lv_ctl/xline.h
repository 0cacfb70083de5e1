// xline: a polyline whose points come from a layout text, "(x,y)to(x,y)...",
// relative to the line's rectangle, drawn with a style of its own (colour,
// width, opacity, rounded ends). None of the drawing widgets reacts to
// touch.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lv_ctl/xobj.h"

typedef struct _LINE_STYLE_KEY {
    bool line_rounded;
    uint8_t line_width;
    uint8_t line_opa;
    uint32_t line_color;  // 0xAARRGGBB
} LINE_STYLE_KEY;

struct line_style_inf {
    line_style_inf() { lv_style_init(&style); }
    ~line_style_inf() { lv_style_reset(&style); }
    line_style_inf(const line_style_inf&) = delete;
    line_style_inf& operator=(const line_style_inf&) = delete;
    lv_style_t style;
};

class xline : public xobj
{
public:
    explicit xline(xobj* parent);
    ~xline() override;
    static xline* CreateSlef(xobj* parent);

    // The common initialisation, the style from "line_color" (ff0000),
    // "line_width" (2), "line_opa" (255) and "line_rounded" ("true"), then
    // "points" ("(0,0)to(1,1)"). Always true.
    bool load(xml_node node, void* pdlg) override;
    // Deletes the toolkit object, then frees the points and the style.
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    // A list of fewer than two points changes nothing; a malformed point is
    // logged and drawn at (0,0).
    void set_points(const std::string& text);
    // Copies the points; fewer than two are ignored.
    void set_points(const lv_point_t* points, uint32_t cnt);
    // Sets background and gradient colour only when the colour changes.
    void set_bg_color(lv_color_t color);
    // A new style made from the key (the colour made opaque).
    static std::unique_ptr<line_style_inf> create_style(const LINE_STYLE_KEY& key);

    uint32_t cnt() const { return m_cnt; }
    const lv_point_t* points() const { return m_p_points.get(); }

private:
    void take_points(std::unique_ptr<lv_point_t[]> points, uint32_t cnt);

    lv_color_t m_line_bg_color;
    uint32_t m_cnt = 0;
    std::unique_ptr<lv_point_t[]> m_p_points;
    LINE_STYLE_KEY m_style_key = {};
    std::unique_ptr<line_style_inf> m_p_style_inf;
};

// xarc: a toolkit arc drawn as a full ring ("wide" 1, "color" dbdbdb,
// "rotation" 0).
class xarc : public xobj
{
public:
    explicit xarc(xobj* parent);
    ~xarc() override;
    static xarc* CreateSlef(xobj* parent);

    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    void set_rotation(uint16_t degrees);
    // The indicator arc and the background arc.
    void set_angles(uint16_t start, uint16_t end);
    void set_bg_angles(uint16_t start, uint16_t end);

protected:
    lv_style_t m_style;
};
