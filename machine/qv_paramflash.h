// Loading and saving a parameter block by its selector: every field is the
// "val" attribute of the element named by its caption in the block's
// parameter file; hoops and curves go to their own files; the current
// design's record is read from its sidecar.
//
// Threads: loads run on the start-up thread that creates the application
// and on the main-loop thread, saves on the main-loop thread. Each call
// holds its file's lock from opening to release.
#pragma once

#include <string>

#include "machine/qv_embparam.h"
#include "machine/qv_paramfield.h"

// Fills the block at data from its file. True when the file was read; the
// block is then loaded (a missing element gives 0 for its field). False,
// with the block as the caller prepared it, when the file cannot be had or
// the selector loads nothing. data is ignored for PARAM_ALL_CURVE, which
// always loads g_curve_param; PARAM_ALL_FRAME takes an array of 24 hoops.
bool Flash_ReadParam(_PARAM_TYPE type, unsigned char* data);

// Writes the block at data into its file and saves the file (".bak" twin
// first). True when the file was written; false when it cannot be had,
// could not be written, or the selector saves nothing.
bool Flash_WriteParam(_PARAM_TYPE type, unsigned char* data);

// Where the value of the element caption lies in the block of selector
// type, as the two functions above move it: its byte offset and width.
// False when that block has no such field (hoops, curves and the design
// record included).
bool Flash_FieldOf(_PARAM_TYPE type, const std::string& caption, uint32_t* offset, field_kind* kind);

// The colour list text of a block: entries 0 .. stitchnumber (at most 128),
// each followed by a comma.
std::string emb_color_text(const _EMB_PARAM& p);
// Takes the colours of a list text into entries 0 .. stitchnumber; a
// missing or empty piece keeps its entry.
void emb_color_load(_EMB_PARAM* p, const std::string& text);
