// The global directories object `g`: the program's folders and project
// name, filled once by get_process_dir at the start of the entry point and
// never changed afterwards, and a few process-wide flags.
//
// Paths here are system paths; map them with qv_path() where a file is opened
// or a command line is built.
#pragma once

#include <cstdint>
#include <string>

// Board-firmware transfer state of the system window.
struct _DSP_UPDATE {
    uint8_t* dataaddr = nullptr;
    uint8_t tyih = 0;
    uint32_t updatasize = 0;
    uint32_t offset = 0;
};

class qv_gob
{
public:
    std::string dir_app;
    std::string dir_ttf;
    std::string dir_db;
    std::string dir_gif;
    std::string dir_zmk_new;
    std::string dir_chi;
    std::string dir_sound;
    std::string dir_video;
    std::string dir_other;
    std::string dir_tool;
    std::string dir_dst;
    std::string dir_param;
    std::string dir_user;
    std::string project_name;
    bool b_have_tuch_screen = false;
    _DSP_UPDATE dsp_update;
    bool b_dsp_update_ok = false;
    bool b_btn_voice = false;

    void get_process_dir(int argc, char** argv);
};

extern qv_gob g;
