// The path of the design loaded for work (folder and file name), kept in
// the small state file "/opt/qv_emb_path.txt": written when a design is
// selected for work, read at start-up to find the design and its record.
// The design's record is its sidecar, the path followed by ".inf".
//
// Threads: start-up threads and the main-loop thread; the file is written
// whole in one call.
#pragma once

#include <string>

// system path of the state file
extern const char* const EMB_PATH_FILE;
// at most this many bytes of the path are used
constexpr size_t EMB_PATH_MAX = 255;

// Stores the path (the empty text forgets the design). False, with a log
// line, when the file could not be written; it is then left as it was.
bool set_emb_path(const std::string& path);
// The stored path; empty when the file is missing or empty.
std::string get_emb_path();
// The record file of the stored design; empty when there is none.
std::string get_emb_info_path();
// Takes the design path that older programs kept in the user parameter file
// (the element "当前花版文件路径", one line as the parameter store writes it)
// out of the file at the system path xml_path: the value is emptied in the
// file (rewritten whole and synced) and returned. Empty, the file untouched,
// for a path not naming "/param_user.xml", a file of 204,800 bytes or more,
// or no value.
std::string clear_emb_path(const std::string& xml_path);
