// The working design's files and its loading, as every page that changes
// the design uses them: the design record read from and written to its
// sidecar together with the design's laser colour file, and the select for
// work that builds the design from its file with the record's settings,
// draws its preview maps, prepares the colour preview and recounts its
// sewing time.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"

// Reads the design's sidecar (folder path, design file fname) into info;
// for the current design record g_emb_info also its laser colour file into
// g_laser_color_info (defaults when it cannot be read). False, with both
// untouched, when the sidecar cannot be read.
bool readembinfo(const char* path, const char* fname, _EMB_INFO* info);

// Writes info as the design's sidecar (its filepath and filename set to path
// and fname), then the design's laser colour file: g_laser_color_info for
// g_emb_info, a default table for any other record; a failed laser file is
// logged. False when the sidecar was not written.
bool writeembinfo(const char* path, const char* fname, _EMB_INFO* info);

// The design's laser colour file of defaults, as writeembinfo writes it for
// any record but g_emb_info; a failure is logged. False when not written.
bool write_default_laser_file(const char* path, const char* fname);

// Builds the design file into MEM_FILE_START with the settings of base (the
// summary copied back, the start point taken on first use, the hoop's
// offset point), then draws both preview maps, pre-renders the colour
// preview and recounts the sewing time. 0 or the system error code.
uint32_t selfileforwork(const char* path, const char* fname, _EMB_BASE* base);

// The whole-design time buckets recounted from MEM_FILE_START (the sewn
// buckets cleared), and the design's time at the reference speed in
// seconds, also kept rounded in g_pattern_all_time.
void show_pattern_total_sti();
float get_allsti_time();
extern uint32_t g_pattern_all_time;
