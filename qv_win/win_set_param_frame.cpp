#include "qv_win/win_set_param_frame.h"

#include "machine/qv_embparam.h"

QV_REGISTER_WIN(win_set_param_frame);

uint8_t win_set_param_frame::sel_frame_type = 0;
bool win_set_param_frame::g_frame_status = false;
bool win_set_param_frame::g_add_frame_status = false;

void win_set_param_frame::OnMsg(uint32_t param1, uint32_t, void*)
{
    if (param1 >= FRAME_TYPE_COUNT)
        return;
    m_edit = m_backup = g_frame_param[param1];
}
