/*
 * Edits the light and speed limits of one laser colour in a popup and hands them back to the
 * caller's record. Show binds the record and copies it to s_edit_info; OnShow loads the val_
 * fields from that copy, and the row keys change those fields through the number keypad. Only save
 * and delete write back to the caller's record; back leaves it untouched. has_sync_edit tells
 * OnShow whether the fields already hold the current edit.
 */
#include "qv_pop/pop_laser_param_setting.h"

#include <algorithm>

#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(pop_laser_param_setting);

// The caller's record, held by pointer and not owned: it must stay alive until the popup has
// closed, because write_back stores through it.
_LASER_COLOR_INFO* pop_laser_param_setting::s_io_info = nullptr;
_LASER_COLOR_INFO pop_laser_param_setting::s_edit_info = {};
// False means a newly bound record is waiting for OnShow to load it.
bool pop_laser_param_setting::has_sync_edit = false;

namespace
{

const char* const k_popup = "pop_laser_param_setting";

// Limits by row number. The order must match value_of_row and the texts in refresh_ui: maximum
// light, minimum light, maximum speed, minimum speed.
struct row_limits {
    int min, max;
};
// clang-format off
const row_limits k_rows[4] = {
    {LASER_LIGHT_MIN, LASER_LIGHT_MAX},  // maximum light
    {LASER_LIGHT_MIN, LASER_LIGHT_MAX},  // minimum light
    {LASER_SPEED_MIN, LASER_SPEED_MAX},  // maximum speed
    {LASER_SPEED_MIN, LASER_SPEED_MAX},  // minimum speed
};
// clang-format on

}  // namespace

pop_laser_param_setting* pop_laser_param_setting::CreateSlef(void*)
{
    return new pop_laser_param_setting();
}

void pop_laser_param_setting::OnInit()
{
    pop::OnInit();
    cont_bg = pop_find<xobj>(p_xwin, "cont_bg");
    txt_title = pop_find<xtxt>(p_xwin, "txt_title");
    for (int i = 0; i < 4; i++) {
        txt_name[i] = pop_find<xtxt>(p_xwin, tprintf("txt_name_%d", i).c_str());
        btn_row[i] = pop_find<qvbtn2>(p_xwin, tprintf("btn_row_%d", i).c_str());
    }
    btn_back = pop_find<qvbtn2>(p_xwin, "btn_back");
    btn_delete = pop_find<qvbtn2>(p_xwin, "btn_delete");
    btn_save = pop_find<qvbtn2>(p_xwin, "btn_save");
}

void pop_laser_param_setting::bind_io(_LASER_COLOR_INFO* io)
{
    // A null record leaves the earlier binding and its edit state in place.
    if (!io)
        return;
    s_io_info = io;
    s_edit_info = *io;
    has_sync_edit = false;
}

bool pop_laser_param_setting::Show(_LASER_COLOR_INFO* io)
{
    // Checked before binding, so a call that can't show the popup doesn't replace the bound
    // record.
    if (!io || !app || !app->get_win(k_popup))
        return false;
    // Has to come before show_pop, since OnShow reads the copy made here.
    bind_io(io);
    return app->show_pop(k_popup);
}

void pop_laser_param_setting::OnShow()
{
    pop::OnShow();
    // Loads the values once for each binding. If the popup is shown again without a new bind_io,
    // the values edited so far survive.
    if (!has_sync_edit) {
        val_setting_lasermaxlight = s_edit_info.lasermaxlight;
        val_setting_laserminlight = s_edit_info.laserminlight;
        val_setting_lasermaxspeed = s_edit_info.lasermaxspeed;
        val_setting_laserminspeed = s_edit_info.laserminspeed;
    }
    refresh_ui();
    has_sync_edit = true;
}

void pop_laser_param_setting::OnHide()
{
    has_sync_edit = true;
}

uint16_t* pop_laser_param_setting::value_of_row(int row)
{
    uint16_t* values[4] = {&val_setting_lasermaxlight, &val_setting_laserminlight, &val_setting_lasermaxspeed,
                           &val_setting_laserminspeed};
    // Gives null outside rows 0 to 3; refresh_ui and edit_row dereference the result, so they must
    // pass a valid row.
    return row >= 0 && row < 4 ? values[row] : nullptr;
}

void pop_laser_param_setting::refresh_ui()
{
    // All four keys are checked before any is written, so a missing one leaves every label
    // unchanged.
    for (qvbtn2* b : btn_row) {
        if (!b) {
            log::d("pop_laser_param_setting::refresh_ui bind failed");
            return;
        }
    }
    std::string* texts[4] = {&txt_val_setting_lasermaxlight, &txt_val_setting_laserminlight,
                             &txt_val_setting_lasermaxspeed, &txt_val_setting_laserminspeed};
    for (int i = 0; i < 4; i++) {
        *texts[i] = tprintf("%d", *value_of_row(i));
        btn_row[i]->set_txt(*texts[i]);
    }
}

void pop_laser_param_setting::edit_row(int row)
{
    // The keypad works on a local copy, which is stored only if show_pop returns true; a cancelled
    // entry keeps the old value.
    uint16_t v = *value_of_row(row);
    if (app && app->show_pop(e_number, KBD_UINT16, &v, k_rows[row].max, k_rows[row].min, 0))
        *value_of_row(row) = v;
    refresh_ui();
}

void pop_laser_param_setting::write_back()
{
    // Fills the edit copy first and assigns it whole, so any other members of the record keep the
    // values they had when it was bound.
    s_edit_info.lasermaxlight = val_setting_lasermaxlight;
    s_edit_info.laserminlight = val_setting_laserminlight;
    s_edit_info.lasermaxspeed = val_setting_lasermaxspeed;
    s_edit_info.laserminspeed = val_setting_laserminspeed;
    if (s_io_info)
        *s_io_info = s_edit_info;
}

void pop_laser_param_setting::OnClicked(xobj* p_xbtn, uint32_t p)
{
    log::d(p_xbtn ? tprintf("pop_laser_param_setting::OnClicked() name=%s", p_xbtn->name().c_str())
                  : std::string("pop_laser_param_setting::OnClicked() name=NULL"));
    if (!p_xbtn) {
        pop::OnClicked(p_xbtn, p);
        return;
    }
    for (int i = 0; i < 4; i++) {
        if (p_xbtn == btn_row[i]) {
            edit_row(i);
            return;
        }
    }
    if (p_xbtn == btn_back) {
        close(false);
    } else if (p_xbtn == btn_delete) {
        // Delete hands back a record with all four values zero, without applying the row limits,
        // and closes with true just as save does.
        val_setting_lasermaxlight = val_setting_laserminlight = 0;
        val_setting_lasermaxspeed = val_setting_laserminspeed = 0;
        write_back();
        close(true);
    } else if (p_xbtn == btn_save) {
        // A minimum above its maximum is lowered to it: with maximum 40 and minimum 60, both are
        // saved as 40. This must happen before write_back, as the rows are edited independently
        // and may cross.
        val_setting_laserminlight = std::min(val_setting_laserminlight, val_setting_lasermaxlight);
        val_setting_laserminspeed = std::min(val_setting_laserminspeed, val_setting_lasermaxspeed);
        write_back();
        close(true);
    }
}
