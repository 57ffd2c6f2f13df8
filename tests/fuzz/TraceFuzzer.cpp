// libFuzzer target over zvsim's trace reader: any bytes are read as a trace, line by line, and the
// report is made and formatted. A line it refuses must come with a one-line reason of bounded length;
// anything else (an exception of the JSON library, a crash, a stack overflow, an out-of-range
// conversion) is a finding.
#include "zvsim/TraceReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zvsim::TraceReader reader;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string problem;
        if (!reader.AddLine(line, &problem) &&
            (problem.empty() || problem.find('\n') != std::string::npos || problem.size() > 200)) {
            std::abort();
        }
    }
    const zvsim::Report report = reader.Result();
    zvsim::FormatText(report);
    zvsim::FormatJson(report).dump();
    return 0;
}
