// Entry point of the panel program.
#include <cstdio>

#include "platform/qv_root.h"
#include "qv_zpp/qv_gob.h"
#include "uilt/log.h"

int main(int argc, char** argv)
{
    log::init();
    g.get_process_dir(argc, argv);
    log::d("[main] %s started, program folder %s, root \"%s\"", g.project_name.c_str(), g.dir_app.c_str(),
           qv_root().c_str());
    log::d("[main] parameter folder %s, user folder %s", g.dir_param.c_str(), g.dir_user.c_str());
    log::d("[main] nothing more to run yet; exiting");
    log::flush();
    return 0;
}
