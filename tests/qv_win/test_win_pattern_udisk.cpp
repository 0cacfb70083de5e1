// The design browser in the panel program's user interface beside the
// simulated board: a U-disk of designs and folders made by code, designs
// stored in the internal memory, and every key a touch through the touch
// path. Listing, paging, thumbnails, folders and the breadcrumb, the
// selection rules, where back returns to, the U-disk pulled, and a design
// selected for work reaching the board.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drivers/qv_usb.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_laser_color.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/qv_win/browser_fixture.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/emb_path.h"
#include "uilt/shell.h"

using namespace browser_test;
using namespace dst_fixture;

namespace
{

// The path comes from the build as a macro, because the sample design has to be written by a
// separate process and not by code linked into this test.
const char* const k_program = QV_PROGRAM;

}  // namespace

// The checks are non-fatal, so one run goes through the whole layout even when several widgets are
// missing. A widget added to the window class has to be added to these lists by hand, or its
// lookup goes unchecked.
TEST_F(Browser, EveryWidgetOfTheLayoutIsFound)
{
    for (xobj* w : std::vector<xobj*>{b->txt_udisk_title,
                                      b->txt_pattern_title,
                                      b->txt_param_import_title,
                                      b->txt_param_export_title,
                                      b->title_stitches_total,
                                      b->txt_stitches_cur_total,
                                      b->txt_stitches_max_total,
                                      b->btn_pattern,
                                      b->btn_usb,
                                      b->btn_font,
                                      b->btn_paintview,
                                      b->btn_param_import,
                                      b->btn_param_export,
                                      b->btn_kernel_logo_update_title,
                                      b->btn_png,
                                      b->line00,
                                      b->line01,
                                      b->cont_file_search,
                                      b->btn_file_search,
                                      b->cont_dir_path,
                                      b->cont_mult_select,
                                      b->switch_multi_select,
                                      b->cont_dir_edit,
                                      b->btn_dir_function,
                                      b->cont_dir_function,
                                      b->btn_dir_build,
                                      b->btn_dir_select,
                                      b->btn_back,
                                      b->btn_save,
                                      b->btn_delete,
                                      b->btn_load,
                                      b->btn_pattern_combine,
                                      b->btn_pattern_devide,
                                      b->btn_add_floder,
                                      b->btn_png_edit,
                                      b->txt_empty,
                                      b->cont_png_view,
                                      b->img_zoom_bg,
                                      b->canvas_zoom,
                                      b->cont_png_edit,
                                      b->txt_png_size_title,
                                      b->txt_png_step_title,
                                      b->btn_png_size,
                                      b->btn_png_length_left,
                                      b->btn_png_length_right,
                                      b->txt_png_length,
                                      b->btn_png_browse,
                                      b->cont_png_color,
                                      win_pattern_udisk::cont_pattern,
                                      b->cont_pattern_page,
                                      b->btn_pattern_list_pre,
                                      b->btn_pattern_list_bck,
                                      b->cont_list_page,
                                      b->txt_pattern_list_cur_page,
                                      b->txt_pattern_list_all_page})
        EXPECT_NE(w, nullptr);
    // The breadcrumb has one key and one picture per level, and level 0 is checked here too,
    // although the folder test below looks only at levels 1 to 5.
    for (int l = 0; l < PATTERN_LEVELS; l++) {
        EXPECT_NE(b->btn_dir_path[l], nullptr) << l;
        EXPECT_NE(b->img_dir_path[l], nullptr) << l;
    }
    for (int i = 0; i < PATTERN_CELLS; i++) {
        SCOPED_TRACE(i);
        for (xobj* w : std::vector<xobj*>{
                 win_pattern_udisk::cont_pattern_emb[i], b->btn_pattern_emb[i], b->img_pattern_emb[i],
                 b->img_pattern_sel[i], b->img_pattern_nosel[i], b->img_emb_info[i],
                 b->txt_pattern_right_size[i], b->txt_pattern_right_sti[i], b->txt_pattern_right_col[i],
                 b->txt_pattern_read[i], win_pattern_udisk::cont_pattern_dir[i], b->btn_pattern_dir[i],
                 b->img_dir_sel[i], b->img_dir_nosel[i], win_pattern_udisk::cont_pattern_txt[i],
                 b->btn_pattern_txt[i]})
            EXPECT_NE(w, nullptr);
        // Other tests read the thumbnail data as 125 x 153 pixels of 32 bits, so a different size
        // here would make their pixel access wrong as well.
        EXPECT_EQ(b->m_lv_dsc_thu[i].header.w, 125u);
        EXPECT_EQ(b->m_lv_dsc_thu[i].header.h, 153u);
    }
}

