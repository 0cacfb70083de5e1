// Rect: the integer rectangle of the widget layer, two corners (x1, y1) and
// (x2, y2) with the far corner one past the last pixel. Layout texts and
// constructors fill it from a position and a size; nothing forces x1 <= x2,
// and the accessors work either way round.
//
// Threads: any; a Rect is a plain value.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

class Rect
{
public:
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t w, int32_t h) { set_xywh(x, y, w, h); }
    // From a record with inclusive left, top, right and bottom (RECT of the
    // board layer), corner for corner.
    template <class R, class = decltype(R::left + R::top + R::right + R::bottom)>
    Rect(const R& r) : x1(r.left), y1(r.top), x2(r.right), y2(r.bottom)
    {
    }
    explicit Rect(const std::string& text) { setRect(text); }

    void set_xywh(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        x1 = x;
        y1 = y;
        x2 = x + w;
        y2 = y + h;
    }
    void setRect(int32_t x, int32_t y, int32_t w, int32_t h) { set_xywh(x, y, w, h); }
    // Parses "x,y,w,h": exactly four comma-separated decimal integers, each
    // read as atoi does. False (rectangle unchanged) otherwise.
    bool setRect(const std::string& text);

    // The first corner moves, the far corner stays.
    void set_x(int32_t x) { x1 = x; }
    void set_y(int32_t y) { y1 = y; }
    void set_xy(int32_t x, int32_t y)
    {
        x1 = x;
        y1 = y;
    }
    void set_w(int32_t w) { x2 = x1 + w; }
    void set_h(int32_t h) { y2 = y1 + h; }

    int32_t x() const { return x1; }
    int32_t y() const { return y1; }
    int32_t w() const { return std::abs(x2 - x1); }
    int32_t h() const { return std::abs(y2 - y1); }
    int32_t left() const { return x1 < x2 ? x1 : x2; }
    int32_t right() const { return x1 < x2 ? x2 : x1; }
    int32_t top() const { return y1 < y2 ? y1 : y2; }
    int32_t bottom() const { return y1 < y2 ? y2 : y1; }
    // Both edges inclusive.
    bool contains(int32_t x, int32_t y) const
    {
        return left() <= x && x <= right() && top() <= y && y <= bottom();
    }

    void translate(int32_t dx, int32_t dy)
    {
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
    }
    void offset(int32_t dx, int32_t dy) { translate(dx, dy); }
    // The size is kept.
    void moveTo(int32_t x, int32_t y) { translate(x - x1, y - y1); }
};
