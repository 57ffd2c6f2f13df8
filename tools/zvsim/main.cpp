// zvsim: the simulated driver's companion. Reports on a trace or the tool's timing log (or both of one
// run), follows a trace live, and shows the EDID a configuration gives a display.
#include "zvsim/EdidCommand.h"
#include "zvsim/Plot.h"
#include "zvsim/TimingReport.h"
#include "zvsim/TraceLines.h"
#include "zvsim/TraceReport.h"
#include "zvsim/Watch.h"

#include <cstdio>
#include <exception>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zvsim report <trace | timing log> [<the other of the same run>] [--json] [--plot <file.png>]\n"
    "       zvsim watch <trace>\n"
    "       zvsim edid <configuration> [display]\n";

// Either kind of file, told apart by its first line.
struct ReadFile {
    // Selects which of the two reports below was filled in; the other keeps its default value, so
    // callers test this flag before using either.
    bool timing = false;
    zvsim::TimingReport timingReport;
    zvsim::Report traceReport;
};

// The rest of a timing log whose first line `line` is; the same refusals as for a trace.
bool ReadTimingLog(const std::string& path, zvsim::TraceLines& lines, std::string line,
                   zvsim::TimingReport& report) {
    // The header line passed in goes through AddLine before anything more is read, so the reader
    // sees the log from its very first line. After that `line` is reused as the buffer for each
    // line read.
    zvsim::TimingLogReader reader;
    for (;;) {
        if (!reader.AddLine(line)) {
            std::fprintf(stderr, "zvsim: %s: line %zu is not a timing log line\n", path.c_str(),
                         lines.LineNumber());
            return false;
        }
        switch (lines.Read(line)) {
            // `continue` acts on the enclosing loop, so the line just read goes back to AddLine at
            // the top. The `break` under NoMoreYet leaves only the switch, which is why a second
            // `break` follows it to end the loop.
            case zvsim::TraceLines::Next::Line:
                continue;
            case zvsim::TraceLines::Next::TooLong:
                std::fprintf(stderr, "zvsim: %s: line %zu is longer than %zu bytes\n", path.c_str(),
                             lines.LineNumber() + 1, zvsim::TraceLines::kMaxLine);
                return false;
            case zvsim::TraceLines::Next::Failed:
                std::fprintf(stderr, "zvsim: %s: %s\n", path.c_str(), lines.Error().c_str());
                return false;
            case zvsim::TraceLines::Next::NoMoreYet:
                break;
        }
        break;
    }
    // Text after the last line end is never returned as a Line, so it is fed to the reader here.
    // When the log ends with a line end, nothing is pending and this step is skipped.
    if (!lines.Pending().empty() && !reader.AddLine(lines.Pending())) {
        std::fprintf(stderr, "zvsim: %s: line %zu (the last, without a line end) is not a timing log line\n",
                     path.c_str(), lines.LineNumber() + 1);
        return false;
    }
    // Assigned only once every line has been accepted; on a failure the caller's report is left
    // untouched.
    report = reader.Result();
    return true;
}

