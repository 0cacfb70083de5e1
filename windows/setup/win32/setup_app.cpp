// The installer program: one running copy, the main dialog run modally with
// its two pages, and the install worker on a thread of its own.
//
// The dialog framework the installer was designed on is re-created here by
// hand where the dialogs rely on it: the pages are child dialogs inside the
// main dialog; our own modal loop lets each page look at a message before it
// is dispatched (the pages keep Escape; the progress page acts on
// WM_INSTALL_PROGRESS there), then the main dialog's keyboard handling runs;
// OK and Cancel end the dialog with their result.
//
// Threads: everything here runs on the user-interface thread except
// worker_main, the install worker.
// windows.h comes before the other system headers
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "win32_system.h"
#include "windows/setup/core/install_item.h"
#include "windows/setup/core/language_texts.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_ids.h"

using namespace setup;
using setup_win32::text_of;
using setup_win32::wide;

namespace
{

// How long the end of the program gives a stopped worker to reach its next
// entry before the process ends it.
constexpr DWORD worker_stop_ms = 3000;

// Set first in wWinMain; the dialog templates, the icon and the bitmaps are loaded from this
// module.
HINSTANCE s_instance = nullptr;

// ---- the controls of a dialog, by id -----------------------------------

class win_controls : public dialog_controls
{
public:
    HWND dialog = nullptr;
    // Only the product page creates one; while it is null, set_tooltip does nothing.
    HWND tooltip = nullptr;

    void set_text(int id, const ustring& text) override
    {
        if (id == window_itself)
            SetWindowTextW(dialog, wide(text));
        else
            SetDlgItemTextW(dialog, id, wide(text));
    }
    void enable(int id, bool on) override { EnableWindow(GetDlgItem(dialog, id), on); }
    bool is_checked(int id) override { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    void set_check(int id, bool on) override { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
    void set_tooltip(int id, const ustring& text) override
    {
        if (!tooltip)
            return;
        TOOLINFOW info = {};
        info.cbSize = sizeof info;
        // uId holds the control's window handle, so the same pair of hwnd and uId finds the tool
        // again at the next call.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = dialog;
        info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
        // Removes the control's earlier tip first, so that a new text replaces it instead of
        // registering the control twice.
        SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        ustring copy = text;
        info.lpszText = const_cast<wchar_t*>(wide(copy));
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    uintptr_t window() override { return reinterpret_cast<uintptr_t>(dialog); }
};

class win_combo : public combo_box
{
public:
    HWND box = nullptr;
    void reset() override { SendMessageW(box, CB_RESETCONTENT, 0, 0); }
    void add(const ustring& text) override
    {
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text)));
    }
    int count() override { return static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0)); }
    ustring text(int index) override
    {
        LRESULT n = SendMessageW(box, CB_GETLBTEXTLEN, index, 0);
        // CB_ERR is -1, as for an index outside the list; n + 1 below would then be a buffer of no
        // units.
        if (n == CB_ERR)
            return ustring();
        // One unit more for the terminator; the empty parentheses zero the buffer, so it reads as
        // an empty text if nothing is copied in.
        std::unique_ptr<wchar_t[]> buffer(new wchar_t[n + 1]());
        SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.get()));
        return text_of(buffer.get());
    }
    void select(int index) override { SendMessageW(box, CB_SETCURSEL, index, 0); }
    // -1 when nothing is selected, which main_proc tests for before it takes the index.
    int selection() override { return static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)); }
};