TEST_F(Browser, UdiskListingFiltersSortsAndPages)
{
    // A name ending in a slash makes a folder. The hidden folder, the text file and "x.Dst" are
    // there to be left out: "DST" and "dsb" are listed, but a suffix of mixed case is not.
    std::vector<std::pair<std::string, std::string>> files = {
        {"beta/", ""},       {"Alpha/", ""},      {".hidden/", ""},
        {"b.DST", design()}, {"A.DST", design()}, {"c.dsb", design()},
        {"x.Dst", design()}, {"notes.txt", "x"},  {"empty/", ""},
    };
    // A page holds nine cells, so ten designs make the smallest folder with a second page (D00 to
    // D08, then D09 alone), and nine fill exactly one page without opening an empty second one.
    for (int i = 0; i < 10; i++)
        files.push_back({"ten/D0" + std::to_string(i) + ".DST", design()});
    for (int i = 0; i < 9; i++)
        files.push_back({"nine/N0" + std::to_string(i) + ".DST", design()});
    udisk(files);
    open(WIN_PATTERN_USB);
    // folders first, names ignoring letter case; suffixes compared exactly
    EXPECT_EQ(page(),
              (std::vector<std::string>{"Alpha", "beta", "empty", "nine", "ten", "A.DST", "b.DST", "c.dsb"}));
    EXPECT_EQ(pages(), "1/1");

    tap_cell("ten");
    EXPECT_EQ(pages(), "1/2");
    click(b->btn_pattern_list_bck);
    // From here the page number is followed through both ends of the list: 2/2, next to 1/2,
    // previous to 2/2, and then the same round again with swipes.
    EXPECT_EQ(pages(), "2/2");
    EXPECT_EQ(page(), (std::vector<std::string>{"D09.DST"}));
    EXPECT_FALSE(b->btn_pattern_emb[1]->lv_obj() &&
                 lv_obj_has_flag(b->btn_pattern_emb[1]->lv_obj(), LV_OBJ_FLAG_CLICKABLE))
        << "a cell past the entries is not pressed";
    click(b->btn_pattern_list_bck);
    EXPECT_EQ(pages(), "1/2") << "next from the last page";
    click(b->btn_pattern_list_pre);
    EXPECT_EQ(pages(), "2/2") << "previous from the first page";
    // a swipe over the grid: to the left the next page, to the right the previous one
    swipe(600, 700, 200, 700);
    EXPECT_TRUE(until([this] { return pages() == "1/2"; }, 10000));
    swipe(200, 700, 600, 700);  // from a design's cell
    EXPECT_TRUE(until([this] { return pages() == "2/2"; }, 10000));
    // The second swipe began on a design's cell, so its touch must not also count as a tap there.
    // State 0 means the entry is not selected.
    EXPECT_EQ(win_pattern_udisk::m_file_state[0], 0) << "a swipe selects nothing";
    click(b->btn_back);

    tap_cell("nine");
    const std::vector<std::string> nine = page();
    EXPECT_EQ(nine.size(), 9u);
    // With a single page, next and previous both lead back to that page. The names are compared as
    // well as the number, so a list that shifted under an unchanged "1/1" would be noticed.
    for (qvbtn2* key : {b->btn_pattern_list_bck, b->btn_pattern_list_pre}) {
        tap(key);
        EXPECT_EQ(pages(), "1/1");
        EXPECT_EQ(page(), nine);
    }
    click(b->btn_back);

    tap_cell("empty");
    EXPECT_TRUE(b->txt_empty->is_show());
    EXPECT_EQ(pages(), "1/1");
    EXPECT_TRUE(page().empty());
    click(b->btn_back);
    // The notice for an empty folder must go when its parent is listed again, otherwise it would
    // lie over the cells.
    EXPECT_FALSE(b->txt_empty->is_show());
}

