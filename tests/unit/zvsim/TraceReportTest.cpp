// zvsim's reading of a trace: a hand-made run with a known drop, a blank, an unplug and an event,
// read whole and cut before its summary; and the plot drawn from it.
#include <gtest/gtest.h>

#include <cairo.h>

#include "zvsim/Plot.h"
#include "zvsim/TraceReport.h"
#include "support/TestSupport.h"

namespace zvsim {
namespace {

// Display 0x7001 at 100 Hz. Presents 1, 2, 4 and 5 are shown; 3 is replaced by 4.
const std::vector<std::string> kRun = {
    R"({"t_us":0,"op":"dmAcquireDisplay","status":0,"vendorId":23099,"displayId":28673})",
    R"({"t_us":1000,"op":"dmSetMode","status":0,"displayId":28673,"refreshRate1":100,"refreshRate2":1})",
    R"({"t_us":2000,"op":"dmPresentSurface","status":0,"displayId":28673,"surface":11,"type":1,"seq":1})",
    R"({"t_us":10000,"scanout":{"display":0,"surface":11,"seq":1,"crc32":"00000001"}})",
    R"({"t_us":12000,"op":"dmPresentSurface","status":0,"displayId":28673,"surface":12,"type":1,"seq":2})",
    R"({"t_us":20000,"scanout":{"display":0,"surface":12,"seq":2,"crc32":"00000002"}})",
    R"({"t_us":21000,"op":"dmPresentSurface","status":0,"displayId":28673,"surface":11,"type":1,"seq":3})",
    R"({"t_us":25000,"op":"dmPresentSurface","status":0,"displayId":28673,"surface":12,"type":1,"dropped":true,"seq":4})",
    R"({"t_us":26000,"op":"dmPresentSurface","status":-5,"displayId":28673,"surface":99,"type":1})",
    R"({"t_us":30000,"scanout":{"display":0,"surface":12,"seq":4,"crc32":"00000004"}})",
    R"({"t_us":30000,"op":"dmSetDisplayState","status":0,"displayId":28673,"state":3})",
    R"({"t_us":50000,"op":"dmSetDisplayState","status":0,"displayId":28673,"state":2})",
    R"({"t_us":55000,"op":"dmSetDisplayState","status":-5,"displayId":28673,"state":1})",
    R"({"t_us":60000,"event":{"type":"unplug","display":0,"displayId":28673,"value":0,"handle":1}})",
    R"({"t_us":100000,"event":{"type":"plug","display":0,"displayId":28673,"value":1,"handle":1}})",
    R"({"t_us":100500,"event":{"type":"hdcpStatus","display":0,"displayId":28673,"value":255,"handle":2}})",
    R"({"t_us":101000,"op":"dmPresentSurface","status":0,"displayId":28673,"surface":11,"type":1,"seq":5})",
    R"({"t_us":120000,"scanout":{"display":0,"surface":11,"seq":5,"crc32":null}})",
    R"({"t_us":130000,"op":"dmReleaseDisplay","status":0,"vendorId":23099,"displayId":28673})",
    R"({"t_us":140000,"summary":{"presents":5,"shown":4,"dropped":1,"vblanks":13,"leaks":{"surfaces":2,"registrations":0,"displays":0,"notifiers":0}}})",
};

// Feeds the first `lines` entries of kRun, a count that must not exceed its size, to a fresh
// reader. A refused line fails the test and is printed, but reading goes on, so one run shows each
// line that was refused.
Report Read(size_t lines) {
    TraceReader reader;
    for (size_t i = 0; i < lines; ++i) EXPECT_TRUE(reader.AddLine(kRun[i])) << kRun[i];
    return reader.Result();
}

// Frame intervals are the gaps between the scan-outs at 10, 20, 30 and 120 ms: 10, 10 and 90.
// Latency runs from a present to the scan-out with its seq: 10 - 2, 20 - 12, 30 - 25 and 120 - 101
// give 8, 8, 5 and 19, whose nearest-rank median is the second smallest, 8. The present with
// status -5 is not among the 5, and 13 vblanks less 4 shown leave 9 repeated.
TEST(TraceReport, CountsTimesAndStatesOfAWholeRun) {
    const nlohmann::ordered_json report = FormatJson(Read(kRun.size()));
    // The display is on from 0 to 30, 50 to 60 and 100 to 130 ms, 0.07 s in all; the blank lasts
    // from 30 to 50 ms and the unplug from 60 to 100. Time stops at the release, not at the
    // summary 10 ms later, and the state change refused at 55 ms has no effect.
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "complete": true, "vblanks": 13, "shown": 4, "repeated": 9, "dropped": 1, "presents": 5,
        "frameIntervalMs": {"count": 3, "median": 10.0, "p95": 90.0, "p99": 90.0, "max": 90.0},
        "latencyMs": {"count": 4, "median": 8.0, "p95": 19.0, "p99": 19.0, "max": 19.0},
        "vblankPeriodMs": 10.0,
        "stateSeconds": {"on": 0.07, "off": 0.0, "blanked": 0.02, "unplugged": 0.04},
        "events": {"hdcpStatus": 1, "plug": 1, "unplug": 1},
        "leaks": {"surfaces": 2, "registrations": 0, "displays": 0, "notifiers": 0}})");
    // Goes by the expected keys, so a key that only the report has does not fail the test.
    for (const auto& [key, value] : expected.items()) {
        // State times are sums of fractions of a second and can differ in the last bits, so they
        // are compared with a tolerance.
        if (key == "stateSeconds") {
            for (const auto& [state, seconds] : value.items())
                EXPECT_NEAR(report[key][state].get<double>(), seconds.get<double>(), 1e-9) << state;
        } else {
            // The report is an ordered_json; converting it gives both sides the same type, so the
            // order of the keys inside a nested object does not matter.
            EXPECT_EQ(nlohmann::json(report[key]), value) << key;
        }
    }
}

