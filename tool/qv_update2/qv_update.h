// The updater qv_update2: replaces the panel program with the package
// folder on the U-disk and keeps the operator's parameters.
//
//   qv_update2 <arg1> <rotate>      (arg1 is not read; rotate in degrees)
//
// It stops the running program (and waits for it to end), takes the
// screen, mounts the U-disk, marks the update in "/opt/qv_update_in_progress"
// (which records the step reached) and runs eight steps, each one line with
// a running percentage: back up the parameter folder, check the package
// (its layout and its manifest), check the flash space, clear what an
// earlier cut-off run left, copy the package, check the copy and put it in
// place, merge the backed-up values into the new parameter files, flush.
// Then the flag goes, the parameter folder is put aside (the new program
// fills it from its merged files) and the panel reboots.
//
// The old program stays until the new one is copied and checked beside it
// when there is room for both ("/opt/<name>.new", renamed into place);
// otherwise it is removed first and the copy goes straight into place.
// Only once the old program or its parameters are touched does a later run
// count as the resumption of this one (and keep the backup as it is).
//
// Threads: updater_main on the main thread; it starts the progress thread.
#pragma once

#include <pthread.h>

#include <string>

namespace tool
{

extern std::string g_pro_name;  // the project name, from the configuration file

// The steps recorded in the resume flag.
enum update_step : int {
    k_step_backup = 1,
    k_step_check = 2,
    k_step_space = 3,
    k_step_clear = 4,
    k_step_copy = 5,
    k_step_swap = 6,  // the old program is being replaced: from here a cut run is resumed
    k_step_merge = 7,
    k_step_sync = 8,
};
extern const char* const k_update_flag;
extern const char* const k_backup_dir;

// The program: 0 after a successful run, -1 otherwise (no U-disk included).
int updater_main(int argc, char** argv);

// How the progress thread is started and the package copied (system paths;
// the copy's exit status): a test may make them fail.
extern int (*g_create_ui_thread)(pthread_t* tid, void* (*fn)(void*));
extern int (*g_copy_package)(const std::string& from, const std::string& to);

}  // namespace tool
