// win_set_param_frame: the frame parameter window. It edits the definition
// of one hoop slot (centre, size, corner radius, highest speed, kind),
// lengths shown in millimetres or, when the embroidery block says so, in
// hundredths of an inch, each number entered within fixed bounds of the
// window. The hoop page chooses the slot (sel_frame_type) and sends it as
// the message that loads the slot into the editing and comparison copies;
// Save, behind the engineer access code (asked once a run), stores all 24
// slots and downloads the slot when it is the board's hoop. Return goes back
// to the main window and drops the edits.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "machine/qv_devparam.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xbtn_img;
class xcanvas;
class ximg_mult;
class xsub;
class xtxt;

enum ENUM_VIEW_FRAME_MODE : uint8_t {
    FRAME_PARAM_NORML = 0,
    FRAME_PARAM_CURVE = 1,
};

// The window's bounds, in millimetres.
constexpr int FRAME_CENTER_MAX_MM = 10000;
constexpr int FRAME_SIZE_MAX_MM = 10000;
constexpr int FRAME_SIZE_MAX_MM_JY = 400;  // machines of type "jy"
constexpr int FRAME_SPEED_MIN = 500;
constexpr int TEXT_FRAME_KIND_FIRST = 9010;  // kinds 0, 1, 2: 9010..9012

class win_set_param_frame : public win
{
public:
    static win_set_param_frame* CreateSlef(void*) { return new win_set_param_frame(); }
    ~win_set_param_frame() override;

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnExit() override;
    void OnClicked(xobj* btn, uint32_t param2) override;
    // param1: the slot to edit.
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;

    static uint8_t sel_frame_type;  // the slot edited
    static bool g_frame_status;     // picture flags of the lists
    static bool g_add_frame_status;

    ENUM_VIEW_FRAME_MODE m_view_frame = FRAME_PARAM_NORML;
    xcanvas* s_frame_img = nullptr;
    xcanvas* s_frame_add_img = nullptr;
    int32_t val_frame_px = 0;  // last position read, 0.1 mm
    int32_t val_frame_py = 0;
    std::string m_frame_key;
    bool g_key_status = false;  // the access code was accepted in this run

    qvbtn2* btn_frame_size = nullptr;
    xsub* sub_frame_param = nullptr;
    qvbtn2* btn_x_center = nullptr;
    qvbtn2* btn_y_center = nullptr;
    qvbtn2* btn_x_size = nullptr;
    qvbtn2* btn_y_size = nullptr;
    qvbtn2* btn_r_size = nullptr;
    qvbtn2* btn_axis_spm = nullptr;
    xtxt* txt_frame_type = nullptr;
    qvbtn2* btn_frame_type_left = nullptr;
    qvbtn2* btn_frame_type_right = nullptr;
    qvbtn2* btn_get_pos = nullptr;
    qvbtn2* btn_frame_cur[FRAME_TYPE_COUNT] = {};
    ximg_mult* img_mult_frame = nullptr;
    ximg_mult* img_mult_add_frame = nullptr;
    xbtn_img* btn_return = nullptr;
    qvbtn2* btn_save = nullptr;

private:
    void show_picture();
    void show_kind();
    void show_labels();
    qvbtn2* card() const;
    void enter_length(qvbtn2* btn, int16_t* field, int min_mm, int max_mm);
    void enter_size(qvbtn2* btn, int16_t* field);
    void enter_radius();
    void enter_speed();
    void take_position();
    void guarded_save();
    void save();
};

// Millimetres or inches by the saved embroidery block.
void set_frame_len_txt(qvbtn2* button, int mm);
std::string format_frame_card_size_txt(int w, int h);
