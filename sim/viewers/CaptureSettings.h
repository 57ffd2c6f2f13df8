// ZVAPI_SIM_CAPTURE=<folder>[,every=N][,first=N][,wait]: which frames shown go to PNG files, and where.
// A frame is written when its present number is `first` or later and a multiple of `every` presents
// after `first` (a dropped present's number is skipped, as on the panel). `wait`: when the writer is
// behind, the scan-out waits for it rather than dropping the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

struct CaptureSettings {
    std::string folder;
    uint64_t every = 1;
    uint64_t first = 1;
    bool wait = false;

    bool Wants(uint64_t seq) const { return seq >= first && (seq - first) % every == 0; }
};

// The settings, or nothing with `problem` set when the value is malformed (no folder, an unknown
// option, a count that is not a positive number).
std::optional<CaptureSettings> ParseCaptureSettings(const std::string& value, std::string& problem);

}  // namespace sim
