// Builds configurations for the simulated driver in tests.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vrdtest {

using nlohmann::json;

// A mode as the configuration writes it.
json modeJson(uint32_t width, uint32_t height, uint32_t refreshNumerator, uint32_t refreshDenominator,
              uint32_t format, uint32_t scanline = 0, uint32_t scaling = 0);

// A connected display of vendor 0x5A3B on GPU 0 with the given EDID bytes and one 2160x1200 mode.
json displayJson(uint32_t displayId, const std::vector<uint8_t>& edid);

// One GPU whose LUID is {low, high}, the given displays, and direct mode on for vendor 0x5A3B.
json configJson(const json& displays, uint32_t luidLow = 0x5A, int32_t luidHigh = 0);

json faultJson(const std::string& op, int32_t status, int call = 0);

}  // namespace vrdtest
