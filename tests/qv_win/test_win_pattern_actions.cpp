// The design browser's actions in the panel program beside the simulated
// board: import within the stitch budget, export, delete with the work
// design's rule, new folders, the split and combine hand-over, select for
// work without a sidecar, and the file search, every key a touch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_combine_job.h"
#include "design/qv_devide.h"
#include "design/qv_sidecar.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xswitch.h"
#include "machine/qv_macstate.h"
#include "machine/qv_statistic.h"
#include "machine/qv_syserror.h"
#include "qv_pop/pop_kb_chi.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/browser_fixture.h"
#include "uilt/emb_path.h"

using namespace browser_test;
using namespace dst_fixture;

namespace
{

// A design of n stitch records.
std::string design_with(int n)
{
    // Each record moves 3 in x and 2 in y, so the size follows from n: 1000 records run 3000 in x,
    // which is the src_xplusa the import test expects.
    return dst_file(std::vector<stitch>((size_t)n, {kind::stitch, 3, 2}));
}

// The path is one of the panel's own, mapped by qv_path() before the look-up. F_OK asks only
// whether something is there, so a folder counts as present just as a file does.
bool present(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

// The read is checked with EXPECT because a function returning a value cannot use ASSERT. When it
// fails the test goes on with whatever the fresh object holds, so the first message to trust is
// the one naming the sidecar.
std::unique_ptr<_EMB_INFO> sidecar_of(const std::string& name)
{
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
    EXPECT_TRUE(read_emb_sidecar(k_emb.c_str(), name.c_str(), r.get())) << name;
    return r;
}

// A design stored with its sidecar (and laser colour file).
void store(const std::string& name, const std::string& file, uint32_t stitches = 40)
{
    // The stitches argument goes only into the sidecar and is not taken from the file: design(60)
    // stored with the default still claims 40. Pass the count wherever a test depends on the
    // memory's total, as the replace test does with 5000.
    qv_test::write_file(k_emb + name, file);
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
    InitEmbInfo(1, r.get());
    // The size and the count are set after InitEmbInfo(), so that its initial values cannot
    // overwrite them.
    r->emb_base.filesize = (uint32_t)file.size();
    r->emb_base.src_stitches = stitches;
    ASSERT_TRUE(win_pattern_udisk::writeembinfo(k_emb.c_str(), name.c_str(), r.get()));
}

}  // namespace

class BrowserActions : public Browser
{
protected:
    // The stored designs' stitches made up to total by one more sidecar.
    void fill_memory_to(uint32_t total)
    {
        // The filler gets only the difference to what is stored already, so store() the other
        // designs first. The subtraction is unsigned: a total below the present sum would wrap to
        // a huge count. Call it once per test, since a second call would count the first filler
        // and then replace it.
        const uint32_t have = win_pattern_udisk::calculate_totalStitches(k_emb.c_str());
        std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
        InitEmbInfo(1, r.get());
        r->emb_base.src_stitches = total - have;
        ASSERT_TRUE(write_emb_sidecar(k_emb.c_str(), "FILLER.DST", r.get()));
    }
    void multi_select_on()
    {
        // The switch toggles, and the delete test clicks it again to leave the mode. The assertion
        // therefore catches a call made while multi-select was already on, which would turn it
        // off.
        click(b->switch_multi_select);
        ASSERT_TRUE(b->m_sel_state);
    }
};

TEST_F(BrowserActions, ImportStaysWithinTheStitchBudget)
{
    // The memory starts 1000 short of 60,000,000. OK.DST with its 1000 records fills it exactly
    // and is accepted, while OVER.DST with 1001 would make 60,000,001 and is refused.
    fill_memory_to(59999000);
    udisk({{"OVER.DST", design_with(1001)},
           {"OK.DST", design_with(1000)},
           {"HEAD.DST", header({0, 0, 0, 0, 0, 0, 0, 0})},
           {"TINY.DST", std::string(100, ' ')}});
    open(WIN_PATTERN_USB);
    // Three different reasons lead to the same message: one record too many, a header with no
    // stitches behind it, and a file too short to hold a DST header of 512 bytes. OK.DST comes
    // last because once it is stored no room is left, and the refusals would no longer show their
    // own reason.
    for (const char* refused : {"OVER.DST", "HEAD.DST", "TINY.DST"}) {
        SCOPED_TRACE(refused);
        clear_popups();
        tap_cell(refused);
        click(b->btn_save);
        EXPECT_EQ(popups(), (std::vector<std::string>{"pop 5 60526"}));
        EXPECT_FALSE(present(k_emb + refused));
    }
    clear_popups();
    tap_cell("OK.DST");
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60043"}));
    EXPECT_EQ(qv_test::read_file(k_emb + "OK.DST"), design_with(1000));
    // its new sidecar: the summary, the thumbnail, nothing counted yet
    auto r = sidecar_of("OK.DST");
    const _EMB_BASE& e = r->emb_base;
    EXPECT_EQ(e.mem_No, 1);
    EXPECT_EQ(e.filesize, design_with(1000).size());
    EXPECT_EQ(e.src_stitches, 1001u) << "records counted from 1, as the cells show them";
    EXPECT_EQ(e.cur_stitches, e.src_stitches);
    EXPECT_EQ(e.src_xplusa, 3000);
    EXPECT_EQ(e.cur_xplusa, e.src_xplusa);
    EXPECT_EQ(e.xrate, 100);
    EXPECT_EQ(e.xrepeat, 1);
    EXPECT_EQ(r->emb_count.stitch_count, 0u);
    // One pixel that is not zero among the 125 x 153 is enough. It tells a drawn thumbnail from an
    // empty one without tying the test to how the stitches are rendered.
    bool drawn = false;
    for (size_t k = 0; k < 125 * 153 && !drawn; k++)
        drawn = reinterpret_cast<const uint32_t*>(r->image)[k] != 0;
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(present(k_emb + "OK.DST.lci"));
}

// The sidecar goes into place before the design: an import whose sidecar
// cannot be written leaves no design without it in the memory.
TEST_F(BrowserActions, AnImportWhoseSidecarCannotBeWrittenStoresNoDesign)
{
    udisk({{"SIDE.DST", design_with(100)}});
    open(WIN_PATTERN_USB);
    // a folder where the sidecar's temporary goes keeps it from being written
    qv_test::make_dirs(k_emb + "SIDE.DST.inf.tmp");
    tap_cell("SIDE.DST");
    clear_popups();
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60426"}));
    EXPECT_FALSE(present(k_emb + "SIDE.DST"));
    EXPECT_FALSE(present(k_emb + "SIDE.DST.inf"));
    // rmdir() succeeds only on an empty folder that still exists, so this also shows that the
    // failed import neither removed the obstacle nor left anything in it.
    ASSERT_EQ(rmdir(qv_path(k_emb + "SIDE.DST.inf.tmp").c_str()), 0);
    clear_popups();
    // No second tap comes before this click: the selection has to survive the failed import so
    // that the user can simply try again.
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60043"}));
    EXPECT_EQ(qv_test::read_file(k_emb + "SIDE.DST"), design_with(100));
    EXPECT_EQ(sidecar_of("SIDE.DST")->emb_base.src_stitches, 101u);
}

TEST_F(BrowserActions, AReplacedDesignIsAskedForAndCountedOnce)
{
    // Stored before the memory is filled, so its 5000 stitches are part of the 59,999,000. If the
    // import did not take them off again, the new 5500 would make 60,004,500 and be refused for
    // lack of room.
    store("R.DST", design_with(5000), 5000);
    fill_memory_to(59999000);
    udisk({{"R.DST", design_with(5500)}});
    open(WIN_PATTERN_USB);
    tap_cell("R.DST");
    answer_popups(false);
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60425"}));
    EXPECT_EQ(qv_test::read_file(k_emb + "R.DST"), design_with(5000)) << "no: nothing changes";
    // yes: design and sidecar replaced; the stored copy's 5,000 stitches make
    // room for the new 5,500 (59,999,500 in all)
    clear_popups();
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60425", "pop 6 60043"}));
    EXPECT_EQ(qv_test::read_file(k_emb + "R.DST"), design_with(5500));
    EXPECT_EQ(sidecar_of("R.DST")->emb_base.src_stitches, 5501u);
}

TEST_F(BrowserActions, APictureInTheSelectionCopiesNothing)
{
    udisk({{"A.DST", design()}, {"P.PNG", "not really a picture"}});
    open(WIN_PATTERN_USB);
    multi_select_on();
    tap_cell("A.DST");
    tap_cell("P.PNG");
    // Makes sure both files are in the selection. Without this the refusal below could come from a
    // tap that never registered.
    ASSERT_EQ(b->m_mul_num, 2);
    clear_popups();
    click(b->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60051"}));
    // A.DST was picked first and is importable by itself, so its absence shows that the whole
    // selection is checked before the first file is copied.
    EXPECT_FALSE(present(k_emb + "A.DST"));
    EXPECT_FALSE(present(k_emb + "P.PNG"));
}

TEST_F(BrowserActions, ExportCopiesTheSelectionToTheUdisk)
{
    store("E.DST", design(60));
    udisk({{"E.DST", "older"}});
    open(WIN_PATTERN_FLASH);
    EXPECT_FALSE(enabled(b->btn_load)) << "nothing selected yet";
    tap_cell("E.DST");
    click(b->btn_load);
    // The U-disk already holds an older E.DST, so the export asks the same question as an import
    // over a stored design. The content read next shows that the yes replaced it.
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60425"}));
    EXPECT_EQ(qv_test::read_file(k_disk + "E.DST"), design(60));
    EXPECT_FALSE(present(k_disk + "E.DST.inf")) << "sidecars stay in the memory";
    // the U-disk gone: its empty mount point is the panel's own flash, nothing goes there
    qv_usb_standin_unplug_disk("sda");
    qv_mount_udisk();
    clear_popups();
    // The handler is called directly instead of through a touch, so the refusal is tested whatever
    // state the key is shown in.
    b->OnClicked(b->btn_load, 0);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60304"}));
    EXPECT_FALSE(present("/mnt/udisk/E.DST"));
}

TEST_F(BrowserActions, DeleteRemovesTheDesignAndItsSidecarButKeepsItsLaserColours)
{
    store("D.DST", design());
    open(WIN_PATTERN_FLASH);
    EXPECT_FALSE(enabled(b->btn_delete)) << "the key waits for a selection";
    tap_cell("D.DST");
    click(b->btn_delete);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60406", "pop 6 60403"}));
    EXPECT_FALSE(present(k_emb + "D.DST"));
    EXPECT_FALSE(present(k_emb + "D.DST.inf"));
    EXPECT_TRUE(present(k_emb + "D.DST.lci"));
    // The memory view also lists designs this test did not store, so the check counts the one name
    // instead of comparing the whole page.
    const std::vector<std::string> left = page();
    EXPECT_EQ(std::count(left.begin(), left.end(), "D.DST"), 0);
    EXPECT_FALSE(enabled(b->btn_delete));
}

TEST_F(BrowserActions, TheWorkDesignIsDeletedOnlyWhileTheMachineIsIdle)
{
    store("W.DST", design(80));
    store("O.DST", design(20));
    open(WIN_PATTERN_FLASH);
    tap_cell("W.DST");
    // In the memory view this key takes the selected design for work; in the U-disk view the same
    // key imports.
    click(b->btn_save);  // W.DST becomes the work design
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    ASSERT_EQ(std::string(g_emb_info.filename), "W.DST");

    report_state(MAC_STATE_RUNNING);
    open(WIN_PATTERN_FLASH);
    multi_select_on();
    tap_cell("W.DST");
    tap_cell("O.DST");
    clear_popups();
    click(b->btn_delete);
    // One question covers both designs, then each outcome has its own message. The refusal of
    // W.DST does not hold back the deletion of O.DST, so a mixed selection ends partly done.
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60406", "pop 6 60403", "pop 6 63132"}));
    EXPECT_FALSE(present(k_emb + "O.DST")) << "another design goes";
    EXPECT_TRUE(present(k_emb + "W.DST")) << "the one the machine works on stays";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 1);

    report_state(MAC_STATE_PREPARE);
    click(b->switch_multi_select);
    tap_cell("W.DST");
    // Taken right before the delete, so that the design blocks sent when W.DST was selected for
    // work are not mistaken for the clearing one.
    const size_t mark = board_mark();
    click(b->btn_delete);
    EXPECT_FALSE(present(k_emb + "W.DST"));
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    // the board holds no design: the design base block sent cleared
    const std::vector<qv_sim::sim_frame> c = board.commands();
    // Stays false when no 2/3 frame with 200 data bytes follows the mark. If several follow, the
    // last decides, as it is what the board is left with. Only the first two bytes are checked for
    // zero, and the size test ahead of them keeps the range inside the data.
    bool cleared = false;
    for (size_t i = mark; i < c.size(); i++)
        if (c[i].cmd1 == 2 && c[i].cmd2 == 3 && c[i].data.size() == 200)
            cleared = std::all_of(c[i].data.begin(), c[i].data.begin() + 2, [](uint8_t v) { return v == 0; });
    EXPECT_TRUE(cleared);
}

TEST_F(BrowserActions, NewFolderNamesAreCheckedAndMadeWithoutAShell)
{
    udisk({{"existing/", ""}});
    open(WIN_PATTERN_USB);
    // Each case opens the keyboard, "pop 11"; a second entry is the refusal. A name of spaces
    // alone closes without a message, and an existing folder has a message of its own, apart from
    // the one for a malformed name.
    struct {
        const char* name;
        std::vector<std::string> popups;
    } cases[] = {
        {" a", {"pop 11", "pop 5 60539"}},
        {"a ", {"pop 11", "pop 5 60539"}},
        {"a.", {"pop 11", "pop 5 60539"}},
        {"a;b", {"pop 11", "pop 5 60539"}},
        {"   ", {"pop 11"}},
        {"existing", {"pop 11", "pop 5 60540"}},
        {"my designs", {"pop 11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        clear_popups();
        // The text has to be queued before the click, because the click opens the keyboard that
        // takes it.
        type_next(c.name);
        click(b->btn_add_floder);
        EXPECT_EQ(popups(), c.popups);
    }
    EXPECT_TRUE(present(k_disk + "my designs"));
    EXPECT_FALSE(present(k_disk + "my")) << "the name is one argument";
    // The exact listing also rules out a folder "designs", the other half of a name split at its
    // space, and one made of spaces alone.
    EXPECT_EQ(page(), (std::vector<std::string>{"existing", "my designs"}));
    // "a" and "b" were never typed by themselves: they are the pieces a shell would make of "a;b".
    for (const char* n : {" a", "a ", "a.", "a;b", "a", "b"})
        EXPECT_FALSE(present(k_disk + n)) << n;
}

// The new-folder key opens the pinyin keyboard (the interface is Chinese)
// with the prompt in its empty text line, drawn on the screen; the first
// key takes its place and the prompt is no part of the name. Another
// keyboard (the search's) opens without it.
TEST_F(BrowserActions, TheNewFolderKeyboardPromptsForTheName)
{
    udisk({{"existing/", ""}});
    open(WIN_PATTERN_USB);
    // The prompt below is read as txt(0), so the comparison only holds while the interface runs in
    // language 0.
    ASSERT_EQ(xtxt::lang_id(), 0);
    const std::string prompt = qv_find_db_id(TEXT_KB_NEW_FOLDER)->txt(0);
    ASSERT_FALSE(prompt.empty());
    struct seen {
        std::string opened, typed;
        bool drawn = false;  // something drawn in the text line
    };
    // Installs a script that handles the next keyboard and must be set before the click that opens
    // it. Popups of another kind are left alone by returning false. The script writes through out,
    // so the seen object has to live until the script is replaced or removed with
    // script_popups(nullptr).
    const auto keyboard = [this](seen* out, bool type) {
        script_popups([this, out, type](xwin_inf* top) {
            auto* kb = dynamic_cast<pop_kb_chi*>(top->p_call);
            if (!kb)
                return false;
            out->opened = kb->txt_utf8->txt();
            const xobj* line = kb->txt_utf8;  // inside its rounded frame
            const std::vector<uint32_t> px =
                screen_area(line->x() + 10, line->y() + 10, line->w() - 20, line->h() - 20);
            // Drawn means that some pixel differs from the first one. A plain background gives
            // false whatever its colour, so the theme may change without breaking the test.
            out->drawn = std::any_of(px.begin(), px.end(), [&px](uint32_t c) { return c != px[0]; });
            if (!type) {
                kb->close(false);
                return true;
            }
            // The first two letter keys are pressed. The text must then read "ab" and not the
            // prompt with "ab" behind it, and the folder made from it carries the same name.
            kb->OnClicked(kb->btn_26_[0], 0);
            kb->OnClicked(kb->btn_26_[1], 0);
            out->typed = kb->txt_utf8->txt();
            kb->OnClicked(kb->btn_yes, 0);
            return true;
        });
    };
    seen folder;
    keyboard(&folder, true);
    click(b->btn_add_floder);
    EXPECT_EQ(folder.opened, prompt);
    EXPECT_TRUE(folder.drawn) << "the prompt is on the screen";
    EXPECT_EQ(folder.typed, "ab");
    EXPECT_TRUE(present(k_disk + "ab"));
    EXPECT_EQ(page(), (std::vector<std::string>{"ab", "existing"}));
    seen search;
    keyboard(&search, false);
    click(b->btn_file_search);
    script_popups(nullptr);
    EXPECT_EQ(search.opened, "");
    EXPECT_FALSE(search.drawn);
}

TEST_F(BrowserActions, SplitAndCombineTakeTheSelection)
{
    for (const char* n : {"A.DST", "B.DST", "C.DST", "D.DST", "E.DST"})
        store(n, design(40));
    open(WIN_PATTERN_FLASH);
    EXPECT_FALSE(enabled(b->btn_pattern_devide)) << "nothing selected: the key waits";
    tap_cell("A.DST");
    click(b->btn_pattern_devide);
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    EXPECT_TRUE(until([] { return win_main_base::old_sub_view == VIEW_EMB_DEVIDE; }));
    // design(40) gives 41 here for the same reason that 1000 records give 1001 in the import test:
    // the count starts from 1.
    EXPECT_EQ(s_devide_info.flw_info.st, 41);

    open(WIN_PATTERN_FLASH);
    multi_select_on();
    tap_cell("A.DST");
    EXPECT_FALSE(enabled(b->btn_pattern_combine)) << "one design: combine is not offered";
    click(b->btn_pattern_devide);
    EXPECT_TRUE(until([this] { return shown_window() == "win_main"; })) << "one design splits";
    ASSERT_TRUE(until([] { return win_main_base::old_sub_view == VIEW_EMB_DEVIDE; }));
    open(WIN_PATTERN_FLASH);
    multi_select_on();
    for (const char* n : {"A.DST", "B.DST"})
        tap_cell(n);
    clear_popups();
    click(b->btn_pattern_devide);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60443"}));
    for (const char* n : {"C.DST", "D.DST", "E.DST"})
        tap_cell(n);
    b->OnClicked(b->btn_pattern_combine, 0);  // five: the key is disabled, its handler refuses too
    // The popups were not cleared since the split was refused, so both refusals are listed: two
    // designs are too many to split, five too many to combine.
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60443", "pop 3 60048"}));
    for (const char* n : {"A.DST", "C.DST", "E.DST"})
        tap_cell(n);  // B and D stay, in slots 1 and 3
    click(b->btn_pattern_combine);
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    EXPECT_TRUE(until([] { return win_main_base::old_sub_view == VIEW_EMB_COMBINE; }));
    // The selection had gaps, with slots 0, 2 and 4 emptied by the second taps. The hand-over
    // closes them up and keeps the order, so slots 1 and 3 arrive as entries 0 and 1.
    ASSERT_EQ(m_combine_info.file_totle, 2);
    EXPECT_STREQ(m_combine_info.combine_base[0].name, "B.DST");
    EXPECT_STREQ(m_combine_info.combine_base[1].name, "D.DST");
}

TEST_F(BrowserActions, ADesignWithoutItsSidecarIsNotSelectedForWork)
{
    store("GOOD.DST", design(60));
    // Written without store(), so the design is there and listed but has no sidecar beside it.
    qv_test::write_file(k_emb + "BARE.DST", design(30));
    open(WIN_PATTERN_FLASH);
    tap_cell("GOOD.DST");
    click(b->btn_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    // Position 0 means that the file starts with the path; what follows it is left open.
    EXPECT_EQ(qv_test::read_file("/opt/qv_emb_path.txt").find(k_emb + "GOOD.DST"), 0u);
    // The current position is one past the newest record in a ring of 128, hence the step back and
    // the remainder.
    const _STATISTIC* st = Statistic_GetHandle((Statistic_GetCur() - 1) % 128);
    EXPECT_STREQ(reinterpret_cast<const char*>(st->path), (k_emb + "GOOD.DST").c_str())
        << "a statistics record";

    open(WIN_PATTERN_FLASH);
    tap_cell("BARE.DST");
    const size_t mark = board_mark();
    clear_popups();
    click(b->btn_save);
    // The main window opens even though the selection fails, and the message may come some passes
    // later, so it is waited for before the exact list is compared.
    ASSERT_TRUE(until([this] { return shown_window() == "win_main"; }));
    EXPECT_TRUE(until([this] { return !popups().empty(); }));
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60202"}));
    EXPECT_EQ(std::string(g_emb_info.filename), "GOOD.DST") << "the work design stays";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 1);
    // 2/3 is the design base block. Either nothing was sent or the first command is another one,
    // so the board is not handed the design that was refused. Testing for empty first keeps
    // front() off an empty list.
    EXPECT_TRUE(commands_since(mark).empty() || commands_since(mark).front() != "2/3");
}

TEST_F(BrowserActions, TheSearchListsWhatEachViewLooksFor)
{
    // The names are chosen to show how matching works. "dst" finds Flower.DST by its extension and
    // regardless of case, and "param" does not find notes.txt although its folder is called
    // params: the name counts, not the path.
    udisk({{"Flower.DST", design()},
           {"dstlogo.dsb", design()},
           {"flower.png", "x"},
           {"b/", ""},
           {"params/param_emb.XML", "<a/>"},
           {"params/param_backup/", ""},
           {"params/notes.txt", "x"}});
    struct {
        WIN_PATTERN_VIEW view;
        const char* folder;  // opened first, "" for the root
        const char* keyword;
        std::vector<std::string> found;
    } cases[] = {
        {WIN_PATTERN_USB, "", "dst", {"dstlogo.dsb", "Flower.DST"}},
        {WIN_PATTERN_USB_XML_IMPORT, "params", "param", {"param_backup", "param_emb.XML"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        open(c.view);
        if (*c.folder) {
            tap_cell(c.folder);
            tap_cell(c.folder);  // a parameter view picks a folder first
        }
        // Taken inside the opened folder before the search, so that the back key can be checked to
        // return there and not to the root.
        const std::vector<std::string> listing = page();
        type_next(c.keyword);
        click(b->btn_file_search);
        ASSERT_TRUE(until([this] { return b->m_is_search_mode; }));
        EXPECT_EQ(page(), c.found);
        click(b->btn_back);
        EXPECT_FALSE(b->m_is_search_mode);
        EXPECT_EQ(page(), listing) << "back: the folder again";
    }
    // the stored designs: never a folder
    qv_test::make_dirs(k_emb + "dstdir");
    store("DSTSTORE.DST", design());
    open(WIN_PATTERN_FLASH);
    type_next("dst");
    click(b->btn_file_search);
    ASSERT_TRUE(until([this] { return b->m_is_search_mode; }));
    // dstdir matches the keyword too, but is left out here, whereas the parameter view above does
    // list a folder among its results.
    EXPECT_EQ(page(), (std::vector<std::string>{"DSTSTORE.DST", "QVSAMPLE.DST"}));
    // a result deleted leaves the results, the search stays
    tap_cell("DSTSTORE.DST");
    click(b->btn_delete);
    EXPECT_FALSE(present(k_emb + "DSTSTORE.DST"));
    EXPECT_TRUE(b->m_is_search_mode);
    EXPECT_EQ(page(), (std::vector<std::string>{"QVSAMPLE.DST"}));
    // nothing found: an empty grid with its note
    click(b->btn_back);
    type_next("zzz");
    click(b->btn_file_search);
    ASSERT_TRUE(until([this] { return b->m_is_search_mode; }));
    EXPECT_TRUE(page().empty());
    EXPECT_TRUE(b->txt_empty->is_show());
    // a keyword of spaces starts nothing
    click(b->btn_back);
    type_next("   ");
    click(b->btn_file_search);
    EXPECT_FALSE(b->m_searcher.is_running());
    // Some passes go by before the second check, so that a search starting late would still be
    // noticed.
    pass(5);
    EXPECT_FALSE(b->m_is_search_mode);
}

// A busy main loop may not paint while the walk runs: a search that is over
// before the next pass still shows its results.
TEST_F(BrowserActions, ASearchOverBeforeTheNextPassShowsItsResults)
{
    udisk({{"Flower.DST", design()}, {"other.DST", design()}});
    open(WIN_PATTERN_USB);
    type_next("flower");
    b->OnClicked(b->btn_file_search, 0);  // outside a pass: none paints until the walk is over
    ASSERT_TRUE(qv_test::eventually([this] { return !b->m_searcher.is_running(); })) << "the walk ended";
    // The walk is already over, so these passes are the first chance to notice the end of the
    // search and show its results. A page that looked only for a running search would stay on the
    // folder listing, with other.DST still in it.
    pass(3);
    EXPECT_TRUE(b->m_is_search_mode);
    EXPECT_EQ(page(), (std::vector<std::string>{"Flower.DST"}));
}
