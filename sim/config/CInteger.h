// Integers written the way C's strtol reads them with base 0: decimal, 0x hexadecimal, leading-0
// octal, optional sign. Configuration and state files accept numbers in this form inside strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// The whole of `text` must be the number: no blanks, no trailing characters, no overflow.
std::optional<int64_t> ParseCInteger(std::string_view text);

}  // namespace sim
