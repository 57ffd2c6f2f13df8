/*
 * Supplies starting values that ParseConfig overwrites with what a file gives, and assembles a
 * complete world from the same pieces.
 */
#include "sim/config/DefaultConfig.h"

#include "sim/config/EdidGenerator.h"

namespace sim {

std::vector<ModeConfig> DefaultModes() {
    // width, height, refresh numerator, denominator, format, scanline, scaling
    return {
        {2160, 1200, 90, 1, 21, 1, 0}, {2160, 1200, 90, 1, 22, 1, 0},  {1440, 1600, 90, 1, 31, 1, 0},
        {2880, 1600, 90, 1, 32, 1, 0}, {2160, 1200, 90, 1, 113, 1, 0}, {1080, 1200, 60, 1, 21, 1, 0},
    };
}

GpuConfig DefaultGpu(size_t index) {
    GpuConfig gpu;
    // Index 1 gives low part 0x5A3B0001.
    gpu.luidLow += uint32_t(index);
    return gpu;
}

DisplayConfig DefaultDisplay(size_t index) {
    DisplayConfig display;
    display.displayId += uint32_t(index);
    display.modes = DefaultModes();
    return display;
}

// Builds by hand what ParseConfig yields for {}, so a change to the defaults there has to be
// matched here.
Config DefaultConfig() {
    Config config;
    config.gpus.push_back(DefaultGpu(0));
    DisplayConfig display = DefaultDisplay(0);
    // Needs the modes and display id already set.
    display.edid = GenerateEdid(kDefaultEdidSize, display.modes.front(), display.displayId);
    config.displays.push_back(display);
    config.directMode.enabledVendors = {display.vendorId};
    return config;
}

}  // namespace sim
