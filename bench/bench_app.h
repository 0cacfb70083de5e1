// The panel program in a benchmark's process: the resource kit staged into
// the root with the program's folders, then the application object started
// as the program starts it and the hand-over with the board run.
#pragma once

#include <string>

#include "drivers/qv_fbdev.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

inline void bench_stage(const char* stage)
{
    shell::run({"cp", "-a", std::string(stage) + "/.", qv_path("/")});
    startup_folders_in_process("/opt/QV3KA90N/QV3KA90N");
    shell::run({"mkdir", "-p", qv_path("/mnt/factory"), qv_path("/mnt/emb")});
}

// True once the board link is ready (the board started beforehand).
inline bool bench_start_app()
{
    qv_fbdev_init();
    app = new qv_app();
    app->init();
    app->bind_ui_hooks();
    app->load_xwin_ex(g.dir_app + "win_main/win_main.xml", "win_main");
    app->load_ui(g.dir_app + "app.xml");
    connect_dsb_init_load();
    for (int i = 0; i < 20000 && g_output_sci.cmd_type != LINK_READY; i++)
        app->loop_pass();
    return g_output_sci.cmd_type == LINK_READY;
}
