// The present tests: each takes one display, drives frames into it and returns when the operator quits.
#pragma once

#include <cstdint>

#include "display/ZvapiTypes.h"

bool derudiZivuPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify);
bool derudiZivuDscPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                                   const DscConfig& dscConfig, uint32_t backgroundColor);
// The stripe and image tests pick display 0, mode 0, switching direct mode on around the test if needed.
bool runDerudiZivuVsPattern();
bool runDerudiZivuImage(const wchar_t* imagePath);
