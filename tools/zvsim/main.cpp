// zvsim: the simulated driver's companion. Reports on a trace, follows one live, and shows the EDID a
// configuration gives a display.
#include "tools/zvsim/EdidCommand.h"
#include "tools/zvsim/Plot.h"
#include "tools/zvsim/TraceLines.h"
#include "tools/zvsim/TraceReport.h"
#include "tools/zvsim/Watch.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zvsim report <trace> [--json] [--plot <file.png>]\n"
    "       zvsim watch <trace>\n"
    "       zvsim edid <configuration> [display]\n";

int Report(const std::vector<std::string>& args) {
    std::string trace, plot;
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            asJson = true;
        } else if (args[i] == "--plot" && i + 1 < args.size()) {
            plot = args[++i];
        } else if (trace.empty() && args[i].rfind("--", 0) != 0) {
            trace = args[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (trace.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    zvsim::TraceReader reader;
    if (std::string problem; !zvsim::ReadTrace(trace, reader, problem)) {
        std::fprintf(stderr, "zvsim: %s\n", problem.c_str());
        return 1;
    }
    const zvsim::Report report = reader.Result();
    if (asJson) {
        std::printf("%s\n", zvsim::FormatJson(report).dump(2).c_str());
    } else {
        std::fputs(zvsim::FormatText(report).c_str(), stdout);
    }
    if (!plot.empty()) {
        std::string problem;
        if (!zvsim::WritePlot(report, plot, problem)) {
            std::fprintf(stderr, "zvsim: %s\n", problem.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "report") {
        return Report({args.begin() + 1, args.end()});
    }
    if (args.size() == 2 && args[0] == "watch") {
        return zvsim::Watch(args[1], stdout, stderr);
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "edid") {
        return zvsim::PrintEdid(args[1], args.size() == 3 ? args[2] : "0", stdout, stderr);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
