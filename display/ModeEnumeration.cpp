/*
 * Lists a display's modes, and turns a display index and a mode index into the records a present
 * test uses. Both paths find the display through listDisplays, ask dmGetModes for the count alone,
 * then let queryModeList fetch the records. The indices are positions in the driver's lists, which
 * are read anew on each call. translateParams goes on to map the format code and set the mode's
 * DSC fields through applyDsc, whose verdict becomes its own result.
 */
#include "display/ModeEnumeration.h"

#include <cstdio>

#include "display/VendorSelection.h"
#include "display/DisplayEnumeration.h"
#include "display/ModeListQuery.h"
#include "display/Zvapi.h"

namespace {

struct FormatMapping {
    uint32_t modeFormat;
    DXGI_FORMAT dxgiFormat;
};

constexpr FormatMapping kFormatMappings[] = {
    {21, DXGI_FORMAT_B8G8R8A8_UNORM},       // D3DFMT_A8R8G8B8
    {22, DXGI_FORMAT_B8G8R8X8_UNORM},       // D3DFMT_X8R8G8B8
    {31, DXGI_FORMAT_R10G10B10A2_UNORM},    // D3DFMT_A2B10G10R10
    {32, DXGI_FORMAT_R8G8B8A8_UNORM},       // D3DFMT_A8B8G8R8
    {113, DXGI_FORMAT_R16G16B16A16_FLOAT},  // D3DFMT_A16B16G16R16F
};

bool isValidDscVersion(uint32_t version) {
    return version == 0x11 || version == 0x12;
}

bool isValidDscSliceCount(uint32_t sliceCount) {
    return sliceCount == 1 || sliceCount == 2 || sliceCount == 4 || sliceCount == 8;
}

// Copies the DSC request into `mode` and prints it; false (reported on standard error) when the version or
// slice count is invalid.
bool applyDsc(const DscConfig* dsc, ZV_DIRECT_MODE_INFO& mode) {
    // A null request or a zero in one of these three fields means no compression, not an error:
    // version 0x12 with slice count 0 prints Disabled and succeeds. Zeroing the mode's fields
    // keeps DSC values reported by the driver from surviving.
    if (dsc == nullptr || dsc->version == 0 || dsc->sliceCount == 0 || dsc->outputBppX16 == 0) {
        printf("\n    DSC: Disabled\n");
        mode.dscEnabled = 0;
        mode.dscVersion = 0;
        mode.dscSliceCount = 0;
        mode.dscOutputBppX16 = 0;
        return true;
    }
    mode.dscEnabled = 1;
    // An unsupported version is stored as 0 and then refused: 0x13 leaves dscEnabled at 1 beside
    // dscVersion 0, so the mode must not be used after false.
    mode.dscVersion = isValidDscVersion(dsc->version) ? dsc->version : 0;
    if (mode.dscVersion == 0) {
        fprintf(stderr, "translateParams: DSC version 0x%x is not supported; use 0x11 or 0x12.\n",
                dsc->version);
        return false;
    }
    mode.dscSliceCount = isValidDscSliceCount(dsc->sliceCount) ? dsc->sliceCount : 0;
    if (mode.dscSliceCount == 0) {
        fprintf(stderr, "translateParams: DSC slice count %u is not supported; use 1, 2, 4 or 8.\n",
                dsc->sliceCount);
        return false;
    }
    mode.dscOutputBppX16 = dsc->outputBppX16;
    printf("\n    DSC: Enabled\n");
    printf("        Version:     %d\n", mode.dscVersion);
    printf("        Slice count: %d\n", mode.dscSliceCount);
    printf("        Output BPP:  %d\n", mode.dscOutputBppX16);
    return true;
}

}  // namespace

void printMode(uint32_t modeIndex, const ZV_DIRECT_MODE_INFO& mode) {
    printf("\n    mode: [%d]\n", modeIndex);
    printf("        width:       %d\n", mode.width);
    printf("        height:      %d\n", mode.height);
    printf("        format:      %d\n", mode.format);
    printf("        refreshrate: %d %d\n", mode.refreshRate1, mode.refreshRate2);
    printf("        scanline:    %d\n", mode.scanline);
    printf("        scaling:     %d\n", mode.scaling);
}