TEST_F(Browser, StoredDesignsNewestFirstWithTheirSidecarsThumbnails)
{
    const time_t now = time(nullptr);
    // NOINF.DST gets a design file like the others but no sidecar, which makes its cell the one to
    // show the defaults.
    for (const char* n : {"OLD.DST", "MID.DST", "NEW.DST", "NOINF.DST"})
        qv_test::write_file(k_emb + n, design());
    for (const char* n : {"OLD.DST", "MID.DST", "NEW.DST"}) {
        _EMB_INFO* rec = new _EMB_INFO;
        InitEmbInfo(1, rec);
        rec->emb_base.src_stitches = 41;
        rec->emb_base.src_colors = 3;
        // The extents are in tenths of a millimetre and the two sides are added: 150 + 150 = 300
        // is shown as 30.0, and 50 + 50 = 100 as 10.0.
        rec->emb_base.src_xplusa = rec->emb_base.src_xnegative = 150;
        rec->emb_base.src_yplusa = rec->emb_base.src_ynegative = 50;
        // The thumbnail is filled with one colour that no drawing would yield by chance, so
        // finding it in the cell later proves the picture was taken from the sidecar.
        for (size_t k = 0; k < 125 * 153; k++)
            reinterpret_cast<uint32_t*>(rec->image)[k] = 0xFF112233;
        ASSERT_TRUE(win_pattern_udisk::writeembinfo(k_emb.c_str(), n, rec));
        delete rec;
    }
    // The times are set by hand because four files written in quick succession may share a time
    // stamp. They lie in the future, which also puts these four ahead of designs already in the
    // folder.
    set_mtime(k_emb + "OLD.DST", now + 1000);
    set_mtime(k_emb + "MID.DST", now + 2000);
    set_mtime(k_emb + "NEW.DST", now + 3000);
    set_mtime(k_emb + "NOINF.DST", now + 4000);
    open(WIN_PATTERN_FLASH);
    const std::vector<std::string> names = page();
    // The folder may hold other designs, so the test asks for at least four names and compares
    // just the first four.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"NOINF.DST", "NEW.DST", "MID.DST", "OLD.DST"}));
    // no sidecar: an empty picture and no counts
    EXPECT_TRUE(thumbnail_empty(0));
    EXPECT_EQ(b->txt_pattern_right_sti[0]->txt(), "0");
    EXPECT_EQ(b->txt_pattern_right_col[0]->txt(), "0");
    // the sidecar's picture and summary
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(b->m_lv_dsc_thu[1].data)[0], 0xFF112233u);
    EXPECT_EQ(b->txt_pattern_right_sti[1]->txt(), "41");
    EXPECT_EQ(b->txt_pattern_right_col[1]->txt(), "3");
    EXPECT_EQ(b->txt_pattern_right_size[1]->txt(), "30.0 x 10.0");
    EXPECT_TRUE(b->title_stitches_total->is_show());
    // The total covers the whole folder, so only a lower bound is known here: three sidecars of 41
    // stitches give 123. The label is then compared with the computed total itself.
    const uint32_t stored = win_pattern_udisk::calculate_totalStitches(k_emb.c_str());
    EXPECT_GE(stored, 3u * 41);
    EXPECT_EQ(b->txt_stitches_cur_total->txt(), std::to_string(stored));
    EXPECT_EQ(b->txt_stitches_max_total->txt(), "/ 60000000");
}

// The program's own sample design, written by the program before any
// parameter is loaded (as the tour and the run script write it), shows its
// thread colours in its cell, not black lines.
TEST_F(Browser, TheProgramsSampleDesignShowsItsThreadColours)
{
    // The program runs as its own process with QV_ROOT set to this test's root, so the file it
    // writes lands in the folder the browser lists. Exit code 0 is required before the view is
    // opened.
    ASSERT_EQ(shell::run({"env", "QV_ROOT=" + qv_test::root(), k_program, "--sample-design"}), 0);
    open(WIN_PATTERN_FLASH);
    // The cell is looked up by name, because the position of the sample among stored designs
    // depends on their file times. A value left at -1 means it is not on the first page.
    int at = -1;
    for (int i = 0; i < PATTERN_CELLS; i++)
        if (cell(i) == HEADLESS_SAMPLE_NAME)
            at = i;
    ASSERT_GE(at, 0) << "the sample design is listed";
    size_t coloured = 0, dark = 0;
    for (uint32_t p : screen_area(b->img_pattern_emb[at])) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        const int hi = std::max({r, g, bl}), lo = std::min({r, g, bl});
        // A pixel counts as coloured when its strongest and weakest channels differ by more than
        // 100: pure red gives 255 - 0, while a grey gives 0. The comparison adds 1 or 0.
        coloured += hi - lo > 100;
        // Dark means that even the strongest channel is below 60, as in a black thread line. Mid
        // greys and the light background fall into neither count.
        dark += hi < 60;
    }
    EXPECT_GT(coloured, 500u) << "the columns in their threads' colours";
    // Some dark pixels are allowed for edges and outlines, but fewer than a tenth: with 1000
    // coloured pixels, at most 99 dark ones pass.
    EXPECT_LT(dark, coloured / 10);
}

