// The dialogs' logic: Install in each phase, the status timer, the product
// page's destination, the progress page's codes and listing, the worker.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/package_manifest.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_ids.h"

namespace setup_test
{
namespace
{

using namespace setup;

TEST(InstallPress, EachPhaseDecidesWhatInstallDoes)
{
    // Phases 0 and 1 are set when the product and progress pages are shown, 3 and 5 when a run has
    // succeeded or failed. Both finished phases close the dialog with OK, and numbers outside 0 to
    // 5 do nothing.
    const struct {
        int32_t phase;
        install_action action;
    } cases[] = {
        {0, install_action::start_worker},   {1, install_action::start_worker},
        {2, install_action::cancel_and_end}, {3, install_action::end_ok},
        {4, install_action::nothing},        {5, install_action::end_ok},
        {-1, install_action::nothing},       {6, install_action::nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(install_press_action(c.phase, false), c.action) << c.phase;
        // A running worker overrides the phase, so a second press cannot start another worker
        // alongside it.
        EXPECT_EQ(install_press_action(c.phase, true), install_action::nothing)
            << c.phase << " while a worker runs";
    }
}

TEST(StatusTimer, InstallFollowsTheDestinationAndTheDialogEndsWhenDone)
{
    // Install is enabled when a destination is ready and no worker runs. The end of the dialog
    // depends on done alone: the last row ends it although no destination is ready.
    const struct {
        bool ready, done, running;
        bool enabled, end;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, true, false},
        {true, false, true, false, false},   {true, true, false, true, true},
        {false, true, false, false, true},
    };
    for (const auto& c : cases) {
        status_tick tick = status_timer_tick(c.ready, c.done, c.running);
        EXPECT_EQ(tick.install_enabled, c.enabled);
        EXPECT_EQ(tick.end_ok, c.end);
    }
}

TEST(ProgressCodes, EachCodeMovesTheBarAndMarksItsEntry)
{
    fake_progress_view view;
    progress_page page(view);
    page.init();
    EXPECT_EQ(view.upper, 100);
    // The handles are set by hand because no install items exist here for on_show to list. The
    // package becomes entry 0 and the USB driver entry 1, which is how the loop below addresses
    // them.
    page.m_hPackageEntry = view.add_entry(u"");
    page.m_hUsbDriverEntry = view.add_entry(u"USB Driver");
    // 0xFFFF and 100 move the bar to their argument, and 140 is passed on unclamped. Other codes
    // imply a fixed position, such as 50 for 301, 401 and 501. Codes 102 and 103 mark the package
    // entry, and 200, 202 and 203 the driver entry. Code 102, which a successful run posts, sets
    // image 2.
    const struct {
        uint32_t code;
        intptr_t argument;
        int bar;  // -1: not moved
        int package_image, usb_image;
    } cases[] = {
        {0xFFFF, 37, 37, 0, 0}, {0xFFFF, 140, 140, 0, 0}, {100, 40, 40, 0, 0}, {301, 0, 50, 0, 0},
        {401, 0, 50, 0, 0},     {501, 0, 50, 0, 0},       {300, 0, 0, 0, 0},   {200, 0, -1, 0, 2},
        {202, 0, 100, 0, 2},    {203, 0, -1, 0, 1},       {201, 0, -1, 0, 0},  {102, 12, -1, 2, 0},
        {103, 0, -1, 1, 0},     {3, 0, 100, 0, 0},        {5, 0, -1, 0, 0},    {302, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        // Images and bar are reset before each code, so a value left by the previous row cannot
        // pass for an effect of this one. The -1 is outside the bar's range and therefore shows
        // that it was not moved.
        view.entries[0].image = view.entries[1].image = 0;
        view.bar = -1;
        view.bar_moves.clear();
        page.on_progress(c.code, c.argument);
        EXPECT_EQ(view.bar, c.bar) << c.code;
        EXPECT_EQ(view.entries[0].image, c.package_image) << c.code;
        EXPECT_EQ(view.entries[1].image, c.usb_image) << c.code;
    }
}

// Drives E: and G: exist as folders but are not yet in shell.drives, and page.init() is left to
// the tests, since each has to arrange its drives before the page looks for a destination.
class SetupDialogs : public setup_fixture
{
protected:
    void SetUp() override
    {
        setup_fixture::SetUp();
        files.add_file(u"C:\\pkg\\Setup.exe", "installer");
        files.add_file(u"C:\\pkg\\QV3KA90N\\QV3KA90N", "program");
        files.add_file(u"C:\\pkg\\Driver\\setup.exe", "");
        files.add_file(u"C:\\pkg\\Driver\\driver.exe", "");
        files.add_folder(u"E:\\");
        files.add_folder(u"G:\\");
    }
    fake_controls controls;
    product_page page{controls};
};

TEST_F(SetupDialogs, TheFirstRemovableDriveIsTheDestination)
{
    shell.drives = {{u"A:\\", drive_fixed},
                    {u"C:\\", drive_fixed},
                    {u"E:\\", drive_removable},
                    {u"F:\\", 5},
                    {u"G:\\", drive_removable}};
    std::vector<ustring> drives;
    GetRemovableDrives(drives);
    // Only entries of the removable kind are returned, in listing order. The page then takes the
    // first, E:, and not G:.
    EXPECT_EQ(drives, (std::vector<ustring>{u"E:\\", u"G:\\"}));

    page.init();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(g_destination_ready);
    ASSERT_NE(g_item_package, nullptr);
    EXPECT_EQ(g_item_package->destination, u"E:\\");
    EXPECT_EQ(g_item_package->source, u"C:\\pkg\\");
    // The count covers the files in the source and its subfolders, the installer itself included:
    // Setup.exe, the program and the two in Driver.
    EXPECT_EQ(g_item_package->total_files, 4);
    EXPECT_EQ(controls.texts[IDC_DESTINATION_EDIT], u"E:\\");
    EXPECT_TRUE(controls.checked[IDC_PACKAGE_CHECK]);
    EXPECT_TRUE(controls.enabled[IDC_DESTINATION_BROWSE]);
    EXPECT_FALSE(controls.enabled[IDC_BRINTEL_BROWSE]);
    EXPECT_TRUE(controls.checked[IDC_SYSTEM_LIBRARY_CHECK]);
    // the USB driver is the second program file of Driver\ in listing order
    ASSERT_NE(g_item_usb_driver, nullptr);
    EXPECT_EQ(g_item_usb_driver->source, u"C:\\pkg\\Driver\\driver.exe");
    EXPECT_EQ(g_item_corel_plugin, nullptr);
    EXPECT_EQ(g_item_package->language_name, u"中文-简体");
}

TEST_F(SetupDialogs, WithoutARemovableDriveTheUserIsAskedForOne)
{
    page.init();
    // Without a drive, init still completes: it shows one box, leaves the destination text empty
    // and keeps g_destination_ready false, which in turn holds Install disabled.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"Please insert a USB drive to continue!");
    EXPECT_EQ(ui.boxes[0].type, mb_ok);
    EXPECT_FALSE(g_destination_ready);
    EXPECT_EQ(controls.texts[IDC_DESTINATION_EDIT], u"");
    // Install is disabled from the first tick on
    EXPECT_FALSE(status_timer_tick(g_destination_ready, g_install_done, false).install_enabled);
}

TEST_F(SetupDialogs, APickedFolderGivesItsDriveOnceAnOtherKindIsConfirmed)
{
    shell.drives = {{u"C:\\", drive_fixed}, {u"E:\\", drive_removable}, {u"D:\\", drive_fixed}};
    page.init();
    const struct {
        const char16_t* picked;
        int answer;  // to the confirmation, when asked
        const char16_t* destination;
        bool asked;
    } cases[] = {
        {u"E:\\some\\folder", 0, u"E:\\", false},
        {u"D:\\data", id_no, u"E:\\", true},  // refused: nothing changes
        {u"D:\\data", id_yes, u"D:\\", true},
        {u"\\\\server\\share\\pkg", id_yes, u"\\\\server\\share\\", true},
        {u"X:", id_yes, u"X:", true},  // shorter than a root: kept whole
    };
    for (const auto& c : cases) {
        ui.boxes.clear();
        // One answer is queued per row and used up by its click. After the loop the queue is
        // empty, which the fake browser treats as cancelling.
        shell.browse_answers = {c.picked};
        if (c.asked)
            ui.answers = {c.answer};
        page.on_clicked(IDC_DESTINATION_BROWSE);
        EXPECT_EQ(g_item_package->destination, c.destination) << utf8(c.picked);
        EXPECT_EQ(controls.texts[IDC_DESTINATION_EDIT], c.destination);
        // Checked in both directions: a question that was not expected fails the row just as a
        // missing one does.
        ASSERT_EQ(ui.boxes.size(), c.asked ? 1u : 0u) << utf8(c.picked);
        if (c.asked) {
            EXPECT_EQ(ui.boxes[0].type, mb_yesno | mb_iconquestion);
        }
    }
    // a cancelled browser changes nothing
    page.on_clicked(IDC_DESTINATION_BROWSE);
    EXPECT_EQ(g_item_package->destination, u"X:");
}

TEST_F(SetupDialogs, APickedDriveMakesInstallAvailable)
{
    page.init();
    EXPECT_FALSE(g_destination_ready);
    shell.browse_answers = {u"G:\\stick"};
    // Added after init, as if the stick were plugged in while the page is open, so the start finds
    // no destination and only the pick can supply one.
    shell.drives.push_back({u"G:\\", drive_removable});
    page.on_clicked(IDC_DESTINATION_BROWSE);
    EXPECT_TRUE(g_destination_ready);
    EXPECT_EQ(g_item_package->destination, u"G:\\");
    // no plug-in item exists, so no export file is written
    EXPECT_FALSE(files.exists(u"C:\\pkg\\Brintel\\Export.txt"));
}

TEST_F(SetupDialogs, ThePackageCheckBoxShowsOrBlanksTheDestination)
{
    shell.drives.push_back({u"E:\\", drive_removable});
    page.init();
    controls.checked[IDC_PACKAGE_CHECK] = false;
    page.on_clicked(IDC_PACKAGE_CHECK);
    EXPECT_EQ(controls.texts[IDC_DESTINATION_EDIT], u"");
    EXPECT_FALSE(controls.enabled[IDC_DESTINATION_BROWSE]);
    // Only the text is blanked. The record keeps its destination, and ticking the box again
    // restores the text from there.
    EXPECT_EQ(g_item_package->destination, u"E:\\");
    controls.checked[IDC_PACKAGE_CHECK] = true;
    page.on_clicked(IDC_PACKAGE_CHECK);
    EXPECT_EQ(controls.texts[IDC_DESTINATION_EDIT], u"E:\\");

    // a click while the record is missing makes it with the default folder
    delete_install_items();
    page.on_clicked(IDC_PACKAGE_CHECK);
    ASSERT_NE(g_item_package, nullptr);
    // The default is C: followed by two backslashes, not the usual root form.
    EXPECT_EQ(g_item_package->destination, u"C:\\\\");
}

TEST_F(SetupDialogs, ShowingThePagesSetsThePhase)
{
    shell.drives.push_back({u"E:\\", drive_removable});
    page.init();
    page.on_show(true);
    EXPECT_EQ(g_install_phase, 0);
    fake_progress_view view;
    progress_page progress(view);
    progress.init();
    progress.on_show(true);
    EXPECT_EQ(g_install_phase, 1);
    // Hiding the page leaves the phase alone; only showing a page sets it.
    progress.on_show(false);
    EXPECT_EQ(g_install_phase, 1);
    // the package (its program name is empty) and the USB driver are listed
    ASSERT_EQ(view.entries.size(), 2u);
    EXPECT_EQ(view.entries[0].text, u"");
    EXPECT_EQ(view.entries[1].text, u"USB Driver");
    // Showing the page stores its window in the records, alongside making the entries. The driver
    // record gets the same handle.
    EXPECT_EQ(g_item_package->progress_window, view.handle);
    EXPECT_EQ(g_item_usb_driver->progress_window, view.handle);
    // shown again: the entries are made anew
    progress.on_show(true);
    EXPECT_EQ(view.entries.size(), 2u);
}

TEST_F(SetupDialogs, AnUnselectedPackageIsListedForASelectedPluginUnlessItsProgramExists)
{
    g_item_package = new InstallItem();
    g_item_package->selected = false;
    g_item_package->destination = u"E:\\";
    g_item_package->program_name = u"QV";
    // This plug-in has no destination and so gets no entry, yet being selected it is enough to
    // bring the unselected package into the list.
    g_item_ai_plugin = new InstallItem();  // selected, with no destination: not listed itself
    fake_progress_view view;
    progress_page progress(view);
    progress.on_show(true);
    ASSERT_EQ(view.entries.size(), 1u);
    EXPECT_EQ(view.entries[0].text, u"QV");
    // The program is looked for as destination plus program name plus ".exe". Once E:\QV.exe
    // exists the package is no longer needed for the plug-in, and the list is empty.
    files.add_file(u"E:\\QV.exe", "");
    progress.on_show(true);
    EXPECT_TRUE(view.entries.empty());
    g_item_ai_plugin->destination = u"D:\\AI\\Plug-ins\\";
    progress.on_show(true);
    ASSERT_EQ(view.entries.size(), 1u);
    EXPECT_EQ(view.entries[0].text, u"Fessado");
}

// The order in SetUp matters: the drive must be listed before page.init() creates the package
// record, and the progress page must be shown after that, so that the record gets its window and
// the phase becomes 1. The worker then runs directly on the test's thread.
class InstallWorkerRun : public SetupDialogs
{
protected:
    void SetUp() override
    {
        SetupDialogs::SetUp();
        shell.drives.push_back({u"E:\\", drive_removable});
        page.init();
        progress.init();
        progress.on_show(true);
    }
    uint32_t run_worker()
    {
        // A new run is made for each call, taking its copy of the package record at that moment,
        // so changes a test makes beforehand are included.
        install_run run = make_install_run(&page_window);
        return InstallWorker(run);
    }
    // the codes posted to the progress page, in order
    std::vector<uintptr_t> codes() const
    {
        std::vector<uintptr_t> out;
        for (const fake_ui::posted& p : ui.posts) {
            // Besides collecting codes, this checks that each post went to the progress page's
            // window with the right message, so a test calling codes() covers the addressing too.
            EXPECT_EQ(p.window, view.handle);
            EXPECT_EQ(p.message, WM_INSTALL_PROGRESS);
            out.push_back(p.wparam);
        }
        return out;
    }
    fake_progress_view view;
    progress_page progress{view};
    uintptr_t page_window = 0x131;
};

TEST_F(InstallWorkerRun, ASuccessfulRunEndsInPhase3WithTheManifestWrittenLast)
{
    // The worker returns 1 for failed runs as well; the outcome is in g_install_phase and in the
    // last code posted.
    EXPECT_EQ(run_worker(), 1u);
    // a percentage after each of the six entries, then the package and the run
    EXPECT_EQ(codes(), (std::vector<uintptr_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 102, 3}));
    // The six percentages cover four files and two folders, while this argument counts files only.
    // Setup.exe is among the entries counted, although it is not copied to the drive.
    EXPECT_EQ(ui.posts[6].lparam, 4);  // the package's file count
    EXPECT_EQ(g_install_phase, 3);
    EXPECT_TRUE(g_install_done);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"OK");
    EXPECT_EQ(files.data(u"E:\\QV3KA90N\\QV3KA90N"), "program");
    EXPECT_FALSE(files.exists(u"E:\\Setup.exe"));
    ASSERT_FALSE(files.operations.empty());
    // The rename of the root manifest is the very last file operation, so its presence means that
    // everything before it was finished.
    EXPECT_EQ(files.operations.back(), "replace E:\\qv_manifest.txt.tmp -> E:\\qv_manifest.txt");
}

TEST_F(InstallWorkerRun, EachRunCountsFromZero)
{
    run_worker();
    ui.posts.clear();
    run_worker();
    // If the copied count carried over from the first run, the second would not end at exactly
    // 100.
    EXPECT_EQ(ui.percentages().back(), 100);
}

TEST_F(InstallWorkerRun, AFailedRunEndsInPhase5WithAFailureText)
{
    // A read-only file already sits where the program should go, which makes the copy fail
    // part-way. The package's failure is posted first, then the run's.
    files.add_file(u"E:\\QV3KA90N\\QV3KA90N", "locked", attr_readonly);
    EXPECT_EQ(run_worker(), 1u);
    EXPECT_EQ(codes().back(), code_run_failed);
    EXPECT_EQ(codes()[codes().size() - 2], code_package_failed);
    EXPECT_EQ(g_install_phase, 5);
    EXPECT_TRUE(g_install_done);
    ASSERT_EQ(ui.boxes.size(), 2u);  // the copy engine's reason, then the end
    EXPECT_EQ(ui.boxes[1].text, u"Installation failed!");
    EXPECT_FALSE(files.exists(u"E:\\qv_manifest.txt"));
}

TEST_F(InstallWorkerRun, AStaleManifestIsGoneBeforeTheCopyStarts)
{
    files.add_file(u"E:\\qv_manifest.txt", "stale");
    // The copy is made to fail on purpose: a successful run would write a new manifest and hide
    // whether the old one had been removed. A stale manifest surviving here would describe files
    // that are no longer what lies on the drive.
    files.add_file(u"E:\\QV3KA90N\\QV3KA90N", "locked", attr_readonly);
    run_worker();
    EXPECT_FALSE(files.exists(u"E:\\qv_manifest.txt"));
}

TEST_F(InstallWorkerRun, AMissingPackageRecordIsAFailure)
{
    delete_install_items();
    EXPECT_EQ(run_worker(), 1u);
    // No percentage and no package code come before the failure. As codes() also checks the
    // window, the run has to reach the progress page without a package record.
    EXPECT_EQ(codes(), (std::vector<uintptr_t>{code_run_failed}));
    EXPECT_EQ(g_install_phase, 5);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"Installation failed!");
}

