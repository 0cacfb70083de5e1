// The updater qv_update2: replaces the panel program with the package
// folder on the U-disk and keeps the operator's parameters.
//
//   qv_update2 <arg1> <rotate>      (arg1 is not read; rotate in degrees)
//
// It stops the running program (and waits for it to end), takes the
// screen, mounts the U-disk, marks the update in "/opt/qv_update_in_progress"
// (which records the step reached and whether both programs fit) and runs
// eight steps, each one line with a running percentage: back up the
// parameter folder, check the package (its layout and its manifest), clear
// what an earlier cut-off run left and check the flash space, remove the
// old program when both do not fit, copy the package, check the copy and
// put it in place, merge the backed-up values into the new parameter files,
// flush. Then the parameter folder goes (the new program fills it from its
// merged files), then the flag, and the panel reboots.
//
// The old program stays until the new one is copied and checked beside it
// when there is room for both ("/opt/<name>.new", renamed into place);
// otherwise it is put aside and removed first and the copy goes straight
// into place.
//
// A run that finds the flag (the launcher runs the updater before any
// program while it is set) ends on one whole version: a new program in
// place and whole by its manifest is finished without the U-disk; else the
// update is taken up again from the package (keeping the backup once the
// old program was touched); else an untouched old program stays and the
// flag goes; with neither it waits for the U-disk.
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
    k_step_swap = 6,   // the old program is being replaced: from here it may be gone
    k_step_merge = 7,  // the new program is in place and checked
    k_step_sync = 8,   // its parameters are merged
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
