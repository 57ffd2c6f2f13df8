// Builds the EDID of a simulated display: a version 1.4 base block whose preferred timing is the
// display's first mode, followed by CTA-861 extension blocks, every checksum valid.
#pragma once

#include "sim/config/Config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr size_t kEdidBlockSize = 128;
constexpr size_t kEdidMaxSize = 256 * kEdidBlockSize;  // the extension count is one byte

// Why `mode` cannot be the detailed timing of a generated EDID (too large, too fast), or nothing.
std::optional<std::string> EdidTimingProblem(const ModeConfig& mode);

// `size` is a multiple of 128 up to kEdidMaxSize and `mode` passes EdidTimingProblem. `serial`
// tells displays apart (serial string).
std::vector<uint8_t> GenerateEdid(size_t size, const ModeConfig& mode, uint32_t serial);

}  // namespace sim
