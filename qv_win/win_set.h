// win_set: the settings hub, one key per settings area. It opens the chosen
// window by name, refuses most of them while the machine works, guards the
// engineer parameters with the access code, and opens the design browser on
// the internal memory in its settings mode. Every settings window comes
// back here by showing "win_set".
//
// A window that is not loaded is not opened: the key logs that and does
// nothing.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "qv_win/engineer_access.h"
#include "qv_zpp/win.h"

class qvbtn2;

class win_set : public win
{
public:
    static win_set* CreateSlef(void*) { return new win_set(); }

    // Binds the seven keys; the access code is not accepted yet.
    void OnInit() override;
    // The design-memory key only while the machine is not idle.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    qvbtn2* btn_enter_user = nullptr;
    qvbtn2* btn_enter_statistic = nullptr;
    qvbtn2* btn_enter_test = nullptr;
    qvbtn2* btn_enter_param = nullptr;
    qvbtn2* btn_enter_engineer = nullptr;
    qvbtn2* btn_enter_special_emb = nullptr;
    qvbtn2* btn_enter_udisk = nullptr;
    std::string m_engineer_key;  // the prompt's text, emptied before each prompt
    bool g_key_status = false;   // the engineer access code was accepted in this run

    // The hub opened the design browser (its settings mode); cleared when
    // the main work page shows.
    static bool g_set_udisk;

private:
    void enter_engineer();
    // Shows the window of that class; false, logged, when it is not there.
    bool open(const char* name);
};

// The browser's message that shows its internal-memory view.
constexpr uint32_t MSG_SET_SHOW_FLASH = 595;