TEST_F(Browser, SmallDesignsAreDrawnWithTheirPageLargeOnesPassByPass)
{
    // The two sizes sit on either side of the limit: 199999 bytes is still drawn together with its
    // page, 200000 is already read in steps. Moving the limit in the browser means changing both
    // numbers.
    udisk({{"SMALL.DST", design_of_size(199999)}, {"BIG.DST", design_of_size(200000)}});
    open(WIN_PATTERN_USB);
    ASSERT_EQ(page(), (std::vector<std::string>{"BIG.DST", "SMALL.DST"}));
    EXPECT_EQ(b->txt_pattern_read[1]->txt(), "") << "the small design is complete at once";
    EXPECT_FALSE(thumbnail_empty(1));
    // This has to be checked before a further pass runs, while the large design's cell still shows
    // its starting percentage and an empty picture.
    EXPECT_EQ(b->txt_pattern_read[0]->txt(), "0%");
    EXPECT_TRUE(thumbnail_empty(0));
    ASSERT_TRUE(until([this] { return usb_load_finished(&b->m_usb_load[0]); }, 20000));
    // The load being finished is a state of the reader. One more pass is run before the cell is
    // expected to show the picture in place of the percentage.
    pass();
    EXPECT_EQ(b->txt_pattern_read[0]->txt(), "");
    EXPECT_FALSE(thumbnail_empty(0));
    // Equal stitch counts show that reading in steps loses or repeats no record where one step
    // ends and the next begins.
    EXPECT_EQ(b->txt_pattern_right_sti[0]->txt(), b->txt_pattern_right_sti[1]->txt())
        << "the same records, filled differently";
}

// Preparing a page takes its time from the pass's share of thumbnail
// drawing: the pass that prepared the page leaves its large designs to the
// passes after it, so that the pass and its refresh stay within the budget.
TEST_F(Browser, APassThatPreparedAPageLeavesItsLargeDesignsToTheNextPasses)
{
    udisk({{"BIG.DST", design_of_size(200000)}});
    // each reading of the clock is a little over half the drawing share later
    static unsigned s_now;
    // Starting from the present reading keeps time from jumping backwards when the stepped clock
    // takes over.
    s_now = ms();
    // One reading after the start is still within the budget and two are beyond it: with a budget
    // of 20 the step is 11, so 11 and then 22. The counter is static because a lambda without
    // captures could not use an ordinary local.
    ui_set_clock([] { return s_now += PATTERN_DRAW_BUDGET_MS / 2 + 1; });
    open(WIN_PATTERN_USB);
    pass();
    // The phase is copied at once, since the next pass is expected to move it on. Both copies are
    // compared only after the stepped clock has been taken out.
    const usb_load_phase after_prepare = b->m_usb_load[0].phase;
    pass();
    const usb_load_phase after_next = b->m_usb_load[0].phase;
    ui_set_clock(nullptr);
    EXPECT_EQ(after_prepare, USB_PHASE_START) << "nothing read in the pass that prepared the page";
    EXPECT_NE(after_next, USB_PHASE_START);
}

TEST_F(Browser, FoldersOpenAlongTheBreadcrumbAndBackReturnsToTheirPage)
{
    std::vector<std::pair<std::string, std::string>> files;
    // The numbers are padded to two digits so that name order equals number order. With nine cells
    // a page, 21 folders fill three pages, and the third begins with d18.
    for (int i = 0; i < 21; i++)
        files.push_back({"d" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "/", ""});
    // five levels below d18, each a folder of a long name
    std::string path = "d18/";
    std::vector<std::string> names = {"d18"};
    // The names run from level_2_folder to level_6_folder, each 14 characters long and so cut at
    // every depth. The sixth level exists only to show that it cannot be entered.
    for (int l = 2; l <= 6; l++) {
        names.push_back("level_" + std::to_string(l) + "_folder");
        path += names.back() + "/";
        files.push_back({path, ""});
    }
    udisk(files);
    open(WIN_PATTERN_USB);
    click(b->btn_pattern_list_bck);
    click(b->btn_pattern_list_bck);
    ASSERT_EQ(pages(), "3/3");
    ASSERT_EQ(cell(0), "d18");
    // the breadcrumb at each depth: at most 10 characters down to depth 3, 6 at 4, 4 at 5
    const size_t keep[] = {0, 10, 10, 10, 6, 4};
    // Entering a deeper folder shortens the levels above it again, so each depth checks every key
    // from level 1 down and not just the newest.
    for (int depth = 1; depth <= 5; depth++) {
        SCOPED_TRACE(depth);
        tap_cell(names[depth - 1]);
        ASSERT_EQ(win_pattern_udisk::m_fil_tier.tier, depth);
        for (int l = 1; l <= depth; l++) {
            const std::string& full = names[l - 1];
            // For level_2_folder this gives "level_2_fo..." at depth 2, "level_..." at depth 4 and
            // "leve..." at depth 5. The name d18 is shorter than every limit and stays whole.
            const std::string want = full.size() > keep[depth] ? full.substr(0, keep[depth]) + "..." : full;
            EXPECT_TRUE(b->btn_dir_path[l]->is_show()) << l;
            EXPECT_EQ(b->btn_dir_path[l]->get_xlab()->txt(), want) << l;
        }
        EXPECT_EQ(b->btn_dir_path[depth]->get_state(), QV_STATE_DISABLE) << "the level shown";
        EXPECT_EQ(b->btn_add_floder->get_state(), QV_STATE_DISABLE);
    }
    // The expected path ends with the fifth level. The search starts before the trailing slash,
    // finds the one in front of level_6_folder, and the + 1 keeps that slash.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(win_pattern_udisk::m_fil_tier.path)),
              "/mnt/udisk/" + path.substr(0, path.rfind('/', path.size() - 2) + 1));
    // five levels deep a folder does not open
    tap_cell(names[5]);
    EXPECT_EQ(win_pattern_udisk::m_fil_tier.tier, 5);
    // Five steps back undo the five folders opened. The page number has to survive all of them,
    // since the root is listed anew at the end.
    for (int depth = 5; depth >= 1; depth--)
        click(b->btn_back);
    EXPECT_EQ(win_pattern_udisk::m_fil_tier.tier, 0);
    EXPECT_EQ(pages(), "3/3") << "back on the page the folder was opened from";
    EXPECT_EQ(cell(0), "d18");
    EXPECT_EQ(b->btn_add_floder->get_state(), QV_STATE_DEFAULT);
    EXPECT_FALSE(b->btn_dir_path[1]->is_show());
}

