// libFuzzer target over the simulated driver's state-file parser: any bytes are parsed as the text
// of a persisted direct-mode setting. Unusable text must be refused with std::runtime_error, whose
// message the driver prints on one line of bounded length; anything else escaping is a finding.
#include "sim/state/StateFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        sim::StateFile::Parse(text);
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()).size() > 4096) {
            std::abort();
        }
    }
    return 0;
}
