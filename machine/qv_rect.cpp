// Rectangle helpers.
//
// Threads: any.
#include "machine/qv_rect.h"

void SetRect(RECT* rect, int32_t xleft, int32_t ytop, int32_t xright, int32_t ybottom)
{
    rect->left = xleft < xright ? xleft : xright;
    rect->right = xleft < xright ? xright : xleft;
    rect->top = ytop < ybottom ? ytop : ybottom;
    rect->bottom = ytop < ybottom ? ybottom : ytop;
}

namespace
{

// One axis of a cell: [*start, *end] of cell index out of count along
// first..last.
void cut_axis(int32_t first, int32_t last, uint16_t count, uint16_t index, int32_t* start, int32_t* end)
{
    // A zero count would divide by zero below; as 1 it makes the axis a single cell.
    if (count == 0)
        count = 1;
    // Both ends are inclusive, hence the + 1. For 0..9 cut in 3, size is 10, cell 3 and extra 1,
    // which gives 0..3, 4..6 and 7..9.
    int32_t size = last - first + 1;
    uint16_t cell = (uint16_t)(size / count);
    uint16_t extra = (uint16_t)(size % count);
    if (index < extra) {
        *start = first + (int32_t)index * (cell + 1);
        *end = *start + cell;
    } else {
        *start = first + (int32_t)index * cell + extra;
        *end = *start + cell - 1;
    }
}

}  // namespace

RECT GetLRRect(RECT rect, uint16_t ulinecount, uint16_t urowcount, uint16_t ulineindex, uint16_t urowindex)
{
    RECT cell;
    // The urow pair cuts left to right and the uline pair top to bottom; exchanging them would
    // transpose the grid.
    cut_axis(rect.left, rect.right, urowcount, urowindex, &cell.left, &cell.right);
    cut_axis(rect.top, rect.bottom, ulinecount, ulineindex, &cell.top, &cell.bottom);
    return cell;
}
