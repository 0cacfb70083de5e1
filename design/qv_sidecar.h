// The design sidecar: the raw design record (83,504 bytes) beside the design
// file, named after it with ".inf" added ("ROSE.DST" has "ROSE.DST.inf").
//
// Threads: any thread, on the record it is given.
#pragma once

#include "machine/qv_embinfo.h"

// Reads the sidecar of fname in folder path into info: at most one record,
// a shorter file overwriting only the leading part. False, with the record
// untouched, when it is missing, empty or unreadable.
bool read_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info);

// Copies path and fname into the record's filepath and filename and writes
// the record as the sidecar, replaced whole and synced (a temporary file
// renamed over it). False when any step fails.
bool write_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info);
