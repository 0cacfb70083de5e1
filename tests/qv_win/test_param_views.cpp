// The browser's parameter views and upgrade views in the panel program
// beside the simulated board, every key a touch: a folder picked and
// checked for a legal set, the export of the parameter files, the import
// of a set with its reboot, and the boot-logo upgrade through the flash
// tools' stand-ins acting on a partition file of the root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lv_ctl/ximg.h"
#include "qv_win/upgrade_strategy.h"
#include "tests/qv_win/param_sets_fixture.h"

using namespace browser_test;
using namespace param_sets_test;

namespace
{

// Drives the browser as a user would: a test fills the stick with udisk(), opens a view, taps
// cells and clicks buttons, then compares the popups, tool calls and files with what it expects.
// The stick is filled before the view is opened, so the folder shown already holds the test's
// entries. The first tap on a folder picks it and the second opens it; Save goes by the pick or,
// once a folder is opened, by the folder shown. Popups and tool calls pile up during a test, so
// steps measured on their own are preceded by a clear or a new mark.
typedef std::vector<std::string> texts;

// A ".z" logo: the header, then size bytes of pixel data.
std::string logo(uint32_t type, uint32_t w, uint32_t h, size_t size = 4000)
{
    std::string s;
    // Four 32-bit words, low byte first, make a header of 16 bytes: 800 is 0x320 and goes out as
    // 20 03 00 00.
    for (uint32_t v : {type, w, h, 0u})
        for (int i = 0; i < 4; i++)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    // The bytes step by seven and wrap at 256, so data written a few bytes out of place would not
    // compare equal.
    for (size_t i = 0; i < size; i++)
        s += static_cast<char>(i * 7);
    return s;
}

const std::string k_mtd_head = "dev:    size   erasesize  name\n";

}  // namespace

class ParamViews : public ParamSets
{
protected:
    // Looks at the page shown only: a name on another page gives -1, just like a name that does
    // not exist.
    int cell_of(const std::string& name) const
    {
        for (int i = 0; i < PATTERN_CELLS; i++)
            if (cell(i) == name)
                return i;
        return -1;
    }
    bool picked_mark(const std::string& name) const
    {
        const int i = cell_of(name);
        // The index is tested first because -1 must not reach the image arrays. Both images are
        // checked, so a cell showing the two marks at once does not count as picked.
        return i >= 0 && b->img_dir_sel[i]->is_show() && !b->img_dir_nosel[i]->is_show();
    }
    // The calls of the flash tools and of reboot.
    texts flash_calls() const
    {
        texts out;
        // rfind from position 0 matches at the start of the call alone, so a tool's name inside an
        // argument is not taken for a call. The order is kept, which lets a test check that the
        // erase comes before the write.
        for (const std::string& c : calls())
            if (c.rfind("flash_erase", 0) == 0 || c.rfind("nandwrite", 0) == 0 || c.rfind("reboot", 0) == 0)
                out.push_back(c);
        return out;
    }
};

// ---- the parameter views ----------------------------------------------------------------------

TEST_F(ParamViews, TheImportViewEnablesSaveOnlyOnALegalSet)
{
    auto files = import_set("set");
    // A folder with a single parameter file can be picked but is not a complete set, so Save has
    // to stay off for it.
    files.push_back({"part/param_emb.xml", "<data/>"});
    udisk(files);
    open(WIN_PATTERN_USB_XML_IMPORT);
    EXPECT_FALSE(enabled(b->btn_save)) << "the root holds no set";
    EXPECT_FALSE(win_pattern_udisk::b_xml_legal);

    tap_cell("part");
    EXPECT_TRUE(picked_mark("part"));
    EXPECT_FALSE(enabled(b->btn_save));
    tap_cell("set");
    EXPECT_TRUE(picked_mark("set"));
    EXPECT_FALSE(picked_mark("part"));
    EXPECT_TRUE(enabled(b->btn_save));
    EXPECT_TRUE(win_pattern_udisk::b_xml_legal);

    tap_cell("set");  // the folder picked: opened
    EXPECT_EQ(b->m_fil_tier.tier, 1);
    // Nine entries fill a page, so this is the first page of the set and not its number of files.
    EXPECT_EQ(page().size(), 9u);
    EXPECT_TRUE(enabled(b->btn_save)) << "the folder shown is a set";
    // Going back does not restore the pick: Save is judged by the root again, which is no set.
    click(b->btn_back);
    EXPECT_EQ(b->m_fil_tier.tier, 0);
    EXPECT_FALSE(enabled(b->btn_save));
}

