// Start-up check and self-repair of the parameter files. A file that does
// not parse is restored from its ".bak" twin, or generated again from the
// built-in tables when the twin is broken too; a broken or missing twin is
// refreshed from a good file. What was repaired is gathered as short notes
// ("embR", "mac Reset! ") and shown to the operator once, in the
// "Param error! " popup.
//
// Threads: the start-up thread that prepares the parameter files, before
// any other thread opens them; xml_recovery_notice on the main-loop thread.
#pragma once

#include <string>

// the repair notes, in the order they arose
extern std::string g_xml_err_msg;

// the files the start-up check covers, in its order: the parameter folder's
extern const char* const g_param_check_files[13];
// and the user folder's
extern const char* const g_user_check_files[1];

// True when the file at the system path parses as an XML document.
bool open_file_xml(const std::string& path);
// Generates the file named by the system path again from the built-in
// tables (the generator is chosen by its name); true when written.
bool recovery_xml(const std::string& path);
// Tests and repairs one file of a folder (dir ends with "/"). False when
// the file is still broken afterwards: its twin was broken too (it was then
// regenerated, or could not be), or restoring it failed.
bool check_and_restore_one(const std::string& dir, const std::string& filename);
// check_and_restore_one on the first count names; true when all gave true.
bool startup_check_file_xml(const std::string& dir, const char* const* names, int count);
// Clears the notes.
void xml_check_init();
// Notes another start-up file by its short name: "<name> Reset! " when it
// was restored from its shipped default, "<name> Broken! " when it could
// not be.
void xml_recovery_note(const std::string& name, bool restored);
// Shows "Param error! " followed by the notes, once: true when the popup
// was shown (the notes are then cleared); false when there were no notes
// or no popup can be shown yet (the notes are then kept).
bool xml_recovery_notice();
