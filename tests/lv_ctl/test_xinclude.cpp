// Shared include blocks: built once, moved into the window shown, painted
// before the window, and their registry records kept true when windows or
// include widgets go (run under AddressSanitizer).
#include "lv_ctl/xinclude.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Windows a and b both name inc/status.xml, and b alone also names inc/other.xml. The order in
// which a test loads them decides which one builds the status block and which one merely shares
// it.
class Includes : public layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        write_layout("inc/status.xml", R"(<xcont name="status" rect="0,0,800,80" bg_color="4D6AB2" opa="255">
  <xbtn name="menu" rect="10,10,60,60"/>
</xcont>)");
        write_layout("inc/other.xml", R"(<xcont name="other_block"/>)");
        write_window("a.xml", "a", R"(<xinclude name="inc_a" path_xml="inc/status.xml"/>)");
        write_window("b.xml", "b", R"(<xinclude name="inc_b" path_xml="inc/status.xml"/>
  <xinclude name="inc_b2" path_xml="inc/other.xml"/>)");
    }
    void write_window(const std::string& file, const std::string& name, const std::string& body)
    {
        // The window's own container follows the includes in the layout, so it would be drawn over
        // them if nothing raised the include when the window is shown.
        write_layout(file, "<xwin name=\"" + name + "\" dir_png=\"\">" + body + "<xcont name=\"own_" + name +
                               "\" rect=\"0,100,800,100\"/></xwin>");
    }
    // Counts the records that name this window, whether it built the block or only shares it.
    size_t records_of(const xwin* w) const
    {
        size_t n = 0;
        for (const xinclude_inf* r : xinclude::records())
            n += r->p_xwin == w;
        return n;
    }
    // One recorder per window, so a call can be traced to the window that received it.
    rec_win m_wa, m_wb;
};

// Window a loads first and builds the block; b gets an empty include and a record pointing to a's.
// Showing a window then moves the one include widget, block and all, under that window.
TEST_F(Includes, TwoWindowsShareOneBlockThatFollowsTheWindowShown)
{
    xwin* a = load_window("a.xml", &m_wa);
    xwin* b = load_window("b.xml", &m_wb);
    ASSERT_TRUE(a && b);
    xinclude* owner = (xinclude*)a->ByName("inc_a");
    xobj* block = a->ByName("status");
    ASSERT_TRUE(block);
    EXPECT_EQ(b->ByName("status"), nullptr);  // the second include stays empty
    EXPECT_TRUE(b->ByName("inc_b")->children().empty());
    // exist() answers with the position of the record, 0 for the first, and -1 when the path has
    // none.
    ASSERT_EQ(xinclude::exist(std::string(k_dir_app) + "inc/status.xml"), 0);
    EXPECT_EQ(xinclude::exist(std::string(k_dir_app) + "inc/none.xml"), -1);
    EXPECT_EQ(records_of(a), 1u);
    // One record for the shared status block and one for the other block, which b built itself.
    EXPECT_EQ(records_of(b), 2u);
    for (const xinclude_inf* r : xinclude::records()) {
        if (r->path_xml.find("status") != std::string::npos) {
            // Both status records, a's and b's, name the include and the container that a built.
            EXPECT_EQ(r->p_xinclude, owner);
            EXPECT_EQ(r->p_xcont, block);
        }
    }

    b->show();
    EXPECT_EQ(lv_obj_get_parent(owner->lv_obj()), b->lv_obj());
    // Our own parent pointer has to move along with the toolkit's, or the two trees would
    // disagree.
    EXPECT_EQ(owner->parent(), b);
    EXPECT_GT(lv_obj_get_index(owner->lv_obj()),
              lv_obj_get_index(b->ByName("own_b")->lv_obj()));  // drawn above
    EXPECT_EQ(m_wb.calls.back(), "show");
    a->show();
    EXPECT_EQ(lv_obj_get_parent(owner->lv_obj()), a->lv_obj());
    // a button of the block reports to the window that built it, whichever shows it
    EXPECT_EQ(b->ByName("menu"), nullptr);
    EXPECT_EQ(a->ByName("menu")->get_xwin(), a);
}

