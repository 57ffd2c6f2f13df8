// The simulated world: GPUs, displays, the direct-mode setting on a fresh state, injected faults
// and scripted events. Read once when the driver starts, from ZVAPI_SIM_CONFIG or the embedded
// default (DefaultConfig.h); every default below is also what an absent key of the file means.
#pragma once

#include "sim/config/Operation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct GpuConfig {
    std::string name = "ZOROVO Simulated GPU";
    uint32_t luidLow = 0x5A3B0000;  // plus the GPU's index
    int32_t luidHigh = 0;
    uint32_t featureLevel = 0xC000;  // D3D_FEATURE_LEVEL_12_0
};

struct ModeConfig {
    uint32_t width = 2160;
    uint32_t height = 1200;
    uint32_t refreshNumerator = 90;   // reported as refreshRate1
    uint32_t refreshDenominator = 1;  // reported as refreshRate2
    uint32_t format = 21;             // D3D9 numbering: 21, 22, 31, 32, 113 map to surface formats
    uint32_t scanline = 1;            // progressive
    uint32_t scaling = 0;             // unspecified
};

struct DscSupport {
    std::vector<uint32_t> versions = {0x11, 0x12};
    std::vector<uint32_t> sliceCounts = {1, 2, 4, 8};
};

struct DisplayConfig {
    uint32_t displayId = 0x80061001;  // plus the display's index
    uint32_t gpu = 0;                 // index into Config::gpus
    uint32_t vendorId = 0x5A3B;
    bool connected = true;
    // The EDID as given (`edid`, any length) or generated from the first mode (`edidSize` bytes,
    // default 256, a multiple of 128).
    std::vector<uint8_t> edid;
    std::vector<ModeConfig> modes;                    // DefaultModes()
    std::vector<uint32_t> modeInfoVersions = {1, 2};  // mode record versions dmGetModes accepts
    bool frameNotify = true;
    DscSupport dsc;
    bool presentEvent = true;  // false: dmGetPresentEvent answers not supported
    bool vsyncEvent = true;    // false: dmGetVsyncEvent answers not supported
};

struct DirectModeConfig {
    // Vendors with direct mode on while no state file exists. Absent: every vendor in `displays`.
    std::vector<uint32_t> enabledVendors;
    bool rebootRequired = false;  // enable/disable answer -124 and take effect in the next process
};

struct FaultConfig {
    Op op = Op::DmEnable;
    int32_t status = -1;
    std::optional<uint32_t> call;  // 1-based call of `op` that fails; absent: every call
};

enum class EventKind { Unplug, Plug, HdcpLinkFailed, HdcpStatus, DeviceRemoved };

struct EventConfig {
    EventKind kind = EventKind::Unplug;
    uint32_t display = 0;  // index into Config::displays
    int32_t value = 0;     // passed to HDCP callbacks; plug/unplug pass 1/0
    // Milliseconds after the first callback registration, or the number of presents to wait for.
    // Neither given: afterMs 0.
    std::optional<uint32_t> afterMs;
    std::optional<uint32_t> afterPresents;
};

struct Config {
    std::vector<GpuConfig> gpus;          // absent: one default GPU
    std::vector<DisplayConfig> displays;  // absent: one default display; [] is no display at all
    DirectModeConfig directMode;
    std::vector<FaultConfig> faults;
    std::vector<EventConfig> events;
};

const char* EventKindName(EventKind kind);

}  // namespace sim
