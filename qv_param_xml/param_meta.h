// Records of the built-in parameter catalogue: one ParamMeta per parameter
// (its caption is the element name in the parameter file) and one
// OptionMeta per option of an enumerated parameter.
//
// Threads: constant data, readable from any thread.
#pragma once

#include <cstdint>

// Value type of a parameter as stored in its file.
enum EMBParamType : int {
    TYPE_UINT16 = 0,
    TYPE_INT16 = 1,
    TYPE_COLOR_ARRAY = 2,  // a comma list of numbers in "val"
    TYPE_APP_GLOBAL = 3,   // declared, used by no row
    TYPE_UINT8 = 4,
    TYPE_STRING = 5,  // text value
};

struct OptionMeta {
    int hex;           // code of the option, equal to its index
    const char* type;  // "dbid": val is a text-database id; "string": val is shown as it is
    const char* val;   // text id (leading zeros kept) or literal text
};

struct ParamMeta {
    const char* tag_name;       // caption, the element name in the file
    uint32_t offset_in_struct;  // byte offset of the field in its block, k_no_field when none
    EMBParamType data_type;
    int default_val;  // "default" attribute
    int work_val;     // "val" attribute of a fresh file
    int min;
    int max;
    int offset_val;  // display offset, k_no_offset when none
    int multiplier;  // display multiplier, 0 when none
    const OptionMeta* options;
    int option_count;
};

// the parameter is part of no block
const uint32_t k_no_field = 0xFFFFFFFFu;
// no display offset (and no "offset" attribute)
const int k_no_offset = 0x7FFFFFFF;

// the option array of a row and its length
#define QV_OPTS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))
#define QV_NO_OPTS nullptr, 0
