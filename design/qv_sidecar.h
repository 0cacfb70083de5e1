// The design sidecar: the raw design record (83,504 bytes) beside the design
// file, named after it with ".inf" added ("ROSE.DST" has "ROSE.DST.inf").
//
// Threads: any thread, on the record it is given.
#pragma once

#include <cstddef>
#include <string>

#include "design/qv_embdecode.h"
#include "machine/qv_embinfo.h"

class durable_group;

// The record's colours, stitches and extents, as found and as current, from
// a design's header figures.
void set_emb_base_figures(const _FLOWER_INFO& f, _EMB_BASE* b);

// Reads the sidecar of fname in folder path into info: at most one record,
// a shorter file overwriting only the leading part. False, with the record
// untouched, when it is missing, empty or unreadable.
bool read_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info);

// Copies path and fname into the record's filepath and filename and writes
// the record as the sidecar, replaced whole and synced (a temporary file
// renamed over it). False when any step fails.
bool write_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info);
// The same record added to a group of files written together; false when
// the names do not fit or it cannot be written.
bool add_emb_sidecar(durable_group& group, const char* path, const char* fname, _EMB_INFO* info);

// A design stored with its sidecar, new or replacing one of the same name:
// both are written beside and synced, then the sidecar is renamed into
// place first and the design last, so that the design is never there
// without its sidecar (a cut between the two renames leaves at most a
// sidecar without its design, which the start-up check removes). The
// record's filepath and filename are set as write_emb_sidecar does. False,
// logged, when any step fails; both files are then as they were.
bool write_emb_with_sidecar(const char* path, const char* fname, const void* design, size_t size,
                            _EMB_INFO* info);
// The same with the design copied whole from the file from_sys (a system
// path).
bool copy_emb_with_sidecar(const std::string& from_sys, const char* path, const char* fname, _EMB_INFO* info);
