// Strokes of a drawing and the point lists of the satin generator.
#include "design/qv_paint_data.h"

#include <cmath>

// Collects drawn strokes and provides the linked point lists of the satin generator. A stroke
// opens with lineStart, grows with lineMove and is copied into mSerPaths by lineEnd. mHasCurPath
// alone tells whether one is open, so a discarded stroke stays in mCurPath until the next start,
// and its id is not reused before clear. The embst functions work from a list's head, and joined
// nodes belong to the list they were added to.
void PathInfo::lineStart(const SerPoint& pt, const PenProp& pp)
{
    discardCurPath();
    mCurPath = SerPath();
    mCurPath.mID = mPathIdIndex++;
    mCurPath.mStatus = SERPATH_STARTED;
    mCurPath.mPenProp = pp;
    mCurPath.mPoints.push_back(pt);
    mHasCurPath = true;
}

void PathInfo::lineMove(const SerPoint& pt)
{
    if (mHasCurPath)
        mCurPath.mPoints.push_back(pt);
}

void PathInfo::lineEnd(const SerPoint& pt)
{
    if (!mHasCurPath)
        return;
    std::vector<SerPoint>& pts = mCurPath.mPoints;
    // A last point (10, 10) and a release at (10.3, 10.3) are about 0.42 apart, so the release is
    // dropped, pressure included.
    if (pts.empty() || std::hypot(pt.x - pts.back().x, pt.y - pts.back().y) >= PATH_END_MIN_DISTANCE)
        pts.push_back(pt);
    mSerPaths.push_back(mCurPath);
    mHasCurPath = false;
}

void PathInfo::clear()
{
    mSerPaths.clear();
    mHasCurPath = false;
    mPathIdIndex = 0;
}

_EmbStPoint* embst_create_node(float x, float y, uint8_t func_type)
{
    return new _EmbStPoint{func_type, x, y, nullptr, nullptr};
}

_EmbStPoint* embst_list_tail(_EmbStPoint* head)
{
    if (!head)
        return nullptr;
    while (head->next)
        head = head->next;
    return head;
}

void embst_append_node(_EmbStPoint*& head, _EmbStPoint* node)
{
    embst_concat(head, node);  // a node is a list of one
}

void embst_append_node(_EmbStPoint*& head, float x, float y, uint8_t func_type)
{
    embst_append_node(head, embst_create_node(x, y, func_type));
}

void embst_concat(_EmbStPoint*& dst, _EmbStPoint* src)
{
    if (!src)
        return;
    if (!dst) {
        dst = src;
        return;
    }
    _EmbStPoint* tail = embst_list_tail(dst);
    tail->next = src;
    // src must be the head of its list, because its prev link is overwritten here.
    src->prev = tail;
}

size_t embst_list_size(const _EmbStPoint* head)
{
    size_t n = 0;
    for (; head; head = head->next)
        n++;
    return n;
}

void embst_destroy_list(_EmbStPoint* head)
{
    while (head) {
        _EmbStPoint* next = head->next;
        delete head;
        head = next;
    }
}
