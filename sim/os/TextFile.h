// Reads a whole file the driver is given as input (configuration, state file). Only regular files
// are read, and only up to a size cap, so a FIFO, a device such as /dev/zero or a huge file can
// neither hang the caller nor exhaust its memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sim {

struct TextFileProblem {
    bool missing = false;  // the file does not exist
    std::string message;   // why it cannot be read ("No such file or directory", "not a regular file")
};

// Fills `text` with the file's bytes, or says why it cannot.
std::optional<TextFileProblem> ReadTextFile(const std::string& path, size_t maxBytes, std::string& text);

}  // namespace sim
