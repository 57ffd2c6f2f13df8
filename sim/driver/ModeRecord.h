// The mode record (ZV_DIRECT_MODE_INFO) in its two versions: which layouts exist, reading one the
// caller gave, writing the display's modes into the caller's array, and finding the display's mode a
// record asks for.
#pragma once

#include "sim/config/Config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

struct ModeRecordLayout {
    uint32_t versionWord;
    uint32_t version;  // as listed in DisplayConfig::modeInfoVersions
    size_t size;
};

struct DscSettings {
    bool enabled = false;
    uint32_t version = 0;
    uint32_t sliceCount = 0;
    uint32_t outputBppX16 = 0;
};

// A record's fields; a version-1 record has no DSC settings.
struct ModeRequest {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate1 = 0;
    uint32_t refreshRate2 = 0;
    uint32_t format = 0;
    DscSettings dsc;
};

// The layout named by a record's first word, if the display accepts that version.
const ModeRecordLayout* FindModeLayout(uint32_t versionWord, const std::vector<uint32_t>& acceptedVersions);
// For surface creation, which reads only size and format (at the same place in both versions): a record
// whose version word is 0 is read as a version-1 record when the display accepts version 1. A caller's
// version-1 fallback copies a version-1 listing's fields into version-2 records and leaves the word 0;
// the mode set still refuses such a record (-9), and the caller retries it with the version-1 word.
const ModeRecordLayout* FindSurfaceModeLayout(uint32_t versionWord,
                                              const std::vector<uint32_t>& acceptedVersions);
ModeRequest ReadModeRecord(const void* record, const ModeRecordLayout& layout);
// Fills record `index` of an array laid out as `layout`, keeping its version word.
void WriteModeRecord(void* records, size_t index, const ModeRecordLayout& layout, const ModeConfig& mode,
                     const DscSettings& dsc = {});

// The first of `modes` with the request's size and format, and its refresh rate when the request
// gives one (refreshRate1 non-zero; refreshRate2 0 counts as 1).
std::optional<size_t> MatchMode(const std::vector<ModeConfig>& modes, const ModeRequest& request);
// DSC off, or a version and slice count the display offers.
bool DscAccepted(const DscSupport& support, const DscSettings& dsc);

}  // namespace sim