TEST_F(ParamViews, AFolderPickedStaysWithItsPage)
{
    // ten folders: "a" (a set) on the first page, "j" alone on the second
    auto files = import_set("a");
    for (const char* f : {"b/", "c/", "d/", "e/", "f/", "g/", "h/", "i/", "j/"})
        files.push_back({f, ""});
    udisk(files);
    open(WIN_PATTERN_USB_XML_IMPORT);
    tap_cell("a");
    ASSERT_TRUE(enabled(b->btn_save));
    // In spite of its name this button turns to the next page, where the tenth folder stands.
    click(b->btn_pattern_list_bck);
    EXPECT_EQ(page(), texts{"j"});
    EXPECT_EQ(b->m_sel_dir_index, -1) << "the cell picked belongs to the page left";
    EXPECT_FALSE(picked_mark("j"));
    EXPECT_FALSE(enabled(b->btn_save)) << "Save follows the folder shown";
}

TEST_F(ParamViews, ExportCopiesEveryParameterFileIntoThePickedFolder)
{
    // The space and the double quote must survive the export; a path put bare into a shell command
    // line would be split or cut there.
    udisk({{"a \"b/", ""}, {"other/", ""}});
    open(WIN_PATTERN_USB_XML_EXPORT);
    EXPECT_FALSE(enabled(b->btn_save));
    tap_cell("a \"b");
    EXPECT_TRUE(picked_mark("a \"b"));
    EXPECT_TRUE(enabled(b->btn_save));
    click(b->btn_save);

    texts exported;
    // The expected names are taken from the panel's own folder, and the lists are compared in
    // order, so both folders must be listed in the same order.
    for (const std::string& n : names_in(g.dir_param))
        if (n.find(".xml") != std::string::npos)
            exported.push_back(n);
    ASSERT_EQ(exported.size(), 26u) << "the thirteen files and their twins";
    const std::string dest = "/mnt/udisk/a \"b/";
    EXPECT_EQ(names_in(dest), exported);
    for (const std::string& n : exported)
        EXPECT_EQ(qv_test::read_file(dest + n), qv_test::read_file(g.dir_param + n)) << n;
    EXPECT_TRUE(names_in("/mnt/udisk/other").empty());
    EXPECT_EQ(popups(), texts{"pop 6 60404"});
    EXPECT_TRUE(confirmation_beep());
    // A finished export drops the pick, so the two taps further down start afresh: the first picks
    // the folder, the second opens it.
    EXPECT_EQ(b->m_sel_dir_index, -1);
    EXPECT_FALSE(enabled(b->btn_save));

    // a second click on the folder picked opens it; Save then exports into it
    tap_cell("a \"b");
    tap_cell("a \"b");
    EXPECT_EQ(b->m_fil_tier.tier, 1);
    EXPECT_TRUE(enabled(b->btn_save));
}

// The folder is nested twice under the file's name because a copy aimed at a folder may land
// inside it, as with cp; the inner folder blocks that way too. One failed copy changes the popup
// and suppresses the beep, but does not stop or undo the others.
TEST_F(ParamViews, AnExportCopyThatFailsIsReported)
{
    // a folder where param_emb.xml would go: that copy cannot be made
    udisk({{"dest/param_emb.xml/param_emb.xml/", ""}});
    open(WIN_PATTERN_USB_XML_EXPORT);
    tap_cell("dest");
    click(b->btn_save);
    EXPECT_EQ(popups(), texts{"pop 5 63300"});
    EXPECT_FALSE(confirmation_beep());
    EXPECT_EQ(qv_test::read_file("/mnt/udisk/dest/param_mac.xml"),
              qv_test::read_file(g.dir_param + "param_mac.xml"))
        << "the other files are copied";
}