// However the operator left a folder, the U-disk's root offers the
// new-folder key as on the first visit: the key looks the same on the
// screen and takes the touch.
TEST_F(Browser, TheNewFolderKeyIsOnAtTheUdiskRootHoweverAFolderWasLeft)
{
    udisk({{"sub/", ""}, {"sub/A.DST", design()}, {"B.DST", design()}});
    // The main window must be seen before the disk returns, or the view might not have ended at
    // all. The empty list adds no files: the next way taps "sub" again, so the disk's content has
    // to outlast the unplugging. A failed assertion leaves only this lambda, not the test.
    const auto pulled_and_back = [this](WIN_PATTERN_VIEW view) {
        qv_usb_standin_unplug_disk("sda");
        qv_mount_udisk();
        ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
        udisk({});
        open(view);
    };
    struct way {
        WIN_PATTERN_VIEW view;
        const char* name;
        std::function<void()> leave;
    };
    // The last two ways differ only in the view, because the single-choice view of the U-disk has
    // to pass through the same reset of the folder level and the key.
    const way ways[] = {
        {WIN_PATTERN_USB, "back", [this] { click(b->btn_back); }},
        {WIN_PATTERN_USB, "the memory tab, then the U-disk tab",
         [this] {
             click(b->btn_pattern);
             ASSERT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_FLASH);
             click(b->btn_usb);
         }},
        {WIN_PATTERN_USB, "the U-disk pulled, then the view opened again",
         [&] { pulled_and_back(WIN_PATTERN_USB); }},
        {WIN_PATTERN_USB_SINGLE, "the U-disk pulled, then the view opened again",
         [&] { pulled_and_back(WIN_PATTERN_USB_SINGLE); }},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(std::to_string(w.view) + ": " + w.name);
        open(w.view);
        ASSERT_TRUE(enabled(b->btn_add_floder));
        // The key's pixels are kept from the first visit, so a key that takes the touch but is
        // still painted as disabled is also found.
        const std::vector<uint32_t> first = screen_area(b->btn_add_floder);
        // Two empty areas would compare equal further down and prove nothing.
        ASSERT_FALSE(first.empty());
        tap_cell("sub");
        ASSERT_EQ(win_pattern_udisk::m_fil_tier.tier, 1);
        EXPECT_FALSE(enabled(b->btn_add_floder)) << "below the root";
        w.leave();
        // These two assertions also catch a way that broke off early, since a fatal failure inside
        // its lambda returns only from the lambda.
        ASSERT_EQ(win_pattern_udisk::win_pattern_view, w.view);
        ASSERT_EQ(win_pattern_udisk::m_fil_tier.tier, 0);
        EXPECT_TRUE(enabled(b->btn_add_floder));
        EXPECT_EQ(screen_area(b->btn_add_floder), first) << "the key looks as on the first visit";
        bool asked = false;
        // The keyboard is recognised by a name beginning with "pop_kb" and is closed at once, so
        // the click can finish. Once set, "asked" stays set even if another popup follows, and the
        // script reports other popups as not handled.
        script_popups([&asked](xwin_inf* top) {
            pop* kb = top->name.rfind("pop_kb", 0) == 0 ? dynamic_cast<pop*>(top->p_call) : nullptr;
            if (kb)
                kb->close(false);
            asked = asked || kb;
            return kb != nullptr;
        });
        click(b->btn_add_floder);
        // The script refers to "asked", a local of this loop pass, so it must not remain in place
        // beyond it.
        script_popups(nullptr);
        EXPECT_TRUE(asked) << "the key opens the keyboard";
    }
}

