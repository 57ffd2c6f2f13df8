// Mode listing, and the translation of the operator's display and mode indices into driver records.
#pragma once

#include <vector>

#include "zvapi/ZvapiTypes.h"

// The surface format a mode's D3D9-numbered format code maps to (DXGI_FORMAT_UNKNOWN for others).
DXGI_FORMAT dxgiFormatFromModeFormat(uint32_t format);

// Prints one mode as the listings show it: "\n    mode: [<index>]\n", then width to scaling, a line each.
void printMode(uint32_t modeIndex, const ZV_DIRECT_MODE_INFO& mode);

bool derudiZivuEnumModes(uint32_t displayIndex);

// Fills `display`, `mode` and `dxgiFormat` for a present test; `dsc` may be null (no compression).
bool translateParams(uint32_t displayIndex, uint32_t modeIndex, DisplayEntry& display,
                     ZV_DIRECT_MODE_INFO& mode, DXGI_FORMAT& dxgiFormat, const DscConfig* dsc);
