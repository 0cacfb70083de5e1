// Start-up preparation of the parameter folder and the user folder before
// anything reads a parameter: missing files are added from the defaults
// shipped in the program folder, a set with a gap is copied whole, missing
// ".bak" twins are made; and the repair of a whole folder after imports.
//
// Folders are system paths ending in "/". Files are copied with file-system
// calls (never a shell line holding a path), each copy written durably and
// opened to everyone as the shipped files are.
//
// Threads: the first start-up thread (prepare_param_folders) before any
// other thread opens a parameter file; check_file_xml on the main-loop
// thread.
#pragma once

#include <string>

// the 13 parameter files, the same names with ".bak", the two user files
extern const char* const dir_param_fn[13];
extern const char* const dir_param_bak_fn[13];
extern const char* const dir_user_fn[2];

// Every parameter file that cannot be opened in dir_src is copied from the
// program folder, and its ".bak" twin too when that cannot be opened
// either. Always true.
bool add_new_xml(const std::string& dir_src);
// True when every file of the set can be opened for reading in dir_src.
bool have_folder_param(const std::string& dir_src);
bool have_folder_param_bak(const std::string& dir_src);
bool have_folder_user(const std::string& dir_src);
// Every "*.xml" and "*.xml.bak" of dir_src that dir_des lacks into dir_des
// (made when missing), without the user files.
void copy_param_xml(const std::string& dir_src, const std::string& dir_des);
// The two user files of dir_src into dir_des (made when missing).
void copy_user_xml(const std::string& dir_src, const std::string& dir_des);
// Every "*.xml" of dir gets a fresh ".bak" copy.
void refresh_param_bak(const std::string& dir);
// The start-up preparation on g's folders: add_new_xml, then
// complete_param_sets.
void prepare_param_folders();
// The whole parameter set copied when a file is still missing, fresh twins
// when a twin is missing, the user files when one is missing.
void complete_param_sets();

// Every file of dir tested: a broken ".xml" is restored from a good twin, a
// broken twin refreshed from a good file. True when at least one ".xml"
// parsed (false for an empty or missing folder).
bool check_file_xml(const std::string& dir);
