// The paged grid list: capacity, paging with wrap-round, selection and the
// cells handed to the owner's drawing function.
#include <gtest/gtest.h>

#include <vector>

#include "qv_ctl/qv_list.h"

namespace
{

struct drawn {
    RECT cell;
    uint16_t index;
    uint16_t selected;
};

// Shared by all tests here, because the drawing callback records into it. Whatever one step leaves
// behind would be counted in the next, so it has to be emptied between steps.
std::vector<drawn> s_drawn;

void draw_cell(void*, RECT cell, uint16_t index, uint16_t selected)
{
    s_drawn.push_back({cell, index, selected});
}

// Reading also empties the record, so each call returns what was drawn since the last one. Checks
// on the cells or their selected flags must come before it.
std::vector<uint16_t> indexes()
{
    std::vector<uint16_t> v;
    for (const drawn& d : s_drawn)
        v.push_back(d.index);
    s_drawn.clear();
    return v;
}

// Both ends are included: range(0, 8) is a full page of nine.
std::vector<uint16_t> range(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> v;
    for (uint16_t i = first; i <= last; i++)
        v.push_back(i);
    return v;
}

CList list_of(uint16_t hangs, uint16_t lies, uint16_t items, RECT rc = {0, 0, 299, 299})
{
    CList l;
    InitList(&l, rc, hangs, lies, items, draw_cell);
    // The list starts with an empty record, whatever InitList or an earlier test has drawn.
    s_drawn.clear();
    return l;
}

TEST(PagedList, CapacityIsWholePages)
{
    // The capacity is the item count rounded up to whole pages, with one page as the least. Ten
    // items at 3 x 3 need two pages, so 18 cells in 6 lines; 128 items at 5 x 1 need 26 pages, so
    // 130 cells. Even 0 items get the 9 cells of one page.
    struct {
        uint16_t hangs, lies, items;
        uint16_t over, lines;
        bool pages;
    } cases[] = {
        {3, 3, 0, 9, 3, false},      {3, 3, 9, 9, 3, false}, {3, 3, 10, 18, 6, true},
        {5, 1, 128, 130, 130, true}, {6, 1, 6, 6, 6, false}, {9, 4, 216, 216, 54, true},
    };
    for (const auto& c : cases) {
        CList l = list_of(c.hangs, c.lies, c.items);
        EXPECT_EQ(l.total_over, c.over) << c.items;
        EXPECT_EQ(l.total_hangs, c.lines) << c.items;
        EXPECT_EQ(l.selitem, k_list_no_item);
        // Paging returns false when there is just one page, as there is nowhere to go.
        EXPECT_EQ(List_DownPage(&l), c.pages) << c.items;
        EXPECT_EQ(List_UpPage(&l), c.pages) << c.items;
    }
}

TEST(PagedList, TenItemsInThreeByThreePageAndWrap)
{
    CList l = list_of(3, 3, 10);
    List_Draw(&l);
    EXPECT_EQ(indexes(), range(0, 8));
    EXPECT_TRUE(List_DownPage(&l));
    EXPECT_EQ(indexes(), range(9, 17));  // 9 real, 8 empty cells
    EXPECT_TRUE(List_DownPage(&l));
    EXPECT_EQ(indexes(), range(0, 8));
    EXPECT_TRUE(List_UpPage(&l));  // from the first page to the last
    EXPECT_EQ(indexes(), range(9, 17));
    EXPECT_TRUE(List_UpPage(&l));
    EXPECT_EQ(indexes(), range(0, 8));
}

TEST(PagedList, LongListPagesBackFromTheFirstPageToTheLast)
{
    CList l = list_of(5, 1, 128);
    // The last page starts at the capacity less one page, 130 - 5 = 125, and not at the item count
    // less one page.
    EXPECT_TRUE(List_UpPage(&l));
    EXPECT_EQ(indexes(), range(125, 129));  // 128 and 129 are empty cells
    EXPECT_TRUE(List_DownPage(&l));
    EXPECT_EQ(indexes(), range(0, 4));
    EXPECT_TRUE(List_DownPage(&l));
    EXPECT_EQ(indexes(), range(5, 9));
}

TEST(PagedList, SelectionRedrawsWhatChangedOrJumpsToItsPage)
{
    CList l = list_of(3, 3, 10);
    // Nothing was selected before, so there is no old cell to redraw and just the new one is
    // drawn.
    List_SelectCurItem(&l, 4);
    EXPECT_EQ(indexes(), (std::vector<uint16_t>{4}));
    List_SelectCurItem(&l, 4);  // already selected: once
    EXPECT_EQ(indexes(), (std::vector<uint16_t>{4}));
    List_SelectCurItem(&l, 2);  // the new cell, then the old one
    // The flags are checked while the record is still there, since indexes() below clears it.
    ASSERT_EQ(s_drawn.size(), 2u);
    EXPECT_EQ(s_drawn[0].selected, 1);
    EXPECT_EQ(s_drawn[1].selected, 0);
    EXPECT_EQ(indexes(), (std::vector<uint16_t>{2, 4}));
    List_SelectCurItem(&l, 9);  // on the next page: go there
    // Item 9 is the first one of the second page, so the whole page is drawn once, with the
    // selection already in place.
    EXPECT_EQ(l.cur_first_data_id, 9);
    EXPECT_EQ(l.selitem, 9);
    ASSERT_EQ(s_drawn.size(), 9u);
    for (const drawn& d : s_drawn)
        EXPECT_EQ(d.selected, d.index == 9 ? 1 : 0);
    EXPECT_EQ(indexes(), range(9, 17));
    // Cell 12 is on the page shown but past the ten items. The request is not taken over, and the
    // cell of the current selection is drawn again.
    List_SelectCurItem(&l, 12);  // an empty cell keeps the selection
    EXPECT_EQ(l.selitem, 9);
    EXPECT_EQ(indexes(), (std::vector<uint16_t>{9}));
}

TEST(PagedList, SelectingNothingWithNothingSelectedDrawsNoCell)
{
    CList l = list_of(3, 3, 10);
    List_SelectCurItem(&l, -1);
    EXPECT_TRUE(s_drawn.empty());
    EXPECT_EQ(l.selitem, k_list_no_item);
}

TEST(PagedList, CellsSpreadTheRemainderPixelsLeftToRight)
{
    // The rectangle includes its right and bottom edges, so 100..109 is ten pixels wide. Three
    // columns share them as 4 + 3 + 3, with the spare pixel going to the first, while the nine
    // rows of pixels divide evenly. Each cell starts one pixel after its neighbour ends, without
    // gap or overlap.
    CList l = list_of(3, 3, 9, RECT{100, 200, 109, 208});  // 10 x 9 pixels
    List_Draw(&l);
    ASSERT_EQ(s_drawn.size(), 9u);
    // page positions 0, 1, 2 are the first column, top to bottom
    struct {
        int32_t left, right, top, bottom;
    } want[9] = {
        {100, 103, 200, 202}, {100, 103, 203, 205}, {100, 103, 206, 208},
        {104, 106, 200, 202}, {104, 106, 203, 205}, {104, 106, 206, 208},
        {107, 109, 200, 202}, {107, 109, 203, 205}, {107, 109, 206, 208},
    };
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(s_drawn[i].cell.left, want[i].left) << i;
        EXPECT_EQ(s_drawn[i].cell.right, want[i].right) << i;
        EXPECT_EQ(s_drawn[i].cell.top, want[i].top) << i;
        EXPECT_EQ(s_drawn[i].cell.bottom, want[i].bottom) << i;
    }
    s_drawn.clear();
}

}  // namespace
