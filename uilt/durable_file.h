// Durable whole-file replacement: the new bytes go to "<path>.tmp" (written,
// flushed, fdatasync'd, fsync'd and closed, each checked), which then
// replaces the file by rename and the folder is synchronised. A kill or a
// power cut at any moment leaves either the old or the new file, whole.
// The replaced file's permission bits are kept.
//
// Threads: any thread; callers serialise writers of one path.
#pragma once

#include <string>

// sys_path is a system path (mapped here). False, with a log line, when any
// step fails; the file is then left as it was.
bool durable_replace(const std::string& sys_path, const std::string& data);
// The same with the permission bits mode from the moment the new bytes are
// created (a secret is never readable by others, not even briefly).
bool durable_replace_mode(const std::string& sys_path, const std::string& data, unsigned mode);
// Copies the file from_sys whole onto to_sys (both system paths) the same
// durable way, with the source's permission bits. False, logged, when the
// source cannot be read or the copy cannot be written.
bool durable_copy(const std::string& from_sys, const std::string& to_sys);
