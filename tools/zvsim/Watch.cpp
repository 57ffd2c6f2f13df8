#include "tools/zvsim/Watch.h"

#include "tools/zvsim/TraceReport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zvsim {
namespace {

using std::chrono::steady_clock;

void DrawStatus(FILE* out, const TraceReader& reader) {
    const Report report = reader.Result();
    // Carriage return and erase-line: the status stays on one line of the terminal.
    std::fprintf(out, "\r\033[K%.0f frames/s  dropped %llu  latency %.2f ms  display %s  crc %s",
                 reader.RecentFramesPerSecond(), static_cast<unsigned long long>(report.dropped),
                 report.latencies.empty() ? 0.0 : report.latencies.back().ms,
                 report.lastState.empty() ? "-" : report.lastState.c_str(),
                 report.lastCrc.empty() ? "-" : report.lastCrc.c_str());
    std::fflush(out);
}

}  // namespace

int Watch(const std::string& path, FILE* out) {
    std::ifstream trace;
    while (!trace.is_open()) {
        trace.open(path, std::ios::binary);
        if (!trace.is_open())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    TraceReader reader;
    std::string partial;
    auto nextDraw = steady_clock::now();
    // Runs that were over when the watch began (the driver appends) do not end it: only a summary
    // past what the file held then does.
    std::error_code error;
    const uintmax_t heldAtStart = std::filesystem::file_size(path, error);
    uintmax_t read = 0;
    for (;;) {
        std::string line;
        bool progressed = false;
        while (std::getline(trace, line)) {
            if (trace.eof()) {  // no line end yet: the driver is still writing it
                partial += line;
                break;
            }
            read += partial.size() + line.size() + 1;
            reader.AddLine(partial + line);
            partial.clear();
            progressed = true;
            if (reader.complete() && (error || read > heldAtStart)) {
                DrawStatus(out, reader);
                std::fprintf(out, "\n%s", FormatText(reader.Result()).c_str());
                std::fflush(out);
                return 0;
            }
        }
        trace.clear();  // past the end for now; the file grows
        if (steady_clock::now() >= nextDraw) {
            DrawStatus(out, reader);
            nextDraw = steady_clock::now() + std::chrono::milliseconds(250);
        }
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace zvsim
