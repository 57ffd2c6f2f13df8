/*
 * Decodes hex text digit by digit, holding each high digit until its low partner arrives.
 */
#include "sim/config/HexBytes.h"

#include <cctype>

namespace sim {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast matters because the ctype functions are undefined for negative char values.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Blanks leave `high` alone, so "f f" still makes the one byte 0xFF.
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        int value = HexValue(c);
        // Bytes decoded before the bad character stay in `bytes`.
        if (value < 0) {
            std::string shown = std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?";
            return "not a hex digit '" + shown + "' at character " + std::to_string(i);
        }
        if (high < 0) {
            high = value;
        } else {
            // For "a5", `high` is 10 and `value` 5, giving 0xA5.
            bytes.push_back(uint8_t(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::string("odd number of hex digits");
    }
    return std::nullopt;
}

}  // namespace sim
