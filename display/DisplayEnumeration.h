// Lists the direct-mode displays of the selected vendor with their adapter LUID and raw EDID.
#pragma once

#include "zvapi/ZvapiTypes.h"

constexpr uint32_t MAX_DISPLAY_EDID_SIZE = 512;

// What derudiZivuGetDisplayInfo gathers about one display.
struct DisplayProperties {
    LUID adapterLuid;
    uint8_t edid[MAX_DISPLAY_EDID_SIZE];
    uint32_t edidSize;
};
static_assert(sizeof(DisplayProperties) == 524);
static_assert(offsetof(DisplayProperties, edid) == 8);
static_assert(offsetof(DisplayProperties, edidSize) == 520);

// Zero-fills `displays` (room for ZV_MAX_DISPLAYS) and asks the driver for g_vendorId's displays;
// `numDisplays` holds the number found on success. A refusal is reported on standard error as
// "<caller>: Failed to query for displayIds with error=0x<status>" and returns false.
bool listDisplays(const char* caller, DisplayEntry (&displays)[ZV_MAX_DISPLAYS], uint32_t& numDisplays);

bool derudiZivuEnumDisplays();
bool derudiZivuGetDisplayInfo(const DisplayEntry& display, DisplayProperties* out);