TEST_F(Browser, SelectionEnablesTheActionsByCount)
{
    // newest first: S0 in the first cell, whatever the clock read at each write
    const time_t now = time(nullptr);
    // The times fall as the number rises: S0 gets now + 6000 seconds and S5 now + 1000, so the
    // order does not depend on how fast the files were written.
    for (int i = 0; i < 6; i++) {
        qv_test::write_file(k_emb + "S" + std::to_string(i) + ".DST", design());
        set_mtime(k_emb + "S" + std::to_string(i) + ".DST", now + 1000 * (6 - i));
    }
    open(WIN_PATTERN_FLASH);
    ASSERT_EQ(cell(0), "S0.DST");
    ASSERT_EQ(cell(1), "S1.DST");
    EXPECT_FALSE(enabled(b->btn_save));
    EXPECT_FALSE(enabled(b->btn_pattern_combine));
    tap_cell("S0.DST");
    EXPECT_TRUE(enabled(b->btn_save)) << "one design: select for work";
    EXPECT_TRUE(enabled(b->btn_delete));
    EXPECT_TRUE(enabled(b->btn_pattern_devide));
    EXPECT_FALSE(enabled(b->btn_pattern_combine));

    click(b->switch_multi_select);
    ASSERT_TRUE(b->m_sel_state);
    // the single selection stays; 2 to 4 combine, a fifth does not
    const bool combine_by_count[] = {false, false, true, true, true, false};
    for (int n = 2; n <= 5; n++) {
        SCOPED_TRACE(n);
        // S0 is still selected from before, so the first tap goes to S1 and makes two. The fifth
        // design is accepted into the selection, and only combining is withdrawn.
        tap_cell("S" + std::to_string(n - 1) + ".DST");
        EXPECT_EQ(b->m_mul_num, n);
        EXPECT_EQ(enabled(b->btn_pattern_combine), combine_by_count[n]);
        EXPECT_FALSE(enabled(b->btn_save));
    }
    // Going back from five to four must offer combining again, so the key has to follow the count
    // in both directions.
    tap_cell("S4.DST");  // deselected: four again
    EXPECT_EQ(b->m_mul_num, 4);
    EXPECT_TRUE(enabled(b->btn_pattern_combine));
    // the marks come with the cells' next paint, on the four selected
    // wherever the listing puts them
    EXPECT_TRUE(until([this] {
        int marks = 0;
        for (int i = 0; i < PATTERN_CELLS; i++)
            marks += b->img_pattern_sel[i]->is_show();
        return marks == 4;
    }));

    click(b->switch_multi_select);  // off: nothing selected, nothing offered
    EXPECT_EQ(b->m_mul_num, 0);
    // Leaving multiple selection drops the earlier single selection too, so no key may keep acting
    // on S0.
    for (qvbtn2* k : {b->btn_load, b->btn_pattern_combine, b->btn_pattern_devide, b->btn_delete, b->btn_save})
        EXPECT_FALSE(enabled(k)) << k->name();

    // opened from the settings hub: never select for work
    win_set::g_set_udisk = true;
    open(WIN_PATTERN_FLASH);
    tap_cell("S0.DST");
    EXPECT_FALSE(enabled(b->btn_save));
    EXPECT_TRUE(enabled(b->btn_delete));
}

