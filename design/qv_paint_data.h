// The drawing board's model: a drawing (PathInfo) is the ordered list of
// finished strokes (SerPath) plus at most one stroke being drawn; a stroke
// is a pen (PenProp) and the points (SerPoint) the finger passed through, in
// the drawing view's pixels (y downwards). The satin generator exchanges
// its point lists as doubly linked _EmbStPoint nodes built with embst_*.
//
// Threads: main-loop thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One drawn point; pressure is the width factor there (0.01 to 1.0).
struct SerPoint {
    float x;
    float y;
    float pressure;

    SerPoint(float px = 0, float py = 0, float p = 1.0f) : x(px), y(py), pressure(p) {}
};

// The pen of a stroke; only color and size shape the stitches.
struct PenProp {
    int32_t type = 1;  // 1 = pen
    int32_t shape = 0;
    uint32_t color = 0xFF000000;  // ARGB, one of the drawing palette's colours
    float size = 6.0f;            // full width in view pixels at pressure 1
    float minSize = 0.0f;
    int32_t alpha = 255;
    int32_t minAlpha = 255;
    int32_t style = 0;
};

// One stroke (value semantics).
struct SerPath {
    int32_t mID = -1;     // -1: never started
    int32_t mStatus = 0;  // 0 new and empty, 2 begun by lineStart
    PenProp mPenProp;
    std::vector<SerPoint> mPoints;

    float getPenSize() const { return mPenProp.size; }
};

constexpr int32_t SERPATH_STARTED = 2;
// A release point closer than this to the stroke's last point is not added.
constexpr float PATH_END_MIN_DISTANCE = 0.5f;

class PathInfo
{
public:
    // Drops any open stroke and opens a new one with the next id, the pen
    // and pt as its only point.
    void lineStart(const SerPoint& pt, const PenProp& pp);
    // Appends pt to the open stroke; nothing without one.
    void lineMove(const SerPoint& pt);
    // Appends pt (unless it lies within 0.5 pixel of the last point) and
    // finishes the open stroke; nothing without one.
    void lineEnd(const SerPoint& pt);
    void discardCurPath() { mHasCurPath = false; }
    // Removes every stroke; the next id is 0 again.
    void clear();

    const std::vector<SerPath>& getSerPaths() const { return mSerPaths; }
    std::vector<SerPath>& getSerPaths() { return mSerPaths; }
    size_t getPathsSize() const { return mSerPaths.size(); }
    // The open stroke, for the caller to edit before lineEnd.
    SerPath& getCurPath() { return mCurPath; }
    bool hasCurPath() const { return mHasCurPath; }
    void setViewSize(int32_t width, int32_t height) { mViewWidth = width, mViewHeight = height; }
    int32_t viewWidth() const { return mViewWidth; }
    int32_t viewHeight() const { return mViewHeight; }

private:
    std::vector<SerPath> mSerPaths;
    SerPath mCurPath;
    int32_t mPathIdIndex = 0;
    int32_t mViewWidth = 800;
    int32_t mViewHeight = 600;
    bool mHasCurPath = false;
};

// ---- point lists -------------------------------------------------------------

enum e_embst_kind : uint8_t {
    EMBST_STITCH = 0,
    EMBST_JUMP = 1,   // the next stitch point is reached by a jump
    EMBST_COLOR = 9,  // colour change, at the position of the point after it
    EMBST_END = 255,  // end of design, at (0, 0)
};

// One node: millimetres in the design-file pipeline, view pixels in the
// on-screen preview. A list is owned through its head.
struct _EmbStPoint {
    uint8_t func_type;
    float x;
    float y;
    _EmbStPoint* prev;
    _EmbStPoint* next;
};

_EmbStPoint* embst_create_node(float x, float y, uint8_t func_type);
// Links node after the tail; an empty list becomes node.
void embst_append_node(_EmbStPoint*& head, _EmbStPoint* node);
void embst_append_node(_EmbStPoint*& head, float x, float y, uint8_t func_type);
// Links src after the tail of dst; an empty dst becomes src, a null src
// changes nothing.
void embst_concat(_EmbStPoint*& dst, _EmbStPoint* src);
_EmbStPoint* embst_list_tail(_EmbStPoint* head);
size_t embst_list_size(const _EmbStPoint* head);
void embst_destroy_list(_EmbStPoint* head);
