// The present tests' entry points: each takes one display, drives frames into it and returns when the
// operator quits.
#pragma once

#include <cstdint>

#include "zvapi/ZvapiTypes.h"

bool derudiZivuPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify);
bool derudiZivuDscPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                                   const DscConfig& dscConfig, uint32_t backgroundColor);
bool derudiZivuVsPattern(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                         const DscConfig& dscConfig);
// `imagePath` names the first picture; the F key of its console names the next ones.
bool derudiZivuImage(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                     const DscConfig& dscConfig, const wchar_t* imagePath);
// The stripe and image runners pick display 0, mode 0, switching direct mode on around the test if needed.
bool runDerudiZivuVsPattern();
bool runDerudiZivuImage(const wchar_t* imagePath);
