// Builds of the design builder for the tests: inputs served from memory by a
// callback that records every request, or from real files in the test root
// through the browser's file callback.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "design/qv_combine.h"

namespace combine_fixture
{

typedef std::vector<uint16_t> words;

struct result {
    int rc;
    words out;
    _COMBINE_COMPLETE_INFO sum;
    _COMBINE_INFO job;
};

// One input of the named file: orientation 0, 100 %, angle 0, repair 0.
_COMBINE_FLOWER input(const std::string& name, const std::string& file, int type = 0);

// Files served by name, and the requests seen ("open 0", "read 0",
// "complete 0", "over"); the request kind fail_on is refused.
struct served {
    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
    FILE_DECODE_HANDLE fail_on = DECODE_NULL;
};

// Builds from memory into a buffer of capacity words.
result build(served& s, std::vector<_COMBINE_FLOWER> inputs, size_t capacity = 1 << 20);

// Builds from memory into a buffer the caller owns; the builder's result.
int build_into(served& s, std::vector<_COMBINE_FLOWER> inputs, uint16_t* out, size_t capacity);

// Builds with the browser's file callback (the files must exist).
result build_files(std::vector<_COMBINE_FLOWER> inputs, size_t capacity = 1 << 20);

// The running needle positions of a stream: one point after every move.
struct point {
    int x, y;
};
std::vector<point> positions(const words& w);

}  // namespace combine_fixture
