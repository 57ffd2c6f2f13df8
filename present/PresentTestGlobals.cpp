/*
 * Defines the state shared by the present tests, starting with no dump requested and no renderer
 * failure.
 */
#include "present/PresentTestGlobals.h"

int32_t g_dumpFrame = 0;
int32_t g_frameCounter = 0;
std::string g_dumpFileName = "frame_dump.bmp";
std::atomic<bool> g_rendererFailed{false};
