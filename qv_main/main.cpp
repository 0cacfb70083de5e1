// Entry point of the panel program: the parallel start-up, the windows of
// the window list and the main loop (qv_startup.h). Off the panel,
// "--headless-job" runs the board's road without a screen instead: the
// sample design sewn to its end while the program reports progress; and
// "--sample-design" writes the sample design into the design folder, makes
// it the current design and ends, so that the panel starts with it;
// "--sample-designs" writes more designs of ours into the design folder and
// plugs a U-disk of them, for the design browser.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/qv_gpio.h"
#include "machine/qv_beep.h"
#include "machine/qv_embparam.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_paramdownload.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_main/qv_startup.h"
#include "qv_param_xml/param_repair.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_sample_design.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

namespace
{

// Seconds the headless job may take, by default two minutes.
unsigned run_seconds()
{
    const char* s = getenv("QV_RUN_SECONDS");
    return s ? static_cast<unsigned>(strtoul(s, nullptr, 10)) : 120;
}

// The parameter files checked and repaired, then every block loaded.
void load_parameter_blocks()
{
    xml_check_init();
    startup_check_file_xml(g.dir_param, g_param_check_files, 13);
    startup_check_file_xml(g.dir_user, g_user_check_files, 1);
    powerup_init_param();
}

int headless_job_main(char** argv)
{
    log::init();
    log::setConsoleOutput(false);  // the job's own lines are the console's; the log file has the rest
    g.get_process_dir(0, argv);
    log::d("[main] %s started, program folder %s", g.project_name.c_str(), g.dir_app.c_str());
    gpio_init();
    BeepInit();
    load_parameter_blocks();
    g_p_send_laser_color_param = SendLaserColorParam;
    uart_init();
    headless_job_options o;
    o.limit_seconds = run_seconds();
    const int rc = headless_job_run(o);
    log::d("[main] job over (%d); stopping", rc);
    uart_deinit();
    log::flush();
    return rc;
}

// The sample design written and made the current design; 0 on success.
int sample_design_main(char** argv)
{
    log::init();
    log::setConsoleOutput(false);
    g.get_process_dir(0, argv);
    InitEmbParam(&g_emb_param);  // the thumbnail in the needles' default colours
    const std::string path = std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME;
    if (!make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, HEADLESS_SAMPLE_COLUMNS) ||
        !set_emb_path(path)) {
        fprintf(stderr, "the sample design %s could not be written\n", path.c_str());
        return 1;
    }
    printf("sample design: %s\n", qv_path(path).c_str());
    log::flush();
    return 0;
}

// The simulator's designs in the design memory and on a U-disk; 0 on success.
int sample_designs_main(char** argv)
{
    log::init();
    log::setConsoleOutput(false);
    g.get_process_dir(0, argv);
    InitEmbParam(&g_emb_param);  // the thumbnails in the needles' default colours
    if (!make_sample_designs(HEADLESS_SAMPLE_FOLDER)) {
        fprintf(stderr, "the sample designs could not be written\n");
        return 1;
    }
    printf("sample designs: %s, U-disk %s\n", qv_path(HEADLESS_SAMPLE_FOLDER).c_str(),
           qv_usb_standin_disk_dir("sda1").c_str());
    log::flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--headless-job") == 0 && !qv_on_panel())
        return headless_job_main(argv);
    if (argc > 1 && strcmp(argv[1], "--sample-design") == 0 && !qv_on_panel())
        return sample_design_main(argv);
    if (argc > 1 && strcmp(argv[1], "--sample-designs") == 0 && !qv_on_panel())
        return sample_designs_main(argv);
    return qv_startup_main(argc, argv);
}
