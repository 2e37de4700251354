// The name of a backup of the EPROM's records, for the operation `what`
// ("read" or "write") at a local time: 2026-12-24T101500-read.bin; the k-th
// of the same operation within the same second (k from 2) ends -k.bin. Pure,
// so that the page names its backup downloads as modgen names its files.
#pragma once
#include <ctime>
#include <string>

namespace modgen {

std::string backup_name(const std::tm& local, const char* what, int k = 1);

// A write whose read-back found the EPROM other than written says so in its
// backup's name: x-write.bin becomes x-write-verify-failed.bin.
constexpr const char* kVerifyFailedNote = "verify-failed";
// name with "-note" before its ".bin"; "" when name does not end in ".bin".
std::string marked_name(const std::string& name, const char* note);

}  // namespace modgen
