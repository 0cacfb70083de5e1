// Small text helpers of the foundation layer. They keep no state.
//
// Threads: any thread.
#pragma once

#include <string>
#include <vector>

// printf into a string of at most 4,999 characters (longer output is cut).
std::string tprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The pieces of text between occurrences of sep; "a,,b" gives a, "", b;
// an empty text gives no pieces.
std::vector<std::string> tsplit(const std::string& text, const std::string& sep);

// True when text ends with tail (always for an empty tail).
bool tends_with(const std::string& text, const std::string& tail);

// Non-overlapping occurrences of sub in text.
int sub_tol(const std::string& text, const std::string& sub);
