// The paged grid list: a small engine over a plain record that pages a long
// sequence of items through a fixed grid of cells. It draws nothing itself:
// it decides which items are on the current page, which one is selected and
// where each cell lies, and calls its owner's drawing function for each
// cell to draw. Items from total_data up to the capacity are empty cells:
// the drawing function is called for them too.
//
// A page holds hangs x lies cells; item i is in line i / lies. Cells are
// cut from rect column by column (page positions 0, 1, 2 of a 3 x 3 page are
// the first column); owners of lists that are not square address their
// widgets by item index minus cur_first_data_id instead.
//
// Threads: main-loop thread only; the record is not locked.
#pragma once

#include <cstdint>

#include "machine/qv_rect.h"

// Draws one cell: the list, the cell, the item index, 1 when selected.
typedef void (*v_list_draw_evt)(void* list, RECT cell, uint16_t index, uint16_t selected);

const uint16_t k_list_no_item = 0xFFFF;

typedef struct _LIST {
    RECT rect;                   // the whole grid, inclusive, as given
    uint16_t hangs;              // lines of a page
    uint16_t lies;               // items of a line (columns)
    uint16_t total_data;         // real items
    uint16_t total_over;         // capacity: total_data rounded up to whole pages
    uint16_t total_hangs;        // lines of the capacity
    uint16_t cur_first_data_id;  // first item of the current page
    uint16_t selitem;            // the selected item, k_list_no_item for none
    v_list_draw_evt pdrawevt;
} CList;

// Sets the list up on the first page with nothing selected; draws nothing.
// A list without items has one page of empty cells. hangs and rowtotal (the
// columns) of 0 are taken as 1.
void InitList(CList* list, RECT rc, uint16_t hangs, uint16_t rowtotal, uint16_t ucount,
              v_list_draw_evt drawevt);
// 1 when the item is on the current page.
uint16_t List_IsItemVisual(CList* list, uint16_t iii);
// Draws the item's cell when it is on the current page.
void List_RedrawItem(CList* list, uint16_t iii);
// Draws every cell of the current page, in index order.
void List_Draw(CList* list);
void List_ApptItem(CList* list, int nitemidx);
// Selects an item (an index outside the items keeps the selection). On the
// current page the new and then the old selected cell are drawn; otherwise
// the list goes to the page of the selection and draws it.
void List_SelectCurItem(CList* list, int nitemidx);
// The previous or next page (wrapping round), drawn; false when every item
// fits on one page. The selection does not move.
bool List_UpPage(CList* list);
bool List_DownPage(CList* list);
