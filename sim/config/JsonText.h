// Parsing the driver's JSON inputs without surprises: every error the JSON library can raise (a
// syntax error, a number out of range) comes back as a byte position and a message instead of an
// exception, nesting is capped before anything recursive sees the value, and bad values are quoted
// only as a short excerpt.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Deeper than any input the driver reads can need; far below what would strain the stack.
constexpr size_t kMaxJsonDepth = 32;

struct JsonTextError {
    size_t byte;          // 1-based position where reading stopped
    std::string message;  // without the library's "[json.exception...]" prefix
};

// Fills `value`, or says where and why `text` is not JSON the driver accepts.
std::optional<JsonTextError> ParseJsonText(std::string_view text, nlohmann::json& value);

// At most the first 40 bytes of `text` (whole characters), with "..." when it went on and control
// characters shown as '?', for quoting a bad value on a diagnostic line.
std::string Excerpt(std::string_view text);

}  // namespace sim
