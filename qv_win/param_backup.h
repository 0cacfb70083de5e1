// The parameter backup on the factory partition, "/mnt/factory/" + the
// parameter folder's own name ("QV3KA90N_param"): the parameter folder is
// copied whole into the staging folder "/mnt/factory/temp_backup" and
// synced; only then is the old backup moved aside (to
// "/mnt/factory/old_backup"), the copy moved into its place and the old one
// removed. A cut at any moment leaves a whole backup in place or aside:
// param_backup_settle, at start-up and before every backup and factory
// reset, moves the old one back when the new one did not reach its place,
// and removes what a cut left over.
//
// Threads: the main-loop thread, and the third start-up thread once the
// factory partition is mounted.
#pragma once

#include <string>

// The parameter folder's own name ("QV3KA90N_param").
std::string param_folder_name();
// "/mnt/factory/" + param_folder_name(), a system path.
std::string param_backup_folder();

// Replaces the backup by a copy of the parameter folder; false, logged, when
// the copy failed (the old backup then stays as it was).
bool param_backup_copy();
// What a cut of a backup left behind made whole again (each step logged).
void param_backup_settle();
