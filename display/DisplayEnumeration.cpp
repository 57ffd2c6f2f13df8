/*
 * Asks the driver for the selected vendor's displays, then gathers and prints each one's adapter
 * LUID and EDID bytes. listDisplays queries with g_vendorId as it stands, so the vendor must be
 * selected before it is called. derudiZivuGetDisplayInfo first turns the display id into a GPU
 * handle, which both the EDID reads and the adapter lookup need. Its result travels in a
 * DisplayProperties owned by the caller.
 */
#include "display/DisplayEnumeration.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/VendorSelection.h"
#include "display/Zvapi.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr uint32_t kEdidBytesPerLine = 16;
constexpr uint32_t kEdidBlockSize = 128;
constexpr const char kEdidLineBreak[] = "\n                  ";  // a line end and 18 blanks

void printRawEdid(const DisplayProperties& properties) {
    printf("        raw EDID:");
    for (uint32_t j = 0; j < properties.edidSize; ++j) {
        // Both tests hold at the start of a block, so bytes 0, 128, 256 and 384 follow two line
        // breaks and the blocks stand apart; byte 16 follows one.
        if (j % kEdidBytesPerLine == 0)
            printf("%s", kEdidLineBreak);
        if (j % kEdidBlockSize == 0)
            printf("%s", kEdidLineBreak);
        printf(" %02x", properties.edid[j]);
    }
    printf("\n");
}

// One read of up to 256 EDID bytes starting at `offset`.
bool readEdid(ZvPhysicalGpuHandle gpu, uint32_t displayId, uint32_t offset, EdidRecord& zvEdid) {
    // The caller passes the same record for both reads, so what the first one left is cleared
    // here; version and offset must be set after this.
    memset(&zvEdid, 0, sizeof(zvEdid));
    zvEdid.version = EDID_RECORD_VERSION;
    zvEdid.offset = offset;
    if (zvGetEdid(gpu, displayId, &zvEdid) != ZV_OK) {
        fprintf(stderr, "derudiZivuGetDisplayInfo: Failed to get EDID for DisplayId: 0x%x\n", displayId);
        return false;
    }
    return true;
}

}  // namespace

bool listDisplays(const char* caller, DisplayEntry (&displays)[ZV_MAX_DISPLAYS], uint32_t& numDisplays) {
    memset(displays, 0, sizeof(displays));
    // Goes in as the room in the array and comes back as the driver's count.
    numDisplays = ZV_MAX_DISPLAYS;
    const ZvStatus status = dmEnumDisplays(g_vendorId, &numDisplays, displays, 1);
    // The list has room for four; never look past it whatever the driver reports.
    numDisplays = std::min(numDisplays, ZV_MAX_DISPLAYS);
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to query for displayIds with error=0x%x\n", caller, status);
        return false;
    }
    return true;
}

bool derudiZivuGetDisplayInfo(const DisplayEntry& display, DisplayProperties* out) {
    if (out == nullptr)
        return false;
    // A failure after the EDID reads leaves the record partly filled, so its content counts only
    // when the result is true.
    memset(out, 0, sizeof(*out));
    const uint32_t displayId = display.displayId;

    ZvPhysicalGpuHandle hZvPhysicalGpu = 0;
    if (zvGetGpuFromDisplayId(displayId, &hZvPhysicalGpu) != ZV_OK) {
        fprintf(stderr, "derudiZivuGetDisplayInfo: Failed to get GPU for DisplayId: 0x%x\n", displayId);
        return false;
    }

    EdidRecord zvEdid;
    if (!readEdid(hZvPhysicalGpu, displayId, 0, zvEdid))
        return false;
    // Refused before copying: the two reads below fill at most 512 bytes, the size of out->edid.
    if (zvEdid.edidSize > MAX_DISPLAY_EDID_SIZE)
        return false;
    memcpy(out->edid, zvEdid.edidData, EDID_RECORD_DATA_SIZE);
    // A size of 128 or 256 needs one read; 384 needs a second from offset 256, which copies a full
    // record's worth and leaves edidSize to tell how much of it counts.
    if (zvEdid.edidSize > EDID_RECORD_DATA_SIZE) {
        if (!readEdid(hZvPhysicalGpu, displayId, EDID_RECORD_DATA_SIZE, zvEdid))
            return false;
        memcpy(out->edid + EDID_RECORD_DATA_SIZE, zvEdid.edidData, EDID_RECORD_DATA_SIZE);
    }
    // The second read reports the size again; a driver that changed its mind cannot make the
    // listing read past the copied bytes.
    out->edidSize = std::min(zvEdid.edidSize, MAX_DISPLAY_EDID_SIZE);

    ComPtr<IDXGIAdapter> pAdapter;
    if (zvGetGpuAdapter(hZvPhysicalGpu, &pAdapter) != ZV_OK || pAdapter == nullptr) {
        fprintf(stderr, "derudiZivuGetDisplayInfo: Failed to get the Adapter\n");
        return false;
    }
    DXGI_ADAPTER_DESC adapterDesc = {};
    pAdapter->GetDesc(&adapterDesc);
    pAdapter.Reset();
    out->adapterLuid = adapterDesc.AdapterLuid;
    return true;
}

bool derudiZivuEnumDisplays() {
    printf(">>DerudiZivu Display Enumeration<<\n");
    selectVendorId();

    DisplayEntry displays[ZV_MAX_DISPLAYS];
    uint32_t numDisplays = 0;
    if (!listDisplays("derudiZivuEnumDisplays", displays, numDisplays))
        return false;
    if (numDisplays == 0) {
        fprintf(stderr,
                "derudiZivuEnumDisplays: No DM-enabled displays found. Ensure Direct Mode is enabled.\n");
        return false;
    }

    printf("  DM-enabled displays:\n");
    for (uint32_t i = 0; i < numDisplays; ++i) {
        printf("\n    display: [%d]\n", i);
        printf("        displayId: 0x%x \n", displays[i].displayId);
        DisplayProperties displayProprties;
        // One display's failure neither ends the listing nor changes the result, which stays true.
        if (!derudiZivuGetDisplayInfo(displays[i], &displayProprties)) {
            fprintf(stderr, "derudiZivuEnumDisplays: Failed to query for display properties");
            continue;
        }
        // LONG and DWORD are 32 bits wide but not int on every compiler.
        printf("        adapter LUID: { 0x%x, 0x%x }\n",
               static_cast<unsigned>(displayProprties.adapterLuid.HighPart),
               static_cast<unsigned>(displayProprties.adapterLuid.LowPart));
        printRawEdid(displayProprties);
    }
    return true;
}
