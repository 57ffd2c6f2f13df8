#include "zvsim/Watch.h"

#include "zvsim/TraceLines.h"
#include "zvsim/TraceReport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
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

int Watch(const std::string& path, FILE* out, FILE* err) {
    TraceLines trace;
    for (;;) {
        const std::string error = trace.Open(path);
        if (error.empty())
            break;
        // Started before the run: the driver creates the file. Anything else cannot become a trace.
        if (error != std::strerror(ENOENT)) {
            std::fprintf(err, "zvsim: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    TraceReader reader;
    auto nextDraw = steady_clock::now();
    // Runs that were over when the watch began (the driver appends) do not end it: only a summary
    // past what the file held then does.
    std::error_code sizeError;
    const uintmax_t heldAtStart = std::filesystem::file_size(path, sizeError);
    uintmax_t read = 0;
    auto fail = [&](const std::string& problem) {
        std::fprintf(out, "\n");
        std::fflush(out);
        std::fprintf(err, "zvsim: %s: %s\n", path.c_str(), problem.c_str());
        return 1;
    };
    for (;;) {
        std::string line, why;
        bool progressed = false;
        TraceLines::Next next;
        // A line without its end yet is being written by the driver: it is read once it is whole.
        while ((next = trace.Read(line)) == TraceLines::Next::Line) {
            read += line.size() + 1;
            if (!reader.AddLine(line, &why))
                return fail("line " + std::to_string(trace.LineNumber()) + ": " + why);
            progressed = true;
            if (reader.complete() && (sizeError || read > heldAtStart)) {
                DrawStatus(out, reader);
                std::fprintf(out, "\n%s", FormatText(reader.Result()).c_str());
                std::fflush(out);
                return 0;
            }
        }
        if (next == TraceLines::Next::TooLong)
            return fail("line " + std::to_string(trace.LineNumber() + 1) + " is longer than " +
                        std::to_string(TraceLines::kMaxLine) + " bytes");
        if (next == TraceLines::Next::Failed)
            return fail(trace.Error());
        if (steady_clock::now() >= nextDraw) {
            DrawStatus(out, reader);
            nextDraw = steady_clock::now() + std::chrono::milliseconds(250);
        }
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace zvsim
