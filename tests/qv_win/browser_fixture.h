// The design browser in the panel program beside the simulated board: the
// panel fixture with every window, a U-disk made by code, the browser's
// view opened, and what its cells show.
//
// Threads: the test's thread is the main-loop thread.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "drivers/qv_usb.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_kb.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_headless_job.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

namespace browser_test
{

using namespace dst_fixture;

const std::string k_disk = "/.standin/disk/sda1/";
const std::string k_emb = "/mnt/emb/";
const char* const k_language = "当前语言id";

// A small design: a square of n stitches.
inline std::string design(int n = 40)
{
    std::vector<stitch> s;
    for (int i = 0; i < n; i++)
        s.push_back({kind::stitch, i % 4 < 2 ? 30 : -30, i % 4 == 1 || i % 4 == 2 ? 30 : -30});
    return dst_file(s);
}

// A design file of exactly size bytes (records, the end, then fill).
inline std::string design_of_size(size_t size)
{
    std::vector<stitch> s((size - 516) / 3, {kind::stitch, 20, 10});
    for (size_t i = 0; i < s.size(); i++)
        s[i] = {kind::stitch, i % 2 ? 20 : -20, i % 3 ? 10 : -20};
    std::string f = dst_file(s);
    f.resize(size, '\x1a');
    return f;
}

// Clicks the browser has taken, as its log lines tell (any thread may log).
inline std::atomic<unsigned>& browser_clicks()
{
    static std::atomic<unsigned> n{0};
    return n;
}
inline void count_clicks(log::level, const std::string& text)
{
    if (text.find("win_pattern_udisk::OnClicked() name=") != std::string::npos)
        browser_clicks()++;
}

inline void set_mtime(const std::string& sys_path, time_t t)
{
    const timespec ts[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, qv_path(sys_path).c_str(), ts, 0);
}

}  // namespace browser_test

class Browser : public PanelEnv
{
protected:
    panel_test::options wants() const override { return {true, true}; }
    void SetUp() override
    {
        PanelEnv::SetUp();
        b = dynamic_cast<win_pattern_udisk*>(app->get_win("win_pattern_udisk"));
        ASSERT_NE(b, nullptr);
        m_language = language();
        log::set_observer(browser_test::count_clicks);
    }
    void TearDown() override
    {
        log::set_observer(nullptr);
        set_language(m_language);
        script_popups(nullptr);
        qv_usb_standin_unplug_disk("sda");
        qv_mount_udisk();
        forget_files();
        win_set::g_set_udisk = false;
        win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
        PanelEnv::TearDown();
    }

    // What a test stored: the U-disk's contents, and the design memory but
    // the sample design.
    static void forget_files()
    {
        qv_remove_tree(qv_usb_standin_disk_dir("sda1"));
        const std::string emb = qv_path(browser_test::k_emb);
        if (DIR* d = opendir(emb.c_str())) {
            std::vector<std::string> gone;
            while (const dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != ".." && n.rfind(HEADLESS_SAMPLE_NAME, 0) != 0)
                    gone.push_back(n);
            }
            closedir(d);
            for (const std::string& n : gone)
                qv_remove_tree(emb + n);
        }
    }

    // A U-disk holding the files (paths below its root; a path ending in
    // "/" is a folder), mounted.
    void udisk(const std::vector<std::pair<std::string, std::string>>& files)
    {
        ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
        for (const auto& f : files) {
            if (!f.first.empty() && f.first.back() == '/')
                qv_test::make_dirs(browser_test::k_disk + f.first);
            else
                qv_test::write_file(browser_test::k_disk + f.first, f.second);
        }
        qv_mount_udisk();
        ASSERT_EQ(qv_udisk_tol(), 1);
    }
    void open(WIN_PATTERN_VIEW view)
    {
        win_pattern_udisk::win_pattern_view = view;
        app->show_win("win_pattern_udisk");
        ASSERT_EQ(shown_window(), "win_pattern_udisk");
    }
    std::string shown_window() const { return app->get_cur_win_inf() ? app->get_cur_win_inf()->name : ""; }
    std::string pages() const
    {
        return b->txt_pattern_list_cur_page->txt() + "/" + b->txt_pattern_list_all_page->txt();
    }
    // The name the cell shows, "" for a hidden cell.
    std::string cell(int i) const
    {
        if (b->cont_pattern_emb[i]->is_show())
            return b->btn_pattern_emb[i]->txt();
        if (b->cont_pattern_dir[i]->is_show())
            return b->btn_pattern_dir[i]->txt();
        if (b->cont_pattern_txt[i]->is_show())
            return b->btn_pattern_txt[i]->txt();
        return "";
    }
    std::vector<std::string> page() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < PATTERN_CELLS; i++)
            if (!cell(i).empty())
                v.push_back(cell(i));
        return v;
    }
    // A tap on a key of the browser, and the passes until its click has been
    // handled (with the popups it opened).
    void click(const xobj* w)
    {
        const unsigned n = browser_test::browser_clicks();
        press_read(w->x() + w->w() / 2, w->y() + w->h() / 2);
        release_read();
        ASSERT_TRUE(until([n] { return browser_test::browser_clicks() > n; }, 10000)) << w->name();
    }
    // Taps the cell showing the name on this page.
    void tap_cell(const std::string& name)
    {
        for (int i = 0; i < PATTERN_CELLS; i++) {
            if (cell(i) != name)
                continue;
            if (b->cont_pattern_dir[i]->is_show())
                click(b->btn_pattern_dir[i]);
            else if (b->cont_pattern_emb[i]->is_show())
                click(b->btn_pattern_emb[i]);
            else
                click(b->btn_pattern_txt[i]);
            return;
        }
        ADD_FAILURE() << "no cell " << name;
    }
    bool enabled(qvbtn2* w) const { return w->get_state() != QV_STATE_DISABLE; }
    bool thumbnail_empty(int i) const
    {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(b->m_lv_dsc_thu[i].data);
        return std::all_of(px, px + b->m_lv_dsc_thu[i].data_size / 4, [](uint32_t p) { return p == 0; });
    }

    // The interface language of the configuration file (what picks the keyboard).
    static std::string language()
    {
        user_xml* cfg = user_xml::Inst(e_param_config);
        const std::string v = cfg ? cfg->get_val(browser_test::k_language, "val") : "";
        if (cfg)
            user_xml::Release();
        return v;
    }
    static void set_language(const std::string& v)
    {
        if (user_xml* cfg = user_xml::Inst(e_param_config)) {
            cfg->set_val(browser_test::k_language, "val", v);
            user_xml::Release();
        }
    }
    // The keyboards from now on: the Latin one, whose OK confirms text.
    void type_next(const std::string& text)
    {
        set_language("1");
        pop_kb::set_txt(text);
        script_popups([](xwin_inf* top) {
            if (top->name != "pop_kb")
                return false;
            top->p_call->OnClicked(top->p_xwin->ByName("btn_yes"), 0);
            return true;
        });
    }

    win_pattern_udisk* b = nullptr;
    std::string m_language;
};
