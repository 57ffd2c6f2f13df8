/*
 * Fetches a mode list into version-2 records, whether the driver answers in version 2 or version
 * 1. numModes goes in as the count from an earlier dmGetModes call and sets the room for both
 * attempts. A version-1 answer is copied field by field, so callers handle one record type, and
 * status keeps the result of the last driver call.
 */
#include "display/ModeListQuery.h"

#include <algorithm>
#include <cstdio>

#include "display/Zvapi.h"

ModeListResult queryModeList(const char* caller, const DisplayEntry& display, uint32_t& numModes,
                             std::vector<ZV_DIRECT_MODE_INFO>& modes, ZvStatus& status) {
    const uint32_t capacity = numModes;
    modes.assign(capacity, ZV_DIRECT_MODE_INFO{});
    for (ZV_DIRECT_MODE_INFO& mode : modes) mode.version = ZV_DIRECT_MODE_INFO_VER2;
    status = dmGetModes(&display, &numModes, modes.data(), 0);

    if (status == ZV_STATUS_VERSION_NOT_SUPPORTED) {
        std::vector<ZV_DIRECT_MODE_INFO_V1> modesV1(capacity, ZV_DIRECT_MODE_INFO_V1{});
        // Clears the version words set above and anything the refused call wrote.
        std::fill(modes.begin(), modes.end(), ZV_DIRECT_MODE_INFO{});
        for (ZV_DIRECT_MODE_INFO_V1& mode : modesV1) mode.version = ZV_DIRECT_MODE_INFO_VER1;
        // The refused call may have changed the count, while the second array has room for
        // capacity records.
        numModes = capacity;
        status = dmGetModes(&display, &numModes, modesV1.data(), 0);
        if (status != ZV_OK) {
            fprintf(stderr, "%s: Failed to query for mode descriptions with error=0x%x\n", caller, status);
            return ModeListResult::Version1Failed;
        }
        printf("%s: Using version 1 for ZV_DIRECT_MODE_INFO\n", caller);
        // The version word and the DSC fields stay zero: these records came from a version-1 driver.
        for (uint32_t i = 0; i < capacity; ++i) {
            modes[i].width = modesV1[i].width;
            modes[i].height = modesV1[i].height;
            modes[i].format = modesV1[i].format;
            modes[i].refreshRate1 = modesV1[i].refreshRate1;
            modes[i].refreshRate2 = modesV1[i].refreshRate2;
            modes[i].scanline = modesV1[i].scanline;
            modes[i].scaling = modesV1[i].scaling;
        }
    } else if (status != ZV_OK) {
        return ModeListResult::Version2Failed;
    }
    // The driver may not claim more modes than there was room for.
    numModes = std::min(numModes, capacity);
    // With room for 8, a reported 6 drops the two unused records and a reported 10 keeps 8.
    modes.resize(numModes);
    return ModeListResult::Ok;
}