DXGI_FORMAT dxgiFormatFromModeFormat(uint32_t format) {
    for (const FormatMapping& mapping : kFormatMappings) {
        if (mapping.modeFormat == format)
            return mapping.dxgiFormat;
    }
    // A code outside the table is not an error here; translateParams hands the unknown format on
    // and can still succeed.
    return DXGI_FORMAT_UNKNOWN;
}

bool derudiZivuEnumModes(uint32_t displayIndex) {
    printf(">>DerudiZivu Display Mode Enumeration<<\n");
    // Must come before listDisplays, which queries with g_vendorId.
    selectVendorId();

    DisplayEntry displays[ZV_MAX_DISPLAYS];
    uint32_t numDisplays = 0;
    if (!listDisplays("derudiZivuEnumModes", displays, numDisplays))
        return false;
    if (displayIndex >= numDisplays) {
        fprintf(stderr, "derudiZivuEnumModes: No display found for the specified selection.\n");
        return false;
    }
    const DisplayEntry& display = displays[displayIndex];

    uint32_t numModes = 0;
    // With no array and a count of 0 this asks only for the number of modes, which sizes the query
    // below.
    ZvStatus status = dmGetModes(&display, &numModes, nullptr, 0);
    if (status != ZV_OK) {
        fprintf(stderr, "derudiZivuEnumModes: Failed to query for mode count with error=0x%x\n", status);
        return false;
    }
    if (numModes == 0) {
        fprintf(stderr, "derudiZivuEnumModes: No modes found for the specified displayId.\n");
        return false;
    }

    std::vector<ZV_DIRECT_MODE_INFO> modes;
    switch (queryModeList("derudiZivuEnumModes", display, numModes, modes, status)) {
        case ModeListResult::Ok:
            break;
        case ModeListResult::Version2Failed:
            fprintf(stderr, "derudiZivuEnumModes: Failed to query for mode descriptions with error=0x%x\n",
                    status);
            return false;
        case ModeListResult::Version1Failed:
            return false;
    }

    printf("  Mode descriptions for displayId: 0x%x:\n", display.displayId);
    // queryModeList may have lowered numModes, which now equals modes.size(), so the index stays
    // in range.
    for (uint32_t l = 0; l < numModes; ++l) {
        printMode(l, modes[l]);
    }
    return true;
}

// Does not call selectVendorId, so g_vendorId must already hold the wanted vendor. The outputs are
// filled step by step: a bad mode index leaves display written but mode and dxgiFormat untouched,
// so they count only when the result is true.
bool translateParams(uint32_t displayIndex, uint32_t modeIndex, DisplayEntry& display,
                     ZV_DIRECT_MODE_INFO& mode, DXGI_FORMAT& dxgiFormat, const DscConfig* dsc) {
    DisplayEntry displays[ZV_MAX_DISPLAYS];
    uint32_t numDisplays = 0;
    if (!listDisplays("translateParams", displays, numDisplays))
        return false;
    if (displayIndex >= numDisplays) {
        fprintf(stderr, "translateParams: No display and/or mode found for the specified selection(s).\n");
        return false;
    }
    display = displays[displayIndex];

    uint32_t numModes = 0;
    ZvStatus status = dmGetModes(&display, &numModes, nullptr, 0);
    if (status != ZV_OK) {
        fprintf(stderr, "translateParams: Failed to query for mode count with error=0x%x\n", status);
        return false;
    }
    std::vector<ZV_DIRECT_MODE_INFO> modes;
    // Zero modes need no check of their own: a successful query then yields an empty list, and the
    // index test below refuses even index 0.
    switch (queryModeList("translateParams", display, numModes, modes, status)) {
        case ModeListResult::Ok:
            break;
        case ModeListResult::Version2Failed:
            fprintf(stderr, "translateParams: Failed to query for mode descriptions with error=0x%x\n",
                    status);
            return false;
        case ModeListResult::Version1Failed:  // reported by the query
            return false;
    }
    // Tested after the query because that may shrink the count: with 10 modes counted and 8
    // returned, index 8 is refused.
    if (modeIndex >= numModes) {
        fprintf(stderr, "translateParams: No display and/or mode found for the specified selection(s).\n");
        return false;
    }
    mode = modes[modeIndex];
    dxgiFormat = dxgiFormatFromModeFormat(mode.format);

    printf("  Using the following display and mode:\n");
    printf("\n    display: [%d]\n", displayIndex);
    printf("        displayId: 0x%x \n", display.displayId);
    printMode(modeIndex, mode);
    printf("\n");

    return applyDsc(dsc, mode);
}
