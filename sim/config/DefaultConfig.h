// The embedded default world, used when ZVAPI_SIM_CONFIG is unset, and the defaults for the
// entries a configuration file leaves out.
#pragma once

#include "sim/config/Config.h"

#include <cstddef>

namespace sim {

constexpr size_t kDefaultEdidSize = 256;

// Headset-like modes covering every surface format the tool maps; the first is the preferred one.
std::vector<ModeConfig> DefaultModes();
GpuConfig DefaultGpu(size_t index);
// Without its EDID, which depends on the modes finally chosen.
DisplayConfig DefaultDisplay(size_t index);
// One GPU, one connected display of vendor 0x5A3B with a generated 256-byte EDID, direct mode on.
Config DefaultConfig();

}  // namespace sim