TEST_F(ParamViews, AnImportedSetIsMergedAndThePanelRestarts)
{
    udisk(import_set("set"));
    const std::string before = panel_val("param_emb.xml", k_setting);
    // The value is chosen to differ from the panel's present one, so the last check cannot pass
    // without a merge: "4" becomes "2", anything else becomes "4".
    const std::string wanted = before == "4" ? "2" : "4";
    param_set::edit_attr("/mnt/udisk/set/param_emb.xml", {k_setting}, "val", wanted.c_str());
    open(WIN_PATTERN_USB_XML_IMPORT);
    tap_cell("set");
    click(b->btn_save);
    EXPECT_EQ(popups(), (texts{"pop 3 60321", "pop 6 60411", "pop 6 60442"}));
    EXPECT_TRUE(rebooted());
    EXPECT_EQ(panel_val("param_emb.xml", k_setting), wanted);
}

TEST_F(ParamViews, ASetWithAnUnreadableFileImportsNothing)
{
    udisk(import_set("set"));
    const std::string before = panel_val("param_emb.xml", k_setting);
    param_set::edit_attr("/mnt/udisk/set/param_emb.xml", {k_setting}, "val", before == "4" ? "2" : "4");
    // Picking does not notice the broken file, since Save still asks its question; the import
    // itself finds it. Every file must therefore be parsed before the first is merged, or the
    // change made to param_emb.xml above could already be on the panel.
    qv_test::write_file("/mnt/udisk/set/param_y.xml", "<data><broken");
    open(WIN_PATTERN_USB_XML_IMPORT);
    tap_cell("set");
    click(b->btn_save);
    EXPECT_EQ(popups(), (texts{"pop 3 60321", "pop 6 60529"}));
    EXPECT_FALSE(rebooted());
    EXPECT_EQ(panel_val("param_emb.xml", k_setting), before) << "not even the files before the broken one";

    // a folder that is no set is refused before the question
    clear_popups();
    // Called directly, without a view or a pick. The same text 60529 now comes as kind 3 and
    // alone, where the broken set got it as kind 6 after the question.
    win_set_user_system::param_import("/mnt/udisk/");
    EXPECT_EQ(popups(), texts{"pop 3 60529"});
}

// ---- the upgrade views ------------------------------------------------------------------------

