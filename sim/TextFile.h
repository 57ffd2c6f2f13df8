// Reads a whole file.
#pragma once

#include <string>

namespace sim {

// Returns 0 and fills `text`, or the errno value that stopped it (a folder gives EISDIR).
int ReadTextFile(const std::string& path, std::string& text);

}  // namespace sim
