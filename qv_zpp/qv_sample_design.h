// A design made by the program itself for the headless job: four colours,
// each a row of satin columns (zig-zag across x, advancing upwards) with a
// running stitch back down beside each and jumps between them, written as a
// DST file with its sidecar.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The stitch words of the sample design (end word included).
std::vector<uint16_t> sample_design_words(int columns_per_colour);

// Writes folder + name (a ".DST" name) and its sidecar; false when a file
// cannot be written.
bool make_sample_design(const std::string& folder, const std::string& name, int columns_per_colour);

// The simulator's designs (off the panel): eleven column designs and a
// folder "samples/" of rosettes in the design memory emb_folder, each with
// its sidecar; and a U-disk plugged with rosettes and columns in folders
// and a large rosette at its root. False when a file cannot be written.
bool make_sample_designs(const std::string& emb_folder);
