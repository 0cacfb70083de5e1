// pop_laser_param_setting: edits the four laser limits of one colour (light
// and speed, each a maximum and a minimum) for the colours page. The caller
// binds its record (bind_io) and shows the popup blocking; a row opens the
// number entry for its value; save (minimums held to the maximums) and
// delete (all zero) write the working copy back into the caller's record
// and close with true, back closes with false and writes nothing.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>
#include <string>

#include "machine/qv_laser_color.h"
#include "qv_pop/pop.h"

class xtxt;

class pop_laser_param_setting : public pop
{
public:
    static pop_laser_param_setting* CreateSlef(void* parent);

    void OnInit() override;
    // On the first show after bind_io the working copy goes into the fields.
    void OnShow() override;
    void OnHide() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // The caller's record; the working copy taken from it.
    static void bind_io(_LASER_COLOR_INFO* io);
    // bind_io and a blocking show in one call; false for a null record or
    // without the popup.
    static bool Show(_LASER_COLOR_INFO* io);
    void request_close_no_save() { close(false); }

    xobj* cont_bg = nullptr;
    xtxt* txt_title = nullptr;
    xtxt* txt_name[4] = {};
    qvbtn2* btn_row[4] = {};  // light max, light min, speed max, speed min
    qvbtn2* btn_back = nullptr;
    qvbtn2* btn_delete = nullptr;
    qvbtn2* btn_save = nullptr;
    uint16_t val_setting_lasermaxlight = 0;
    uint16_t val_setting_laserminlight = 0;
    uint16_t val_setting_lasermaxspeed = 0;
    uint16_t val_setting_laserminspeed = 0;
    std::string txt_val_setting_lasermaxlight = "0";
    std::string txt_val_setting_laserminlight = "0";
    std::string txt_val_setting_lasermaxspeed = "0";
    std::string txt_val_setting_laserminspeed = "0";

    static _LASER_COLOR_INFO* s_io_info;
    static _LASER_COLOR_INFO s_edit_info;
    static bool has_sync_edit;

private:
    uint16_t* value_of_row(int row);
    void edit_row(int row);
    void refresh_ui();
    void write_back();
};

// The limits of the rows' number entries.
constexpr int LASER_LIGHT_MIN = 1;
constexpr int LASER_LIGHT_MAX = 1000;
constexpr int LASER_SPEED_MIN = 1;
constexpr int LASER_SPEED_MAX = 200;
