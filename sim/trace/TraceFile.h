// The trace file's opening, the one system-specific part of the trace.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

// Opens `path` for appending, creating it when needed, or says why not. Only a regular file is
// opened: a folder, a device or a pipe is refused without waiting for a reader.
FILE* OpenRegularForAppend(const std::string& path, std::string& error);

}  // namespace sim