// Painting b reports a's include first, because that is where the shared block lives, then b's own
// inc_b2, and the window's paint last. All three calls go to b's recorder.
TEST_F(Includes, SharedBlocksArePaintedBeforeTheWindow)
{
    xwin* a = load_window("a.xml", &m_wa);
    xwin* b = load_window("b.xml", &m_wb);
    ASSERT_TRUE(a && b);
    b->paint();
    EXPECT_EQ(m_wb.calls, (std::vector<std::string>{"include inc_a", "include inc_b2", "paint"}));
}

// The include is built before the label's missing text fails the window, so a record already
// exists when the window is torn down. If it stayed, the next window would take the block as built
// and point to freed objects.
TEST_F(Includes, AWindowFailingAfterItsIncludeLeavesNoRecordBehind)
{
    write_window("bad.xml", "bad", R"(<xinclude name="inc_bad" path_xml="inc/status.xml"/>
  <xlab name="broken" db_id="99"/>)");
    EXPECT_EQ(load_window("bad.xml", &m_wa), nullptr);
    EXPECT_TRUE(xinclude::records().empty());
    // the next window builds the block itself and can show it
    xwin* b = load_window("b.xml", &m_wb);
    ASSERT_TRUE(b);
    xinclude* inc_b = (xinclude*)b->ByName("inc_b");
    ASSERT_NE(b->ByName("status"), nullptr);
    b->show();
    EXPECT_EQ(lv_obj_get_parent(inc_b->lv_obj()), b->lv_obj());
    refresh();
    // The menu button starts at 10,10, so this pixel shows the block's own background.
    EXPECT_EQ(px(5, 5).full, 0xFF4D6AB2u);
}

// Loading gives a one record, b two and c one, four in all. Which records go with a window depends
// on whether it built the block or only shared it.
TEST_F(Includes, DestroyingAnIncludeRemovesOnlyItsOwnRecords)
{
    xwin* a = load_window("a.xml", &m_wa);
    xwin* b = load_window("b.xml", &m_wb);
    ASSERT_TRUE(a && b);
    write_window("c.xml", "c", R"(<xinclude name="inc_c" path_xml="inc/other.xml"/>)");
    xwin* c = load_window("c.xml", &m_wb);
    ASSERT_TRUE(c);
    EXPECT_EQ(xinclude::records().size(), 4u);
    drop_window(c);  // shared another window's block: only its own record goes
    EXPECT_EQ(xinclude::records().size(), 3u);
    EXPECT_EQ(records_of(a), 1u);
    EXPECT_EQ(records_of(b), 2u);
    // This takes a's record and b's record of the status block, 3 - 2 = 1, and leaves b's record
    // of the block it built.
    drop_window(a);  // built the status block: every record of that block goes
    ASSERT_EQ(xinclude::records().size(), 1u);
    EXPECT_EQ(xinclude::records()[0]->p_xwin, b);
    b->show();  // nothing left points at a freed block
    b->paint();
}

// A file that is not there leaves the include empty and the window loads. A file that is there but
// holds a widget that cannot be built fails the window, as in the second half.
TEST_F(Includes, AMissingIncludeFileBuildsNothingAndFailsNothing)
{
    write_window("m.xml", "m", R"(<xinclude name="inc_m" path_xml="inc/missing.xml"/>)");
    xwin* m = load_window("m.xml", &m_wa);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->ByName("inc_m")->children().empty());
    EXPECT_TRUE(xinclude::records().empty());
    write_layout("inc/failing.xml", R"(<xcont><xlab db_id="3"/></xcont>)");
    write_window("f.xml", "f", R"(<xinclude name="inc_f" path_xml="inc/failing.xml"/>)");
    EXPECT_EQ(load_window("f.xml", &m_wa), nullptr);
    EXPECT_EQ(log_count("xinclude::load() -> xcont faill!"), 1);
}

}  // namespace
