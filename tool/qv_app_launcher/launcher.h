// The boot launcher qv_app_launcher: starts the panel program as its child
// under the process name QV3KA90N, in the folder that holds the program
// folder (the program finds its folder from that name), and watches it for
// the handshake file "/tmp/qv_app_is_ready" once a second for 60 passes.
// On the handshake it exits and leaves the program running. When the
// program ends first or gives no handshake in time, the launcher kills and
// collects it, shows the boot-failure screen, waits for a U-disk that
// carries the package and runs the updater from it. While the updater's
// in-progress flag is set it runs the updater instead of the program (an
// update cut off may have left no whole program) and ends when it returns.
//
// Threads: one.
#pragma once

#include <string>

namespace tool
{

extern std::string APP_BIN;
extern std::string ROTATE_CONFIG_PATH;
extern const char* const FLAG_FILE;
extern const char* const UPDATE_TOOL;
extern const char* const UPDATE_FLAG;  // the updater's in-progress flag
extern const int TIMEOUT_SEC;
extern const int SCREEN_ROTATE;

// The rotation in degrees from the caption line "屏幕旋转" of the user
// parameter file: 0, 90, 180 or 270; SCREEN_ROTATE when there is none.
int get_screen_rotate(const std::string& rotate_config_path);
// The path exists (any kind of entry).
bool is_file_exist(const char* path);
// "/mnt/udisk/<project>" exists.
bool check_udisk_package();
// The updater's command line for a rotation.
std::string update_command(int rotate);

// The launcher: 0 after a handshake and after the updater returns, 255 when
// the child cannot be made. An updater that cannot be started at all while
// the flag is set does not keep the program from starting.
int launcher_main();

}  // namespace tool