TEST_F(ParamViews, ALogoIsCheckedByItsHeader)
{
    // Each bad file differs from good.z in one respect. short.z is cut to 15 bytes, one less than
    // the header, so its size has to be checked before the fields are trusted.
    udisk({{"good.z", logo(3, 800, 480)},
           {"wide.z", logo(3, 4097, 480)},
           {"flat.z", logo(3, 800, 0)},
           {"type.z", logo(2, 800, 480)},
           {"short.z", logo(3, 800, 480).substr(0, 15)}});
    IUpgradeStrategy* s = win_pattern_udisk::get_upgrade_strategy("kernel_logo");
    ASSERT_NE(s, nullptr);
    const struct {
        const char* file;
        bool valid;
        const char* popup;
    } cases[] = {
        {"good.z", true, nullptr},
        {"wide.z", false, "text 6 Invalid Logo Resolution!"},
        {"flat.z", false, "text 6 Invalid Logo Resolution!"},
        {"type.z", false, "text 6 Invalid Logo File Type!"},
        {"short.z", false, "text 6 Invalid File: File too small!"},
        {"gone.z", false, "text 6 Cannot read source file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        clear_popups();
        EXPECT_EQ(s->validate(b, std::string("/mnt/udisk/") + c.file), c.valid);
        // A null popup stands for an empty list: a valid logo must pass without a message.
        EXPECT_EQ(popups(), c.popup ? texts{c.popup} : texts{});
    }
    EXPECT_TRUE(flash_calls().empty());
}

TEST_F(ParamViews, TheLogoIsWrittenIntoThePartitionOfItsLineAndThePanelRestarts)
{
    // The image is 16 + 4000 = 4016 bytes: it fits a partition of 0x10000 (65536) bytes but not
    // one of 0x800 (2048).
    const std::string image = logo(3, 800, 480);
    udisk({{"boot.z", image}});
    const std::string r = qv_test::root();
    const struct {
        const char* what;
        std::string mtd;   // the partition lines
        const char* part;  // the partition file
        // Where the logo partition is listed, this equals the hexadecimal size in its line, so the
        // list and the file agree.
        size_t part_size;
        const char* failing_tool;
        texts popups;
        texts tools;
        char left;  // the partition after: 0 unchanged, 'w' the logo written, 'e' erased
    } cases[] = {
        {"written",
         "mtd0: 00020000 00020000 \"SPL\"\nmtd11: 00010000 00020000 \"log.kerner\"\n",
         "/dev/mtd11",
         0x10000,
         nullptr,
         {"pop 3 60536", "pop 6 60442"},
         {"flash_erase " + r + "/dev/mtd11 0 0",
          "nandwrite -p " + r + "/dev/mtd11 " + r + "/tmp/logo_update.z", "reboot"},
         'w'},
        {"the erase fails on the partition found",
         "mtd5: 00010000 00020000 \"log.kerner\"\n",
         "/dev/mtd5",
         0x10000,
         "flash_erase",
         {"pop 3 60536", "text 3 mtd5 flash erase failed!"},
         {"flash_erase " + r + "/dev/mtd5 0 0"},
         0},
        {"the write fails",
         "mtd11: 00010000 00020000 \"log.kerner\"\n",
         "/dev/mtd11",
         0x10000,
         "nandwrite",
         {"pop 3 60536", "text 5 LOGO Write FAILED! Retry immediately!"},
         {"flash_erase " + r + "/dev/mtd11 0 0",
          "nandwrite -p " + r + "/dev/mtd11 " + r + "/tmp/logo_update.z"},
         'e'},
        {"a logo larger than the partition",
         "mtd11: 00000800 00020000 \"log.kerner\"\n",
         "/dev/mtd11",
         0x800,
         nullptr,
         {"text 5 The logo does not fit into mtd11!"},
         {},
         0},
        {"no logo partition",
         "mtd0: 00020000 00020000 \"SPL\"\n",
         "/dev/mtd11",
         0x800,
         nullptr,
         {"text 3 Error: Logo partition not found!"},
         {},
         0},
    };
    // The cases follow the order of the steps: the partition is looked up by name, the size
    // compared, then erase, write and reboot. A step that fails ends the sequence, so a failed
    // erase must leave no nandwrite call and a failed write no reboot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv_test::write_file("/proc/mtd", k_mtd_head + c.mtd);
        // Filled with 'x' so that untouched bytes can be told from erased ones, which read 0xff.
        qv_test::write_file(c.part, std::string(c.part_size, 'x'));
        // Both result codes are set in each case, otherwise a failure asked for in one case would
        // carry over to the next.
        for (const char* tool : {"flash_erase", "nandwrite"})
            qv_test::standin_set_rc(tool, c.failing_tool && std::string(tool) == c.failing_tool ? 1 : 0);
        // The marker of an earlier case's reboot would make rebooted() true here as well.
        unlink(qv_path("/.standin/rebooted").c_str());
        m_calls = qv_test::standin_calls().size();
        open(WIN_PATTERN_KERNEL_LOGO_UPDATE);
        tap_cell("boot.z");
        clear_popups();
        click(b->btn_save);
        EXPECT_EQ(popups(), c.popups);
        EXPECT_EQ(flash_calls(), c.tools);
        // The erase covers the whole partition and the write only its start: after a good run 4016
        // bytes of logo are followed by 0xff up to 65536.
        std::string left(c.part_size, c.left == 0 ? 'x' : '\xff');
        if (c.left == 'w')
            left.replace(0, image.size(), image);
        // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents.
        EXPECT_TRUE(qv_test::read_file(c.part) == left) << "the partition's contents";
        EXPECT_EQ(rebooted(), c.left == 'w');
        // The temporary copy must be gone after failures too, not just after a good write.
        EXPECT_FALSE(present("/tmp/logo_update.z"));
        unlink(qv_path(c.part).c_str());
    }
}

TEST_F(ParamViews, ANoseBoardFileChosenChangesNothing)
{
    udisk({{"nose.bin", "firmware"}});
    open(WIN_PATTERN_NOSE_BOARD_UPDATE);
    tap_cell("nose.bin");
    ASSERT_TRUE(enabled(b->btn_save));
    // Both marks are taken after the file is picked, so what is counted below comes from Save
    // alone.
    const size_t mark = board_mark();
    m_calls = qv_test::standin_calls().size();
    click(b->btn_save);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(commands_since(mark).empty());
    EXPECT_EQ(shown_window(), "win_pattern_udisk");
}