TEST_F(Browser, BackAtTheRootGoesWhereTheViewCameFrom)
{
    udisk({{"A.DST", design()}});
    // The page column counts only in rows that end in win_main. In the other rows it is a filler
    // and is not compared.
    struct {
        WIN_PATTERN_VIEW view;
        bool hub;
        const char* window;
        ENUM_SUB_VIEW page;  // of the main window
    } cases[] = {
        {WIN_PATTERN_FLASH, false, "win_main", VIEW_EMB_MAIN},
        {WIN_PATTERN_USB, false, "win_main", VIEW_EMB_MAIN},
        {WIN_PATTERN_FLASH, true, "win_set", VIEW_EMB_MAIN},
        {WIN_PATTERN_USB, true, "win_set", VIEW_EMB_MAIN},
        {WIN_PATTERN_USB_PNG, false, "win_main", VIEW_EMB_FRAME},
        {WIN_PATTERN_USB_SINGLE, false, "win_set_user_system", VIEW_EMB_MAIN},
        {WIN_PATTERN_USB_XML_IMPORT, false, "win_set_user_system", VIEW_EMB_MAIN},
        {WIN_PATTERN_USB_XML_EXPORT, false, "win_set_user_system", VIEW_EMB_MAIN},
        {WIN_PATTERN_KERNEL_LOGO_UPDATE, false, "win_set_user_system", VIEW_EMB_MAIN},
        {WIN_PATTERN_NOSE_BOARD_UPDATE, false, "win_set_user_system", VIEW_EMB_MAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + (c.hub ? " from the hub" : ""));
        // Each case starts from the main window, so the window that the case before it ended in
        // has no part in the result.
        app->show_win("win_main");
        win_set::g_set_udisk = c.hub;
        open(c.view);
        click(b->btn_back);
        ASSERT_TRUE(until([&] { return shown_window() == c.window; }));
        if (std::string(c.window) == "win_main") {
            EXPECT_TRUE(until([&] { return win_main_base::old_sub_view == c.page; }));
        }
    }
    // the enlarged picture: back to the U-disk, or a notice without one
    win_set::g_set_udisk = false;
    // The edit view is opened directly, without choosing a picture, because only the way back
    // matters here.
    open(WIN_PATTERN_PNG_EDIT);
    click(b->btn_back);
    EXPECT_EQ(shown_window(), "win_pattern_udisk");
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_USB);
    // Without a disk there is no picture list to return to: the browser stays on the screen and
    // gives one message. The popup list is cleared first so that it holds this message alone.
    qv_usb_standin_unplug_disk("sda");
    qv_mount_udisk();
    clear_popups();
    open(WIN_PATTERN_PNG_EDIT);
    click(b->btn_back);
    EXPECT_EQ(shown_window(), "win_pattern_udisk");
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60304"}));
    // the U-disk tab without a U-disk says so too
    clear_popups();
    open(WIN_PATTERN_FLASH);
    click(b->btn_usb);
    // The refused tab must leave the view as it was, since the memory listing is still what the
    // cells show.
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_FLASH);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60304"}));
}

TEST_F(Browser, TheUdiskPulledEndsAUdiskView)
{
    udisk({{"A.DST", design()}});
    open(WIN_PATTERN_USB);
    // Some passes with the disk in place come first, to show that the view ends because of the
    // unplugging and not by itself.
    pass(3);
    EXPECT_EQ(shown_window(), "win_pattern_udisk");
    qv_usb_standin_unplug_disk("sda");
    qv_mount_udisk();
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    EXPECT_TRUE(until([] { return win_main_base::old_sub_view == VIEW_EMB_MAIN; }));
    // the U-disk view asked for without a U-disk returns at once
    b->PostMsgToSelf(MSG_PATTERN_SHOW_UDISK, 0, nullptr);
    // The window does appear before it gives way, so the test waits for it first. Waiting for the
    // main window straight away would succeed before the message had been handled.
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_USB);
    EXPECT_TRUE(until([this] { return shown_window() == "win_main"; }));
}

TEST_F(Browser, ADesignSelectedForWorkReachesTheBoard)
{
    qv_test::write_file(k_emb + "WORK.DST", design(200));
    _EMB_INFO* rec = new _EMB_INFO;
    InitEmbInfo(1, rec);
    // The record's file size is made to match the design on the disk, as a stored design's sidecar
    // would have it.
    rec->emb_base.filesize = (uint32_t)design(200).size();
    ASSERT_TRUE(win_pattern_udisk::writeembinfo(k_emb.c_str(), "WORK.DST", rec));
    delete rec;
    open(WIN_PATTERN_FLASH);
    tap_cell("WORK.DST");
    // The mark is taken just before the key is touched, so commands sent during start-up cannot be
    // mistaken for the transfer.
    const size_t mark = board_mark();
    click(b->btn_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    EXPECT_EQ(std::string(g_emb_info.filename), "WORK.DST");
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 1);
    EXPECT_EQ(get_emb_path(), k_emb + "WORK.DST");
    const std::vector<std::string> sent = commands_since(mark);
    const std::vector<std::string> want = {"2/3", "2/12", "3/0"};
    // The three commands must stand directly one after another. Others may come before or after
    // them, but one in between makes the search fail.
    auto it = std::search(sent.begin(), sent.end(), want.begin(), want.end());
    EXPECT_NE(it, sent.end()) << "design base, colours, first stitch block, in that order";
    // its sidecar written again, with the laser colour file
    EXPECT_EQ(qv_test::read_file(k_emb + "WORK.DST.inf").size(), sizeof(_EMB_INFO));
    EXPECT_EQ(qv_test::read_file(k_emb + "WORK.DST.lci").size(), LASER_COLOR_FILE_SIZE);
}