// Either kind of file, told apart by its first line. A failure is reported in one line.
bool Read(const std::string& path, ReadFile& read) {
    zvsim::TraceLines lines;
    if (std::string error = lines.Open(path); !error.empty()) {
        std::fprintf(stderr, "zvsim: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::string first;
    const zvsim::TraceLines::Next next = lines.Read(first);
    // A file holding a single line with no line end yields no Line, so the kind is judged from the
    // pending text instead.
    if (next == zvsim::TraceLines::Next::NoMoreYet)
        first = lines.Pending();
    // A first line that is too long or cannot be read counts as not timing, so the file goes on to
    // ReadTrace, which then decides the outcome and supplies the message.
    read.timing = (next == zvsim::TraceLines::Next::Line || next == zvsim::TraceLines::Next::NoMoreYet) &&
                  zvsim::IsTimingLogHeader(first);
    if (read.timing) {
        if (next == zvsim::TraceLines::Next::NoMoreYet) {
            // The header alone, without its line end.
            zvsim::TimingLogReader reader;
            reader.AddLine(first);
            read.timingReport = reader.Result();
            return true;
        }
        return ReadTimingLog(path, lines, first, read.timingReport);
    }
    zvsim::TraceReader reader;
    // ReadTrace gets the path and not `lines`, so the first line already consumed here is not
    // missing from the trace.
    if (std::string problem; !zvsim::ReadTrace(path, reader, problem)) {
        // Unlike the messages for a failed open or a timing log, this one does not add the path;
        // `problem` is printed as it comes.
        std::fprintf(stderr, "zvsim: %s\n", problem.c_str());
        return false;
    }
    read.traceReport = reader.Result();
    return true;
}

// The entries point into `report` and copy no samples, so `report` must outlive the returned
// vector. Passing a temporary would leave the pointers dangling.
std::vector<zvsim::PlotSeries> TimingSeries(const zvsim::TimingReport& report) {
    return {{&report.renderCpuSeries, "render (CPU)", 120, 120, 120},
            {&report.renderGpuSeries, "render (GPU)", 140, 60, 170},
            {&report.presentToEventSeries, "present to event", 217, 89, 26},
            {&report.intervalSeries, "frame interval", 26, 89, 204}};
}

// Returns 0 on success, 1 when a file cannot be read or the plot cannot be written, and 2 when the
// arguments or the pairing of files are wrong.
int Report(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string plot;
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            asJson = true;
        } else if (args[i] == "--plot" && i + 1 < args.size()) {
            // Takes the next argument as the file name and steps past it. A `--plot` in last place
            // has no name to take, so it drops through to the usage text.
            plot = args[++i];
        } else if (files.size() < 2 && args[i].rfind("--", 0) != 0) {
            files.push_back(args[i]);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ReadFile read[2];
    for (size_t i = 0; i < files.size(); ++i) {
        if (!Read(files[i], read[i]))
            return 1;
    }
    const ReadFile* timing = nullptr;
    const ReadFile* trace = nullptr;
    // The conditional picks which pointer to assign, so the order of the files does not matter.
    // Two files of one kind set the same pointer twice and leave the other null, which the next
    // check refuses.
    for (size_t i = 0; i < files.size(); ++i) (read[i].timing ? timing : trace) = &read[i];
    if (files.size() == 2 && (!timing || !trace)) {
        std::fputs("zvsim: two files must be a timing log and a driver trace of one run\n", stderr);
        return 2;
    }

    if (asJson) {
        // The ordered variant keeps keys in insertion order, so "timing" comes out before "trace".
        nlohmann::ordered_json out;
        if (timing && trace) {
            out["timing"] = zvsim::FormatTimingJson(timing->timingReport);
            out["trace"] = zvsim::FormatJson(trace->traceReport);
        } else {
            out = timing ? zvsim::FormatTimingJson(timing->timingReport)
                         : zvsim::FormatJson(trace->traceReport);
        }
        std::printf("%s\n", out.dump(2).c_str());
    } else if (timing && trace) {
        std::fputs(zvsim::FormatBothText(timing->timingReport, trace->traceReport).c_str(), stdout);
    } else {
        std::fputs(timing ? zvsim::FormatTimingText(timing->timingReport).c_str()
                          : zvsim::FormatText(trace->traceReport).c_str(),
                   stdout);
    }
    // The report is already printed by now, so a plot that fails still leaves the full report on
    // stdout, with status 1.
    if (!plot.empty()) {
        std::string problem;
        bool written = false;
        if (timing) {
            std::vector<zvsim::PlotSeries> series = TimingSeries(timing->timingReport);
            // Declared outside the `if` because `series` keeps pointers to them until
            // WriteSeriesPlot has run.
            std::vector<zvsim::Sample> traceLatencies, traceIntervals;
            if (trace) {
                // The trace's clock starts before the test: its first latch is the log's first event.
                const zvsim::Report& traced = trace->traceReport;
                const auto& events = timing->timingReport.presentToEventSeries;
                // With a first latch at 5.0 s in the trace and a first event at 2.0 s in the log,
                // the shift is 3.0, and a latch at 5.5 s is drawn at 2.5 s. If either series is
                // empty there is nothing to align and trace times stay as they are.
                const double shift = traced.latencies.empty() || events.empty()
                                         ? 0
                                         : traced.latencies.front().atSeconds - events.front().atSeconds;
                for (const zvsim::Sample& s : traced.latencies)
                    traceLatencies.push_back({s.atSeconds - shift, s.ms});
                // Uses the shift taken from the latencies, so both trace series keep their
                // positions relative to each other.
                for (const zvsim::Sample& s : traced.intervals)
                    traceIntervals.push_back({s.atSeconds - shift, s.ms});
                series.insert(series.begin(), {{&traceLatencies, "trace: present to latch", 230, 170, 30},
                                               {&traceIntervals, "trace: frame interval", 30, 170, 200}});
            }
            written = zvsim::WriteSeriesPlot(series, timing->timingReport.periodMs, plot, problem);
        } else {
            written = zvsim::WritePlot(trace->traceReport, plot, problem);
        }
        if (!written) {
            std::fprintf(stderr, "zvsim: %s\n", problem.c_str());
            return 1;
        }
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() >= 2 && args[0] == "report") {
        return Report({args.begin() + 1, args.end()});
    }
    if (args.size() == 2 && args[0] == "watch") {
        return zvsim::Watch(args[1], stdout, stderr);
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "edid") {
        // The display is passed on as text, with "0" when none is given.
        return zvsim::PrintEdid(args[1], args.size() == 3 ? args[2] : "0", stdout, stderr);
    }
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever the input, one line and a failure status, never an abort.
    try {
        // The program name is left out, so args[0] is the subcommand.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zvsim: %s\n", e.what());
    } catch (...) {
        std::fputs("zvsim: unexpected failure\n", stderr);
    }
    return 1;
}