class win_progress : public progress_view
{
public:
    HWND page = nullptr;
    void set_range(int lower, int upper) override
    {
        SendDlgItemMessageW(page, IDC_PROGRESS_BAR, PBM_SETRANGE32, lower, upper);
    }
    void set_bar(int position) override
    {
        SendDlgItemMessageW(page, IDC_PROGRESS_BAR, PBM_SETPOS, position, 0);
    }
    void clear_edit() override { SetDlgItemTextW(page, IDC_STATUS_EDIT, L""); }
    void clear_entries() override
    {
        SendDlgItemMessageW(page, IDC_STATUS_TREE, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    }
    // Entries are added at the top level in call order. The result is the tree's item handle,
    // which set_entry_image turns back; it is 0 when the insertion fails.
    entry add_entry(const ustring& text) override
    {
        ustring copy = text;
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(wide(copy));
        return static_cast<entry>(SendDlgItemMessageW(page, IDC_STATUS_TREE, TVM_INSERTITEMW, 0,
                                                      reinterpret_cast<LPARAM>(&insert)));
    }
    void set_entry_image(entry e, int image) override
    {
        TVITEMW item = {};
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        item.hItem = reinterpret_cast<HTREEITEM>(e);
        // Both numbers are set because the tree draws a selected item with iSelectedImage; with
        // only iImage set, the picture would change on selection.
        item.iImage = item.iSelectedImage = image;
        SendDlgItemMessageW(page, IDC_STATUS_TREE, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    uintptr_t window() override { return reinterpret_cast<uintptr_t>(page); }
};

// ---- the main dialog and its pages -------------------------------------

struct main_dialog {
    HWND hwnd = nullptr;
    HICON icon = nullptr;
    win_controls controls;
    win_combo language;
    win_controls select_controls;
    win_progress progress_controls;
    // The pages are built on the adapters above, and members are constructed in the order of
    // declaration, so the adapters stay ahead of them.
    product_page select{select_controls};
    progress_page progress{progress_controls};
    main_dialog_texts texts;
    // Null until a worker is started and again after stop_worker; a worker that finished by itself
    // leaves its handle here until the next start or stop.
    HANDLE worker = nullptr;
    uintptr_t progress_window = 0;  // read by the worker when it finishes
    HIMAGELIST images = nullptr;
    HBITMAP cross = nullptr;
    HBITMAP tick = nullptr;
    bool ended = false;
    int result = 0;
};

// Never freed: a worker that is still stopping may read progress_window
// while the process ends.
main_dialog& dlg()
{
    static main_dialog* s_dialog = new main_dialog();
    return *s_dialog;
}

bool worker_running()
{
    // A wait of 0 ms only polls: WAIT_TIMEOUT means that the thread has not ended yet.
    return dlg().worker && WaitForSingleObject(dlg().worker, 0) == WAIT_TIMEOUT;
}

DWORD WINAPI worker_main(void* parameter)
{
    // Takes over the run that on_install allocated and frees it when the worker returns.
    std::unique_ptr<install_run> run(static_cast<install_run*>(parameter));
    return InstallWorker(*run);
}

// Asks a running worker to stop and gives it a moment to reach its next
// entry; what it copied stays on the drive. True when it still runs.
bool stop_worker()
{
    main_dialog& d = dlg();
    if (!d.worker)
        return false;
    g_install_cancel = true;
    bool stopped = WaitForSingleObject(d.worker, worker_stop_ms) == WAIT_OBJECT_0;
    // Closing the handle does not end the thread. With the handle gone, worker_running answers
    // false and another call here returns at once.
    CloseHandle(d.worker);
    d.worker = nullptr;
    return !stopped;
}

// Only records the result and hides the window. The loop in run_main_dialog tests ended before it
// fetches another message and destroys the window after that, so a handler that calls this can
// still use its windows.
void end_dialog(int result)
{
    main_dialog& d = dlg();
    d.ended = true;
    d.result = result;
    ShowWindow(d.hwnd, SW_HIDE);
}

void on_install()
{
    main_dialog& d = dlg();
    switch (install_press_action(g_install_phase, worker_running())) {
    case install_action::nothing: break;
    case install_action::start_worker: {
        // A handle still here belongs to an earlier worker that has ended or been given up; it is
        // closed before the new one overwrites it.
        if (d.worker) {
            CloseHandle(d.worker);
            d.worker = nullptr;
        }
        // Cleared before the thread starts, as an earlier stop leaves it set and the new worker
        // would find that request.
        g_install_cancel = false;
        // The run gets the address of progress_window, not its value; the dialog object is never
        // freed, so the address holds for as long as the thread lives.
        install_run* run = new install_run(make_install_run(&d.progress_window));
        d.worker = CreateThread(nullptr, 0, worker_main, run, 0, nullptr);
        // Without a thread nobody else owns the run, so it is freed here. Once the thread exists,
        // worker_main owns the run and may already have freed it, so it must not be touched.
        if (!d.worker)
            delete run;
        else
            EnableWindow(GetDlgItem(d.hwnd, IDC_INSTALL), FALSE);  // one worker at a time
        g_install_phase = 0;
        break;
    }
    case install_action::cancel_and_end:
        // Blocks this thread for up to worker_stop_ms; no message is handled until the worker has
        // stopped or the time is up.
        stop_worker();
        g_install_phase = 0;
        end_dialog(IDCANCEL);
        break;
    case install_action::end_ok: end_dialog(IDOK); break;
    }
}

void on_timer(UINT_PTR id)
{
    main_dialog& d = dlg();
    if (id == timer_status) {
        status_tick tick = status_timer_tick(g_destination_ready, g_install_done, worker_running());
        // Set anew on each tick from the shared flags, so the disabling in on_install lasts only
        // until status_timer_tick answers otherwise.
        EnableWindow(GetDlgItem(d.hwnd, IDC_INSTALL), tick.install_enabled);
        if (tick.end_ok)
            end_dialog(IDOK);
    } else if (id == timer_language) {
        // A Windows timer repeats until it is killed; this makes it a single shot.
        KillTimer(d.hwnd, timer_language);
        language_setup(true, d.language, d.texts, d.controls, d.select, d.progress);
    } else {
        KillTimer(d.hwnd, id);
    }
}

RECT client_rect_of(HWND parent, int id)
{
    RECT r;
    // GetWindowRect gives screen coordinates. Mapping from nullptr, the screen, to the parent
    // turns them into the client coordinates that place_page needs; the RECT goes through as two
    // points, its upper left and lower right corners.
    GetWindowRect(GetDlgItem(parent, id), &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

INT_PTR CALLBACK select_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM)
{
    main_dialog& d = dlg();
    switch (message) {
    case WM_INITDIALOG:
        // Stored before init, which works through this adapter. The message arrives while
        // CreateDialogParamW is still running, so its return value would come too late.
        d.select_controls.dialog = hwnd;
        d.select_controls.tooltip =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, s_instance, nullptr);
        d.select.init();
        SendMessageW(d.select_controls.tooltip, TTM_ACTIVATE, TRUE, 0);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED)
            d.select.on_clicked(LOWORD(wp));
        return TRUE;
    case WM_SHOWWINDOW: d.select.on_show(wp != 0); return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK progress_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM)
{
    main_dialog& d = dlg();
    switch (message) {
    case WM_INITDIALOG: {
        d.progress_controls.page = hwnd;
        // The worker reads this through the pointer in its run. It is set while the main dialog is
        // being created, before a press of Install can start a worker.
        d.progress_window = reinterpret_cast<uintptr_t>(hwnd);
        d.progress.init();
        const COLORREF white = RGB(255, 255, 255);
        // Cuts the blank bitmap into pictures 16 pixels wide and lets the list grow by 3 at a
        // time; white becomes transparent.
        d.images =
            ImageList_LoadImageW(s_instance, MAKEINTRESOURCEW(IDB_BLANK), 16, 3, white, IMAGE_BITMAP, 0);
        d.cross = LoadBitmapW(s_instance, MAKEINTRESOURCEW(IDB_CROSS));
        d.tick = LoadBitmapW(s_instance, MAKEINTRESOURCEW(IDB_TICK));
        // The order of these two calls fixes the image numbers: the cross follows the blank
        // pictures and the tick follows the cross. set_entry_image works by these numbers, so a
        // swap would exchange the pictures.
        ImageList_AddMasked(d.images, d.cross, white);
        ImageList_AddMasked(d.images, d.tick, white);
        SendDlgItemMessageW(hwnd, IDC_STATUS_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL,
                            reinterpret_cast<LPARAM>(d.images));
        return TRUE;
    }
    case WM_SHOWWINDOW: d.progress.on_show(wp != 0); return FALSE;
    case WM_COMMAND: return TRUE;  // the page never ends by OK or Cancel
    default: return FALSE;
    }
}

void place_page(HWND page, const RECT& r)
{
    MoveWindow(page, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(page, SW_SHOW);
}

BOOL main_init(HWND hwnd)
{
    main_dialog& d = dlg();
    // Stored first, because this runs inside CreateDialogParamW, before run_main_dialog has the
    // handle.
    d.hwnd = hwnd;
    d.controls.dialog = hwnd;
    d.language.box = GetDlgItem(hwnd, IDC_LANGUAGE_COMBO);
    setup_win32::set_owner_window(hwnd);
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(d.icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(d.icon));
    RECT page;
    GetClientRect(hwnd, &page);
    RECT combo = client_rect_of(hwnd, IDC_LANGUAGE_COMBO);
    // The Back button stays hidden, but its upper edge is the lower limit of both pages.
    RECT back = client_rect_of(hwnd, IDC_BACK);
    ShowWindow(GetDlgItem(hwnd, IDC_BACK), SW_HIDE);

    // Both pages take the full client width and overlap. With combo.bottom at 40 and back.top at
    // 300, the product page covers 0 to 300 and the progress page 40 to 300.
    page.top = 0;
    page.bottom = back.top;
    place_page(CreateDialogParamW(s_instance, MAKEINTRESOURCEW(IDD_PRODUCT_SELECT), hwnd, select_proc, 0),
               page);
    page.top = combo.bottom;
    page.bottom = back.top;
    place_page(CreateDialogParamW(s_instance, MAKEINTRESOURCEW(IDD_PROCESS), hwnd, progress_proc, 0), page);

    SetWindowTextW(hwnd, wide(main_title));
    ShowWindow(GetDlgItem(hwnd, IDC_BACK), SW_HIDE);
    // Repeats until the window is destroyed, since on_timer kills the other timers but not this
    // one.
    SetTimer(hwnd, timer_status, timer_status_ms, nullptr);
    return TRUE;
}

void main_paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Has the background behind the icon painted before the icon is drawn over it.
    SendMessageW(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT r;
    GetClientRect(hwnd, &r);
    // Centres the icon, rounding an odd remainder up: a 32-pixel icon in 37 pixels starts at (37 -
    // 32 + 1) / 2 = 3.
    int x = (r.right - r.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (r.bottom - r.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, dlg().icon);
    EndPaint(hwnd, &ps);
}

INT_PTR CALLBACK main_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM)
{
    main_dialog& d = dlg();
    switch (message) {
    case WM_INITDIALOG: return main_init(hwnd);
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_INSTALL:
            if (HIWORD(wp) == BN_CLICKED)
                on_install();
            return TRUE;
        case IDC_LANGUAGE_COMBO:
            // The test for a negative index keeps "nothing selected" out of g_language_index,
            // which is set before language_setup runs for the new choice.
            if (HIWORD(wp) == CBN_SELCHANGE && d.language.selection() >= 0) {
                g_language_index = d.language.selection();
                language_setup(false, d.language, d.texts, d.controls, d.select, d.progress);
            }
            return TRUE;
        case IDOK: end_dialog(IDOK); return TRUE;
        // Escape arrives here too: IsDialogMessageW turns it into IDCANCEL, unless the focus is
        // inside a page, where page_filter keeps the key.
        case IDCANCEL: end_dialog(IDCANCEL); return TRUE;
        default: return TRUE;  // the Back button does nothing
        }
    case WM_TIMER: on_timer(wp); return TRUE;
    case WM_CLOSE: end_dialog(IDCANCEL); return TRUE;
    case WM_PAINT:
        // Only the minimized window is drawn here; FALSE leaves ordinary painting to the dialog
        // manager.
        if (!IsIconic(hwnd))
            return FALSE;
        main_paint(hwnd);
        return TRUE;
    // One of the few messages whose answer a dialog procedure returns directly instead of through
    // DWLP_MSGRESULT.
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(d.icon);
    default: return FALSE;
    }
}

// What a page does with a message addressed to it or to one of its controls
// before it is dispatched; true when the page keeps it.
bool page_filter(const MSG& msg)
{
    main_dialog& d = dlg();
    bool escape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
    // Climbs from the addressed window through its parents, so a key pressed in a control reaches
    // the page that holds it. The climb ends without a page at the main dialog or at a window
    // without a parent.
    for (HWND w = msg.hwnd; w && w != d.hwnd; w = GetParent(w)) {
        if (w == d.select_controls.dialog) {
            MSG copy = msg;
            // The tools are registered without TTF_SUBCLASS, so the tooltip sees the mouse only
            // through these relayed messages; without them no tip would appear.
            SendMessageW(d.select_controls.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
            return escape;
        }
        if (w == d.progress_controls.page) {
            if (escape)
                return true;
            // Handled here and not in progress_proc, so it works for posted messages only; a sent
            // one would bypass the loop. Comparing msg.hwnd leaves out messages to the page's
            // controls.
            if (msg.message == WM_INSTALL_PROGRESS && msg.hwnd == w)
                d.progress.on_progress(static_cast<uint32_t>(msg.wParam), msg.lParam);
            return false;
        }
    }
    return false;
}

int run_main_dialog()
{
    main_dialog& d = dlg();
    d.icon = LoadIconW(s_instance, MAKEINTRESOURCEW(IDI_SETUP));
    HWND hwnd = CreateDialogParamW(s_instance, MAKEINTRESOURCEW(IDD_SETUP_MAIN), nullptr, main_proc, 0);
    if (!hwnd)
        return -1;
    MSG msg;
    while (!d.ended) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has taken WM_QUIT off the queue; posting it again lets a surrounding
            // loop end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        // The page must look first, or IsDialogMessageW would already have turned Escape into
        // IDCANCEL. A message that either one handles must not be dispatched again.
        if (page_filter(msg) || IsDialogMessageW(hwnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Cleared first, so that the stored owner does not name a destroyed window.
    setup_win32::set_owner_window(nullptr);
    // Takes the child pages with it, so the tree is gone before the image list it draws from is
    // destroyed.
    DestroyWindow(hwnd);
    // the progress page's pictures, released with the page
    ImageList_Destroy(d.images);
    // ImageList_AddMasked copied the pictures, so the bitmaps are still separate objects to
    // delete.
    DeleteObject(d.cross);
    DeleteObject(d.tick);
    return d.result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    s_instance = instance;
    // Comes before any use of sys(), whose pointers are null until now; the program's name below
    // already needs the shell.
    set_sys(setup_win32::make_services());

    // one running copy per program name; a second one ends silently
    ustring name = application_name(sys().shell->module_path());
    CreateMutexW(nullptr, TRUE, wide(name));
    // CreateMutexW succeeds for an existing name too, and only the error code tells the
    // difference, so no other call may come between. The handle is not closed; the system does
    // that when the process ends, which keeps the name taken until then.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;

    // Registers the common control classes before the dialogs are created; a template that names
    // an unregistered class makes the dialog's creation fail.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the folder browser

    run_main_dialog();

    // Returns false at once when no worker handle is left, so an ordinary end does not wait.
    bool worker_left = stop_worker();
    delete_install_items();
    reset_language_state();
    if (worker_left)
        ExitProcess(0);  // ends the worker where it stands
    return 0;
}