TEST(TraceReport, WithoutTheSummaryDropsComeFromGapsAndTotalsAreUnknown) {
    // Leaves out the last line, which is the summary.
    const Report report = Read(kRun.size() - 1);
    EXPECT_FALSE(report.complete);
    // Seqs 1, 2, 4 and 5 were scanned out, so the gap at 3 is the one drop.
    EXPECT_EQ(report.dropped, 1u);
    EXPECT_EQ(report.presents, 5u);
    // These come from the summary alone, so they must stay unset: a 0 would read as a measured
    // value.
    EXPECT_FALSE(report.vblanks.has_value());
    EXPECT_FALSE(report.leaks.has_value());
    // The last scan-out has a null crc32, which must replace the 00000004 of the one before it.
    EXPECT_EQ(report.lastCrc, "none");
    const std::string text = FormatText(report);
    EXPECT_NE(text.find("vblanks         unknown (no summary)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("latency         median 8.00 ms, p95 19.00, p99 19.00, max 19.00 (4)\n"),
              std::string::npos)
        << text;
}

// The driver appends to its trace: a file holding two runs reports the second alone.
TEST(TraceReport, ASecondRunInTheSameFileIsReportedAlone) {
    TraceReader reader;
    for (const std::string& line : kRun) reader.AddLine(line);
    // The repeated lines start again at 0 us with seq 1, after a run that ended with its summary.
    for (size_t i : {0, 1, 2, 3}) reader.AddLine(kRun[i]);  // acquire, mode, present 1, its scan-out
    const Report report = reader.Result();
    // The first run was complete; that must not carry over to the second, which has no summary
    // yet.
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.presents, 1u);
    EXPECT_EQ(report.shown, 1u);
    EXPECT_EQ(report.dropped, 0u);
    EXPECT_TRUE(report.events.empty());
    EXPECT_EQ(report.latency.count, 1u);
    // One scan-out has no predecessor in its own run. A count of 1 would mean an interval measured
    // from the first run's last scan-out.
    EXPECT_EQ(report.frameInterval.count, 0u);
}

// Each refused with its reason, never a value made up from the field or an exception escaping.
TEST(TraceReport, RefusesLinesThatAreNotTraceLines) {
    // The numeric cases sit just past a limit: 18446744073709551616 is 2^64 and 4294967296 is
    // 2^32, each one more than its field can hold. 1e400 is beyond a double, so the parser itself
    // rejects the line and the problem names no field. The bytes ff fe are not valid UTF-8, which
    // also fails in the parser.
    const struct {
        std::string line;
        std::string problem;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"t_us":1,"op":"dmSetMo)", "not a JSON object"},  // cut short
        {std::string("{\"t_us\":1,\"op\":\"\xff\xfe\"}"), "not a JSON object"},
        {R"({"op":"dmSetMode","status":0})", "no \"t_us\" time"},
        {R"({"t_us":-5,"op":"dmSetMode"})", "\"t_us\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":1.5,"op":"dmSetMode"})", "\"t_us\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":18446744073709551616,"op":"dmSetMode"})",
         "\"t_us\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":1,"op":7})", "\"op\" is not a string"},
        {R"({"t_us":1,"op":"dmSetDisplayState","status":0,"state":4294967296})",
         "\"state\" is not a 32-bit whole number"},
        {R"({"t_us":1,"op":"dmSetMode","status":0,"refreshRate1":1e400})", "not a JSON object"},
        {R"({"t_us":1,"op":"dmSetMode","status":0,"refreshRate1":"90"})",
         "\"refreshRate1\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":1,"scanout":[]})", "\"scanout\" is not an object"},
        {R"({"t_us":1,"scanout":{"display":0,"seq":-1}})",
         "\"seq\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":1,"scanout":{"seq":1,"crc32":5}})", "\"crc32\" is not a string or null"},
        {R"({"t_us":1,"event":{"type":3}})", "\"type\" is not a string"},
        {R"({"t_us":1,"summary":{"shown":-1}})", "\"shown\" is not a whole number from 0 to 2^64 - 1"},
        {R"({"t_us":1,"summary":{"leaks":)" + std::string(100, '[') + std::string(100, ']') + "}}",
         "nested deeper than 16 levels"},
    };
    // A new reader for each case, so that sawTraceLines() speaks of that line alone: a refused
    // line must not count as a trace line even when its "t_us" and "op" are good.
    for (const auto& c : cases) {
        TraceReader reader;
        std::string problem;
        EXPECT_FALSE(reader.AddLine(c.line, &problem)) << c.line;
        EXPECT_EQ(problem, c.problem) << c.line;
        EXPECT_FALSE(reader.sawTraceLines()) << c.line;
    }
}

