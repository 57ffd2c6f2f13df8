/*
 * Translates between the caller's versioned mode records and the driver's own structures. The
 * layout found from a record's version word says how many bytes of it belong to the caller, so
 * reading and writing both work on a full version-2 local and copy only that many. A request read
 * this way can then be matched against the display's modes and DSC support. Nothing here keeps
 * state between calls.
 */
#include "sim/driver/ModeRecord.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// FindModeLayout returns pointers into this table, so they stay valid for as long as the library
// is loaded.
constexpr ModeRecordLayout kLayouts[] = {
    {ZV_DIRECT_MODE_INFO_VER2, 2, sizeof(ZV_DIRECT_MODE_INFO)},
    {ZV_DIRECT_MODE_INFO_VER1, 1, sizeof(ZV_DIRECT_MODE_INFO_V1)},
};

bool Contains(const std::vector<uint32_t>& values, uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

const ModeRecordLayout* FindModeLayout(uint32_t versionWord, const std::vector<uint32_t>& acceptedVersions) {
    for (const ModeRecordLayout& layout : kLayouts) {
        if (layout.versionWord == versionWord && Contains(acceptedVersions, layout.version)) {
            return &layout;
        }
    }
    return nullptr;
}

const ModeRecordLayout* FindSurfaceModeLayout(uint32_t versionWord,
                                              const std::vector<uint32_t>& acceptedVersions) {
    return FindModeLayout(versionWord == 0 ? ZV_DIRECT_MODE_INFO_VER1 : versionWord, acceptedVersions);
}

ModeRequest ReadModeRecord(const void* record, const ModeRecordLayout& layout) {
    // The version-1 record is the version-2 record's first 32 bytes.
    ZV_DIRECT_MODE_INFO fields{};
    // Copying only layout.size bytes keeps the read inside a version-1 caller's record; the DSC
    // fields then stay zero, and the request comes out with DSC off.
    std::memcpy(&fields, record, layout.size);
    ModeRequest request;
    request.width = fields.width;
    request.height = fields.height;
    request.refreshRate1 = fields.refreshRate1;
    request.refreshRate2 = fields.refreshRate2;
    request.format = fields.format;
    request.dsc = {fields.dscEnabled != 0, fields.dscVersion, fields.dscSliceCount, fields.dscOutputBppX16};
    return request;
}

void WriteModeRecord(void* records, size_t index, const ModeRecordLayout& layout, const ModeConfig& mode,
                     const DscSettings& dsc) {
    // Zeroed first, so that fields not set below, such as the DSC ones when DSC is off, reach the
    // caller as 0.
    ZV_DIRECT_MODE_INFO record{};
    record.version = layout.versionWord;
    record.width = mode.width;
    record.height = mode.height;
    record.refreshRate1 = mode.refreshNumerator;
    record.refreshRate2 = mode.refreshDenominator;
    record.format = mode.format;
    record.scanline = mode.scanline;
    record.scaling = mode.scaling;
    if (dsc.enabled) {
        record.dscEnabled = 1;
        record.dscVersion = dsc.version;
        record.dscSliceCount = dsc.sliceCount;
        record.dscOutputBppX16 = dsc.outputBppX16;
    }
    // The array's stride is the layout's size, not the local's: record 2 of a version-1 array
    // starts at byte 64. For version 1 this also cuts off the DSC fields.
    std::memcpy(static_cast<char*>(records) + index * layout.size, &record, layout.size);
}

std::optional<size_t> MatchMode(const std::vector<ModeConfig>& modes, const ModeRequest& request) {
    for (size_t i = 0; i < modes.size(); ++i) {
        const ModeConfig& mode = modes[i];
        if (mode.width != request.width || mode.height != request.height || mode.format != request.format) {
            continue;
        }
        if (request.refreshRate1 != 0) {
            // Compared as fractions, so 90/1 and 180/2 are the same rate.
            uint64_t denominator = std::max<uint32_t>(request.refreshRate2, 1);
            // Cross-multiplied in 64 bits, which neither rounds nor overflows: a request for
            // 60000/1001 against a 60/1 mode compares 60000 with 60060 and is passed over.
            if (uint64_t(request.refreshRate1) * mode.refreshDenominator !=
                uint64_t(mode.refreshNumerator) * denominator) {
                continue;
            }
        }
        return i;
    }
    return std::nullopt;
}

// With DSC off the version and slice count are not looked at, so leftover values there do not
// refuse a record.
bool DscAccepted(const DscSupport& support, const DscSettings& dsc) {
    return !dsc.enabled ||
           (Contains(support.versions, dsc.version) && Contains(support.sliceCounts, dsc.sliceCount));
}

}  // namespace sim
