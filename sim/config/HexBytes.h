// Bytes written as hexadecimal text ("00 ff ff ...", blanks and line breaks anywhere between digits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Fills `bytes` and returns nothing, or returns why `text` is not hex.
std::optional<std::string> ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace sim
