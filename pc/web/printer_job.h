// The page has no files: what the programs write to a path (the programmer
// link's trace) is kept in memory under that path, for the page to offer as
// a download.
#pragma once
#include <string>

namespace pc {

// What has been written to path since it was last taken; the path is empty
// again afterwards.
std::string take_memory_file(const std::string& path);

}  // namespace pc
