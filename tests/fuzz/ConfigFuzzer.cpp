// libFuzzer target over the simulated driver's configuration parser: any bytes are parsed as a
// configuration file's text. A rejection must come as the one ConfigError the driver reports as a
// line, quoting at most a short excerpt; anything else escaping (an exception of the JSON library, a
// crash, a stack overflow, an unbounded allocation) is a finding.
#include "sim/config/ConfigParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        sim::ParseConfig(text);
    } catch (const sim::ConfigError& error) {
        // One line of bounded length, whatever the input held.
        const std::string line = error.Line("config.json");
        if (line.find('\n') != std::string::npos || line.size() > 4096) {
            std::abort();
        }
    }
    return 0;
}
