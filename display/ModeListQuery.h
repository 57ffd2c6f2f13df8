// Reads a display's mode list as version-2 records, falling back once to version-1 records when the
// driver does not support version 2.
#pragma once

#include <vector>

#include "zvapi/ZvapiTypes.h"

enum class ModeListResult {
    Ok,
    // The version-2 query failed with a status other than "version not supported"; nothing printed.
    Version2Failed,
    // The version-1 fallback failed; its message was printed.
    Version1Failed,
};

// `caller` prefixes the fallback line and the fallback's failure message. On Ok, `modes` holds the
// modes the driver returned (at most `numModes`), and `numModes` their number.
ModeListResult queryModeList(const char* caller, const DisplayEntry& display, uint32_t& numModes,
                             std::vector<ZV_DIRECT_MODE_INFO>& modes, ZvStatus& status);
