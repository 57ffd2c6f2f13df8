// Program-wide state shared by the commands, the present-test worker and the driver callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Vendor whose displays every driver call addresses; chosen by selectVendorId.
extern uint32_t g_vendorId;
// Set while the display is off, blanked or unplugged; the worker renders nothing meanwhile.
extern std::atomic<bool> g_displayPaused;
// Frame to write to g_dumpFileName (0 or less: none); the worker clears it after the dump.
extern int32_t g_dumpFrame;
// Frames rendered while a dump is pending; never reset.
extern int32_t g_frameCounter;
extern std::string g_dumpFileName;
// Set when a present test's renderer could not start (a picture that cannot be loaded); the test is
// still torn down, and the command then ends with exit code 1.
extern std::atomic<bool> g_rendererFailed;

constexpr uint32_t DEFAULT_VENDOR_ID = 0x5A3B;
