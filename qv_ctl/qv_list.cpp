// The paged grid list. Lines are counted in signed 16 bits, indexes and
// counts in unsigned 16 bits.
//
// Threads: main-loop thread only.
#include "qv_ctl/qv_list.h"

namespace
{

// Callers divide by this product, so it must stay non-zero and fit in 16 bits; InitList raises
// both factors to at least 1.
uint16_t page_size(const CList* list)
{
    return (uint16_t)(list->hangs * list->lies);
}

// The target line n from the current line c, kept on page boundaries near
// the end of the capacity.
void go_to_line(CList* list, int16_t c, int16_t n)
{
    // When fewer lines than a page remain from n, n drops back to the start of its page. With 3
    // lines a page and 9 in all, n = 7 leaves 2 and becomes 6.
    if (list->total_hangs - n < list->hangs)
        n = (int16_t)(n - n % list->hangs);
    // Moving by whole lines keeps the first item at the start of a line; a backward move gives a
    // negative product, which the int sum absorbs before the cast.
    if (n != c)
        list->cur_first_data_id = (uint16_t)(list->cur_first_data_id + (n - c) * list->lies);
}

}  // namespace

void InitList(CList* list, RECT rc, uint16_t hangs, uint16_t rowtotal, uint16_t ucount,
              v_list_draw_evt drawevt)
{
    list->rect = rc;
    list->hangs = hangs ? hangs : 1;
    list->lies = rowtotal ? rowtotal : 1;
    list->total_data = ucount;
    uint16_t p = page_size(list);
    // An exact multiple must not gain an empty page. With 9 cells a page, 9 items give 9, 10 items
    // give 9 * (1 + 1) = 18, and no items give 9.
    if (ucount != 0 && ucount % p == 0)
        list->total_over = ucount;
    else
        list->total_over = (uint16_t)(p * (ucount / p + 1));
    list->total_hangs = (uint16_t)(list->total_over / list->lies);
    list->cur_first_data_id = 0;
    list->selitem = k_list_no_item;
    list->pdrawevt = drawevt;
}

uint16_t List_IsItemVisual(CList* list, uint16_t iii)
{
    if (list->total_over == 0 || iii >= list->total_over)
        return 0;
    uint16_t c = (uint16_t)(list->cur_first_data_id / list->lies);
    uint16_t l = (uint16_t)(iii / list->lies);
    return c <= l && l < c + list->hangs ? 1 : 0;
}

void List_RedrawItem(CList* list, uint16_t iii)
{
    if (list->total_over == 0 || !List_IsItemVisual(list, iii))
        return;
    // The position comes from the index alone, so it matches the screen only while
    // cur_first_data_id is the start of a page. On a 3 x 3 page item 14 has p = 5 and passes 2 and
    // 1.
    uint16_t p = (uint16_t)(iii % page_size(list));
    RECT cell = GetLRRect(list->rect, list->hangs, list->lies, (uint16_t)(p % list->hangs),
                          (uint16_t)(p / list->lies));
    if (list->pdrawevt)
        list->pdrawevt(list, cell, iii, iii == list->selitem ? 1 : 0);
}

void List_Draw(CList* list)
{
    // The loop runs over the whole capacity and relies on the visibility test in List_RedrawItem
    // to drop the other pages.
    for (uint16_t i = 0; i < list->total_over; i++)
        List_RedrawItem(list, i);
}

void List_ApptItem(CList* list, int nitemidx)
{
    if (list->total_over == 0)
        return;
    // An index of -1 becomes 65535 here, which is never below total_over, so nothing is drawn.
    List_RedrawItem(list, (uint16_t)nitemidx);
}

void List_SelectCurItem(CList* list, int nitemidx)
{
    uint16_t before = list->selitem;
    if (list->total_over == 0)
        return;
    if (nitemidx >= 0 && nitemidx < list->total_data)
        list->selitem = (uint16_t)nitemidx;
    // The requested index is tested, not the selection, so asking for an empty cell of the current
    // page just redraws the selected item if it is there too.
    if (List_IsItemVisual(list, (uint16_t)nitemidx)) {
        List_RedrawItem(list, list->selitem);
        if (before != list->selitem && before != k_list_no_item)
            List_RedrawItem(list, before);
        return;
    }
    uint16_t p = page_size(list);
    // Integer division finds the page start: with 9 cells a page, item 13 gives 13 / 9 * 9 = 9.
    list->cur_first_data_id = (uint16_t)(list->selitem / p * p);
    List_Draw(list);
}

bool List_UpPage(CList* list)
{
    uint16_t p = page_size(list);
    if (list->total_over <= p)
        return false;
    int16_t c = (int16_t)(list->cur_first_data_id / list->lies);
    // From the first line the list wraps to the last page; a capacity of 18 with 9 cells a page
    // leaves no rest and starts at 9.
    if (c == 0) {
        uint16_t rest = (uint16_t)(list->total_over % p);
        list->cur_first_data_id = (uint16_t)(rest ? list->total_over - rest : list->total_over - p);
    } else {
        // Signed, so that a step above the first line shows as negative and can be held at 0.
        int16_t n = (int16_t)(c - list->hangs);
        go_to_line(list, c, n < 0 ? (int16_t)0 : n);
    }
    List_Draw(list);
    return true;
}

bool List_DownPage(CList* list)
{
    if (list->total_over <= page_size(list))
        return false;
    int16_t c = (int16_t)(list->cur_first_data_id / list->lies);
    // The last page is reached when no line follows it: with 3 of 6 lines a page, c = 3 gives 6
    // and wraps to item 0.
    if (c + list->hangs >= list->total_hangs)
        list->cur_first_data_id = 0;
    else
        go_to_line(list, c, (int16_t)(c + list->hangs));
    List_Draw(list);
    return true;
}