TEST_F(InstallWorkerRun, AnUnselectedPackageCopiesNothingAndSucceeds)
{
    g_item_package->selected = false;
    run_worker();
    // Having nothing to copy counts as success: the package code is left out, and the drive stays
    // empty, without even a manifest.
    EXPECT_EQ(codes(), (std::vector<uintptr_t>{code_run_succeeded}));
    EXPECT_EQ(g_install_phase, 3);
    EXPECT_TRUE(files.names(u"E:\\").empty());
}

TEST_F(InstallWorkerRun, AStoppedRunEndsWithoutBoxesOrManifest)
{
    // The flag goes up during the first post, so the run is stopped after its first entry with the
    // rest still to copy.
    ui.on_post = [](const fake_ui::posted&) { g_install_cancel = true; };
    run_worker();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(g_install_done);
    // A stopped run leaves the phase at the 1 set by on_show, neither success nor failure.
    // g_install_done is still set, and that is what lets the status timer end the dialog.
    EXPECT_EQ(g_install_phase, 1);
    EXPECT_FALSE(files.exists(u"E:\\qv_manifest.txt"));
}

TEST_F(InstallWorkerRun, TheRunWorksOnItsOwnCopyOfThePackageRecord)
{
    install_run run = make_install_run(&page_window);
    // The run was made while E: was the destination, so the files must still go there.
    g_item_package->destination = u"G:\\";  // another drive chosen while the run starts
    InstallWorker(run);
    EXPECT_TRUE(files.exists(u"E:\\QV3KA90N\\QV3KA90N"));
    EXPECT_FALSE(files.exists(u"G:\\QV3KA90N"));
    // Progress is counted on the run's copy, which leaves the shared record at zero.
    EXPECT_EQ(g_item_package->copied_files, 0);
}

}  // namespace
}  // namespace setup_test
