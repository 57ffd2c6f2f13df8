// What one present test holds for its whole run; the worker and the console refer into it, so it
// stays in place until the worker has been joined.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/DisplayEvents.h"
#include "zvapi/ZvapiTypes.h"

struct PresentTestArgs {
    uint32_t displayIndex;
    uint32_t modeIndex;
    bool queued;
    bool notify;
    const DscConfig* dsc;  // null: no compression
};

// The fixed texts of one test: its reporting prefix, the worker's, and its banner.
struct PresentTestNames {
    const char* test;    // "derudiZivuPresentVsyncTest"
    const char* worker;  // "derudiZivuPresentVsyncTest::<lambda_1>::operator ()"
    const char* banner;  // ">>DerudiZivu Present Test<<\n\n"
};

constexpr int kSurfaceCount = 2;

struct PresentTestContext {
    DisplayEntry display = {};
    ZV_DIRECT_MODE_INFO modeDesc = {};
    DXGI_FORMAT dxgiFormat = DXGI_FORMAT_UNKNOWN;
    ZvSurfaceHandle surfaces[kSurfaceCount] = {};
    HANDLE sharedHandles[kSurfaceCount] = {};
    EventRegistrationHandles eventHandle = {};
    std::atomic<bool> bQuit{false};
};