TEST_F(Browser, ANameTooLongForTheRecordIsRefusedWithAMessage)
{
    _EMB_INFO* rec = new _EMB_INFO;
    InitEmbInfo(1, rec);
    // With ".DST" the name has 128 bytes and would need a 129th for the terminator. The name of
    // 123 + 4 = 127 bytes tried below takes exactly 128 with it.
    const std::string name(124, 'n');
    clear_popups();
    EXPECT_FALSE(win_pattern_udisk::writeembinfo(k_emb.c_str(), (name + ".DST").c_str(), rec));
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 5 63130"}));
    // A refused name must leave no sidecar content behind. The same record is then used again, so
    // the refusal must not have spoiled it either.
    EXPECT_EQ(qv_test::read_file(k_emb + name + ".DST.inf"), "");
    // 127 bytes fit, terminated in the record
    const std::string fits(123, 'f');
    EXPECT_TRUE(win_pattern_udisk::writeembinfo(k_emb.c_str(), (fits + ".DST").c_str(), rec));
    EXPECT_EQ(std::string(rec->filename), fits + ".DST");
    delete rec;
}

TEST_F(Browser, UpgradeViewsDrawTheirFilesAsPicturesOrNames)
{
    // a 4 x 2 logo: header (type 1, width, height, table size), indices, a four-colour table
    std::string logo("\x01\0\0\0\x04\0\0\0\x02\0\0\0\x0c\0\0\0", 16);
    // The lengths are given explicitly because the bytes contain zeros, at which a plain literal
    // would end. The parts are 16, 8 and 12 bytes, 36 in all.
    logo += std::string("\x00\x01\x02\x03\x03\x02\x01\x00", 8);
    logo += std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    udisk({{"boot.z", logo}, {"broken.z", "not a logo"}, {"nose.bin", "x"}, {"other.DST", design()}});
    open(WIN_PATTERN_KERNEL_LOGO_UPDATE);
    EXPECT_EQ(page(), (std::vector<std::string>{"boot.z", "broken.z"})) << "the view's own suffixes";
    EXPECT_TRUE(b->cont_pattern_emb[0]->is_show()) << "a logo shows as its picture";
    EXPECT_TRUE(b->m_cell_cvs[0] && b->m_cell_cvs[0]->is_show());
    EXPECT_TRUE(b->cont_pattern_txt[1]->is_show()) << "one that does not convert as its name";
    EXPECT_EQ(qv_test::read_file("/tmp/logo_prev_0.bmp"), "") << "the preview file is gone";
    EXPECT_TRUE(b->btn_kernel_logo_update_title->is_show());
    EXPECT_FALSE(b->btn_pattern->is_show());

    open(WIN_PATTERN_NOSE_BOARD_UPDATE);
    // Opening another upgrade view replaces both the list and the title of the one before, without
    // passing through the main window.
    EXPECT_EQ(page(), (std::vector<std::string>{"nose.bin"}));
    EXPECT_TRUE(b->cont_pattern_txt[0]->is_show());
    EXPECT_FALSE(b->btn_kernel_logo_update_title->is_show());
    click(b->btn_pattern_txt[0]);
    // In a name cell the selection shows in two places, the mark and the pressed key, and both
    // have to agree.
    EXPECT_TRUE(b->img_txt_sel[0]->is_show()) << "selected";
    EXPECT_EQ(b->btn_pattern_txt[0]->get_state(), QV_STATE_PRESSED);
}

TEST_F(Browser, AFolderWhosePathWouldNotFitIsNotOpened)
{
    // Each name alone is short enough to open: "/mnt/udisk/" is 11 characters, and the first
    // folder with its slash makes 132. Only the second one, with 121 more, reaches 253.
    const std::string a(120, 'a'), c(120, 'c');
    udisk({{a + "/" + c + "/", ""}});
    open(WIN_PATTERN_USB);
    tap_cell(a);
    ASSERT_EQ(win_pattern_udisk::m_fil_tier.tier, 1);
    clear_popups();
    tap_cell(c);  // "/mnt/udisk/" and both names would take 253 bytes with the end
    // The level, the path and the listing must all stay as they were. If just one of them moved
    // on, back or the next tap would work with a folder that is not open.
    EXPECT_EQ(win_pattern_udisk::m_fil_tier.tier, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(win_pattern_udisk::m_fil_tier.path)),
              "/mnt/udisk/" + a + "/");
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 63131"}));
    EXPECT_EQ(page(), (std::vector<std::string>{c})) << "the folder still listed";
}
