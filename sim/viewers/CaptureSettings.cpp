/*
 * Splits the value at its commas: the first piece is the folder, the rest are options in any
 * order, and a repeated count keeps its last value. The first bad piece ends the parse with a
 * message.
 */
#include "sim/viewers/CaptureSettings.h"

#include <charconv>

namespace sim {
namespace {

std::optional<uint64_t> PositiveCount(const std::string& text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "5x", "-1", an empty text, zero and a number beyond 64 bits
    // are all refused.
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<CaptureSettings> ParseCaptureSettings(const std::string& value, std::string& problem) {
    CaptureSettings settings;
    size_t comma = value.find(',');
    settings.folder = value.substr(0, comma);
    if (settings.folder.empty()) {
        problem = "no folder given";
        return std::nullopt;
    }
    while (comma != std::string::npos) {
        const size_t start = comma + 1;
        comma = value.find(',', start);
        // A trailing comma leaves an empty option here, which is refused as unknown.
        const std::string option =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (option == "wait") {
            settings.wait = true;
            continue;
        }
        const size_t equals = option.find('=');
        const std::string name = option.substr(0, equals);
        std::optional<uint64_t> count =
            equals == std::string::npos ? std::nullopt : PositiveCount(option.substr(equals + 1));
        // The name is checked before the count, so "wait=1" is called unknown while a bare "every"
        // is told it needs a number.
        if (name != "every" && name != "first") {
            problem = "unknown option '" + option + "'";
            return std::nullopt;
        }
        if (!count) {
            problem = "'" + option + "' needs a positive whole number";
            return std::nullopt;
        }
        (name == "every" ? settings.every : settings.first) = *count;
    }
    return settings;
}

}  // namespace sim
