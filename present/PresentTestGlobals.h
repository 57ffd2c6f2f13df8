// Process-wide, for every present test: what the tests share with the commands that start them, the
// frame dump request and whether the renderer could start. The commands set them from the command
// line; the worker reads and clears them. What one run holds is in PresentTestRunContext.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Frame to write to g_dumpFileName (0 or less: none); the worker clears it after the dump.
extern int32_t g_dumpFrame;
// Frames rendered while a dump is pending; never reset.
extern int32_t g_frameCounter;
extern std::string g_dumpFileName;
// Set when a present test's renderer could not start (a picture that cannot be loaded); the test is
// still torn down, and the command then ends with exit code 1.
extern std::atomic<bool> g_rendererFailed;
