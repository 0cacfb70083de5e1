// Designs made on the panel (the parts of a split, a combined design) stored
// in the internal design memory "/mnt/emb/": the first free number of their
// name pattern, the DST file built in the split/combine output image, and
// its sidecar (design record with a 125 x 153 thumbnail), added to a group
// of files that appear together or not at all (the sidecar first, so that
// the design is never there without it).
//
// Threads: main-loop thread only (the output image is shared).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "uilt/durable_file.h"

constexpr const char* EMB_STORE_FOLDER = "/mnt/emb/";
constexpr int EMB_STORE_MAX_NUMBER = 1000;
constexpr int EMB_THUMB_W = 125;
constexpr int EMB_THUMB_H = 153;

// The first n from 1 to 1000, not among taken, for which no file
// "/mnt/emb/" + pattern(n) can be opened; 0 when every number is in use.
int emb_store_free_number(const char* pattern, const std::vector<int>& taken);
// pattern(n), e.g. "devide%04u.DST" and 3 give "devide0003.DST".
std::string emb_store_name(const char* pattern, int n);

// The design file of the stitch words from begin up to end (or up to and
// including an end word met before end; an end record is added when the
// words do not end with one) with the summary info in its header, and its
// sidecar, added to group under "/mnt/emb/" + name and name + ".inf".
// 0 on success; ERROR_NO_SPACE_IN_MEMORY (200) when the file does not fit
// the output image (nothing is added) or a file cannot be written (the
// group is then spoilt).
int emb_store_add(durable_group& group, const std::string& name, const _FLOWER_INFO& info,
                  const uint16_t* begin, const uint16_t* end);
