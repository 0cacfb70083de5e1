// The parameter functions in the panel program beside the simulated board:
// the browser's fixture with every window, the system window, the
// panel's own parameter folder (put back as it was after each test), the
// factory partition's backup, and the stand-ins' record of tool calls.
//
// Threads: the test's thread is the main-loop thread.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "machine/qv_beep.h"
#include "platform/qv_root.h"
#include "qv_pop/pop_number.h"
#include "qv_win/win_set_user_system.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/browser_fixture.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"
#include "uilt/user_xml.h"

namespace param_sets_test
{

const std::string k_backup = "/mnt/factory/QV3KA90N_param";
const std::string k_staging = "/mnt/factory/temp_backup";
const char* const k_setting = "面线剪线长度";  // a row of param_emb.xml, 0 .. 5

// The names of a folder's files, sorted.
inline std::vector<std::string> names_in(const std::string& sys_dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(qv_path(sys_dir).c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_type == DT_REG)
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline bool present(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

}  // namespace param_sets_test

class ParamSets : public Browser
{
protected:
    void SetUp() override
    {
        Browser::SetUp();
        sys = dynamic_cast<win_set_user_system*>(app->get_win("win_set_user_system"));
        ASSERT_NE(sys, nullptr);
        for (const std::string& n : param_sets_test::names_in(g.dir_param))
            m_kept[n] = qv_test::read_file(g.dir_param + n);
        ASSERT_GE(m_kept.size(), 26u);
        unlink(qv_path("/.standin/rebooted").c_str());
        m_calls = qv_test::standin_calls().size();
        m_settings = qv_test::read_file(SETTINGS_FILE);
        g.b_btn_voice = true;
        quiet();
    }
    void TearDown() override
    {
        g.b_btn_voice = false;
        CloseSpeaker();
        for (const char* tool : {"flash_erase", "nandwrite"})
            qv_test::standin_set_rc(tool, 0);
        for (const std::string& n : param_sets_test::names_in(g.dir_param))
            if (!m_kept.count(n))
                unlink(qv_path(g.dir_param + n).c_str());
        for (const auto& f : m_kept)
            qv_test::write_file(g.dir_param + f.first, f.second);
        for (int t : user_xml::get_all_param_types())
            user_xml::forget_file(g.dir_param + user_xml::get_filename_by_type(t));
        user_xml::SetUdiskPath("/mnt/udisk");
        for (const std::string& d : {param_sets_test::k_backup, param_sets_test::k_staging})
            qv_remove_tree(qv_path(d));
        for (const char* f :
             {"/proc/mtd", "/dev/mtd11", "/dev/mtd5", "/tmp/logo_update.z", "/.standin/rebooted"})
            unlink(qv_path(f).c_str());
        qv_test::write_file(SETTINGS_FILE, m_settings);
        Browser::TearDown();
    }

    // The panel's file of a type in a folder of the U-disk, or of the
    // factory partition, as the parameter folder holds it.
    void copy_param(const std::string& name, const std::string& dir)
    {
        qv_test::write_file(dir + "/" + name, qv_test::read_file(g.dir_param + name));
    }
    // The twelve files of an import set into a folder of the U-disk root.
    std::vector<std::pair<std::string, std::string>> import_set(const std::string& folder)
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (int t : user_xml::get_all_critical_param_types()) {
            const std::string n = user_xml::get_filename_by_type(t);
            files.push_back({folder + "/" + n, qv_test::read_file(g.dir_param + n)});
        }
        return files;
    }
    std::string panel_val(const char* file, const char* caption) const
    {
        return param_set::val_of(g.dir_param + file, caption);
    }
    static bool rebooted() { return param_sets_test::present("/.standin/rebooted"); }
    // The stand-in calls since the test began.
    std::vector<std::string> calls() const
    {
        const std::vector<std::string> all = qv_test::standin_calls();
        return std::vector<std::string>(all.begin() + (long)std::min(m_calls, all.size()), all.end());
    }
    // From now on the access code typed into the number entry and
    // confirmed; "" cancels the entry.
    void type_code(const std::string& digits)
    {
        m_code_prompts = 0;
        script_popups([this, digits](xwin_inf* top) {
            auto* p = dynamic_cast<pop_number*>(top->p_call);
            if (!p)
                return false;
            m_code_prompts++;
            if (digits.empty()) {
                p->OnClicked(p->btn_no, 0);
                return true;
            }
            p->OnClicked(p->btn_cl, 0);
            for (char c : digits)
                p->OnClicked(p->btn_digit[c - '0'], 0);
            p->OnClicked(p->btn_yes, 0);
            return true;
        });
    }
    // The message boxes and toasts noted (the number entry left out).
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const std::string& p : popups())
            if (p.rfind("text ", 0) == 0 || std::count(p.begin(), p.end(), ' ') >= 2)
                out.push_back(p);
        return out;
    }
    void set_backup_code(const std::string& code)
    {
        qv_test::write_file(SETTINGS_FILE, "backup_access_code=" + code + "\n");
    }
    // No beep pattern started yet.
    static void quiet()
    {
        OpenSpeaker(0, 1, 0);
        CloseSpeaker();
    }
    static bool confirmation_beep()
    {
        const BEEP b = beep_regs();
        return b.on_buf == 6 && b.pause_buf == 8;
    }

    win_set_user_system* sys = nullptr;
    std::map<std::string, std::string> m_kept;  // the parameter folder as it was
    size_t m_calls = 0;
    int m_code_prompts = 0;
    std::string m_settings;  // the program's settings as they were
};
