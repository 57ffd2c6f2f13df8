// What the stripe and image end-to-end tests share: a display with a small mode, the driver's trace
// read as frames, BMP files written and read, and running the tool in a folder of its own (the two
// commands dump to "frame_dump.bmp" in the working folder).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/SimTrace.h"
#include "support/TestSupport.h"

namespace scenetest {

using nlohmann::json;

// One connected display 0x7001 of vendor 0x5A3B whose first mode is width x height, format 21
// (B8G8R8A8) at 90 Hz; direct mode on or off for the vendor.
json sceneConfig(uint32_t width, uint32_t height, bool directModeOn = true);

// The lines before the console of a stripe or image test on that display with the runners' DSC.
std::string setUpLines(const std::string& banner, uint32_t width, uint32_t height);

constexpr char kVendorLine[] = "  Using default vendorId: 0x5a3b\n";
constexpr char kFinished[] = "ZOROVO DerudiZivu VR - present test finished.\n";

using vrdtest::operations;
using vrdtest::traceEntries;
// The CRC of every frame the display showed with its pixels, in order.
std::vector<std::string> scanoutCrcs(const std::vector<json>& entries);
// Waits until the display has shown `count` frames in all; false on time-out.
bool waitForScanouts(const vrdtest::SimFiles& sim, size_t count);
// Frames shown so far.
size_t scanoutCount(const vrdtest::SimFiles& sim);
// Waits until the trace holds `count` calls of the driver operation `op`; false on time-out.
bool waitForOperation(const vrdtest::SimFiles& sim, const std::string& op, size_t count = 1);

using Rgb8 = std::array<uint8_t, 3>;
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgb8> pixels;  // top row first
    Rgb8 at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};
// A 32-bit top-down BMP as the frame dump writes it; empty when the file is not one.
Bitmap readDump(const std::string& path);
// A 24-bit bottom-up BMP, the most ordinary kind.
void writeBmp(const std::string& path, uint32_t width, uint32_t height,
              const std::function<Rgb8(uint32_t x, uint32_t y)>& pixel);

// Starts the tool with the simulated driver, working in the driver's temporary folder.
std::unique_ptr<vrdtest::InteractiveProcess> startInFolder(const vrdtest::SimFiles& sim,
                                                           const std::vector<std::string>& args);
// The same, and then types each step's keys once the display has shown that many frames in all.
struct KeyStep {
    size_t frames;  // in all, since the start
    std::string keys;
};
vrdtest::ProcessResult runInFolder(const vrdtest::SimFiles& sim, const std::vector<std::string>& args,
                                   const std::vector<KeyStep>& steps);

}  // namespace scenetest