// A newer driver's trace: kinds of line and keys the reader does not know are passed over, and a file
// of nothing else holds no trace lines.
TEST(TraceReport, PassesOverWhatANewerDriverAdds) {
    TraceReader reader;
    // Accepted, since it is well formed, yet not counted as a trace line: the return value and
    // sawTraceLines() answer different questions.
    EXPECT_TRUE(reader.AddLine(R"({"t_us":5,"gpuClock":{"mhz":1500}})"));
    EXPECT_FALSE(reader.sawTraceLines());
    // This present has no displayId and no acquire or mode line before it, and still counts.
    EXPECT_TRUE(reader.AddLine(
        R"({"t_us":6,"op":"dmPresentSurface","status":0,"surface":1,"seq":1,"hdr":{"nits":[1]}})"));
    EXPECT_TRUE(reader.AddLine(
        R"({"t_us":9,"scanout":{"display":0,"surface":1,"seq":1,"crc32":"0000abcd","plane":2}})"));
    EXPECT_TRUE(reader.sawTraceLines());
    const Report report = reader.Result();
    EXPECT_EQ(report.presents, 1u);
    EXPECT_EQ(report.shown, 1u);
    EXPECT_EQ(report.lastCrc, "0000abcd");
}

TEST(TraceReport, SpreadUsesNearestRank) {
    // Filled from 100 down to 1, so SpreadOf has to put the values in order itself. Nearest rank
    // picks a value that is in the list, here the 50th, 95th and 99th smallest; interpolating
    // would give a median of 50.5.
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    const Spread spread = SpreadOf(hundred);
    EXPECT_EQ(spread.median, 50);
    EXPECT_EQ(spread.p95, 95);
    EXPECT_EQ(spread.p99, 99);
    EXPECT_EQ(spread.max, 100);
    EXPECT_EQ(SpreadOf({}).count, 0u);
}

// Counts the pixels of one colour in the plot.
size_t CountColour(cairo_surface_t* image, uint32_t rgb) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    // The stride is the length of a row in bytes and may be more than width * 4, so rows are found
    // by bytes and only then read as 32-bit pixels. The mask drops the top byte, which holds alpha
    // or nothing, leaving 0xRRGGBB.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    size_t count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += (reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF) == rgb;
    return count;
}

TEST(TracePlot, IsAPngWithBothSeriesAndThePeriodLine) {
    vrdtest::TempDir dir;
    const std::string path = dir.file("plot.png");
    std::string problem;
    ASSERT_TRUE(WritePlot(Read(kRun.size()), path, problem)) << problem;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface in an error state, not null, when the file cannot be read, so the
    // status has to be checked before the pixels are used.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 1000);
    EXPECT_EQ(cairo_image_surface_get_height(image), 500);
    // The series' colours and the period's: the legend's boxes alone are 144 pixels each, so more than
    // that means points or the line were drawn.
    EXPECT_GT(CountColour(image, 0x1A59CC), 144u);
    EXPECT_GT(CountColour(image, 0xD9591A), 144u);
    // The dashed line spans the 910 pixels between the side margins, drawn 6 on and 4 off: about
    // 546 pixels. Asking for 400 more than the legend's box therefore proves that the line itself
    // is there.
    EXPECT_GT(CountColour(image, 0x1A9933), 144u + 400);
    cairo_surface_destroy(image);
    // The directory does not exist, so writing the PNG fails and the result must be false.
    EXPECT_FALSE(WritePlot(Read(kRun.size()), dir.file("missing/plot.png"), problem));
}

}  // namespace
}  // namespace zvsim
