// The codeplug command line: show, convert, diff, formats.
#pragma once
#include "project_version.h"
#include <cstdio>
#include <string>
#include <vector>

namespace codeplug {

inline constexpr const char* kVersion = "codeplug " PROJECT_VERSION;

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBad = 1;    // a bad input, an output not written; diff: files differ
inline constexpr int kExitUsage = 2;

// Runs one command line (args without the program name); output to `out`,
// messages to `err`.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The one line per mode of `show`, for modgen's records: number, frequencies,
// tone texts, time-out, squelch, scan type, scan list, step.
std::string show_header();

}  // namespace codeplug
