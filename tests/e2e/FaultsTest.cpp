// Faults and bad input end to end: the driver's inputs, queued presents, fatal exits, teardown past
// a failure, -208 where no HDCP question arises, concurrent state writers, a picture that cannot be
// loaded, and failures that used to pass in silence. Every run is bounded: a hang fails the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "e2e/PresentRunSupport.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 40;
constexpr int kTimeoutMs = 30000;
// Most tests here compare standard error as a whole, so these prefixes must match the tool's
// output to the character, including the space before the parentheses of the lambda's name.
const std::string kPresentPrefix = "derudiZivuPresentVsyncTest: ";
const std::string kPresentWorker = "derudiZivuPresentVsyncTest::<lambda_1>::operator (): ";
// Compared as a whole object, so all four categories must be present with exactly these counts. A
// category added to the driver's summary has to be added here too.
const json kNoLeaks = {{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}};

// Gives a null value when the trace is empty or its last entry is not the summary. Asking the
// returned null for "leaks" gives null again, which equals no expected object, so a run that was
// cut short fails the comparison.
json summaryOf(const SimFiles& sim) {
    const std::vector<json> entries = traceEntries(sim);
    return entries.empty() || !entries.back().contains("summary") ? json() : entries.back()["summary"];
}

// Counts exact matches of the operation's name. The cast turns the signed result of std::count
// into the unsigned type the callers compare with 0u and 1u.
size_t count(const std::vector<std::string>& ops, const std::string& op) {
    return size_t(std::count(ops.begin(), ops.end(), op));
}

// Runs the tool in the driver's folder with `input`, optionally after `frames` frames were shown;
// fails the test if it has not ended `kTimeoutMs` after its input was closed.
ProcessResult runBounded(const SimFiles& sim, const std::vector<std::string>& args,
                         const std::string& input = "", size_t frames = 0,
                         const std::map<std::string, std::string>& extraEnv = {}) {
    // A copy of the driver's environment; a name that is also in extraEnv takes the value from
    // there.
    std::map<std::string, std::string> env = sim.env();
    for (const auto& [name, value] : extraEnv) env[name] = value;
    InteractiveProcess tool(toolPath(), args, env);
    // The wait comes before the input, because a "q" sent at once could end the run before the
    // frames a test depends on. If the frames never come, the test is marked failed but the input
    // is still sent, so the tool can still be ended.
    if (frames > 0) {
        EXPECT_TRUE(waitForScanouts(sim, frames)) << frames << " frames did not reach the display";
    }
    tool.send(input);
    ProcessResult result;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. After a hang the caller goes on with whatever the result holds, so its own checks may
    // fail as well.
    EXPECT_TRUE(tool.finishWithin(kTimeoutMs, result)) << "the tool hung; stderr so far: " << result.err;
    return result;
}

// Works on its own copy of the configuration and replaces any "faults" list already in it.
json withFaults(json config, const json& faults) {
    config["faults"] = faults;
    return config;
}

// The list comes back as compact text, so no vendors reads as "[]". Content that is not JSON
// throws, which fails the test.
std::string storedVendors(const SimFiles& sim) {
    return json::parse(readFile(sim.state))["enabledVendors"].dump();
}

// --- The driver's inputs ---------------------------------------------------------------------

struct BadInput {
    const char* name;
    // Takes the files by non-const reference because some cases change a path, such as config to
    // /dev/zero, instead of the file's content. It must run before runBounded, which builds the
    // tool's environment from those paths.
    std::function<void(SimFiles&)> prepare;  // sets up the bad file
    // A regular expression, so literal dots and parentheses that matter are escaped, and ".*"
    // stands for the temporary folder.
    std::string errPattern;                  // the whole of standard error
};

// GoogleTest finds this by the parameter's type and prints the case's name in its messages, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class DriverInput : public testing::TestWithParam<BadInput> {};

// One clear line from the driver, then the tool's own failure line; never a crash, a hang or a
// line that quotes a megabyte.
TEST_P(DriverInput, IsRefusedInOneShortLine) {
    SimFiles sim;
    // A good configuration is written first, so that each case spoils a single input and the
    // others stay valid.
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    GetParam().prepare(sim);
    const ProcessResult result = runBounded(sim, {"-enum_disp"});
    // regex_match must cover the whole text, and "." does not match a line break, so one extra
    // line from the driver or the tool fails the case.
    EXPECT_TRUE(std::regex_match(result.err, std::regex(GetParam().errPattern))) << result.err;
    // The tool ends with 0 even where the listing failed; the failure shows on standard error
    // alone.
    EXPECT_EQ(result.exitCode, 0);
}

// The old file has to go first, since mkfifo fails on a path that exists; removing a missing file
// is no error. Opening a pipe for reading blocks while nobody writes to it, so a driver that
// opened it without checking its type would hang and run into the time limit.
void makeFifo(const std::string& path) {
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

// The tool's own line after the driver's. 0xffffff98 is -104 printed as an unsigned 32-bit number.
// The configuration cases expect this line; with a bad state or trace file the listing goes on and
// the driver's line stands alone.
const std::string kListingFails =
    "derudiZivuEnumDisplays: Failed to query for displayIds with error=0xffffff98\n";

// 1e999 is beyond the largest double, about 1.8e308. The number fills bytes 25 to 29 of that text,
// so the reported byte 29 is its last digit.
INSTANTIATE_TEST_SUITE_P(
    E2E, DriverInput,
    testing::Values(
        BadInput{"NumberBeyondDouble",
                 [](SimFiles& s) { writeFile(s.config, R"({"gpus":[{"luid":{"low":1e999}}]})"); },
                 "zvapi-sim: .*/config.json: byte 29: JSON parse error: number overflow parsing '1e999'\n" +
                     kListingFails},
        BadInput{"ConfigurationIsADevice", [](SimFiles& s) { s.config = "/dev/zero"; },
                 "zvapi-sim: /dev/zero: cannot read: not a regular file\n" + kListingFails},
        BadInput{"ConfigurationIsAFifo", [](SimFiles& s) { makeFifo(s.config); },
                 "zvapi-sim: .*/config.json: cannot read: not a regular file\n" + kListingFails},
        BadInput{"StateNestedTooDeep",
                 [](SimFiles& s) {
                     // The first bracket is byte 19, inside the outer object that is level 1. The
                     // 32nd bracket, at byte 19 + 31 = 50, would open level 33 and is refused
                     // there. The whole text is about 10,000 bytes, below the 65536-byte limit, so
                     // the depth check is what answers.
                     writeFile(s.state, R"({"enabledVendors":)" + std::string(5000, '[') +
                                            std::string(5000, ']') + "}");
                 },
                 "zvapi-sim: .*/state.json: state file ignored \\(not JSON: byte 50: nested deeper than 32 "
                 "levels\\); starting from the configured direct-mode setting\n"},
        BadInput{"StateValueTooLongToQuote",
                 [](SimFiles& s) {
                     // 30,000 characters stay below the size limit, so the value itself is reached
                     // and judged. The message quotes the opening quotation mark and 39
                     // characters, then cuts off with dots.
                     writeFile(s.state, R"({"enabledVendors":[")" + std::string(30000, 'x') + "\"]}");
                 },
                 "zvapi-sim: .*/state.json: state file ignored \\(enabledVendors holds \"x{39}\\.\\.\\.\\); "
                 "starting from the configured direct-mode setting\n"},
        BadInput{
            "StateOfAMegabyte",
            [](SimFiles& s) {
                // resize_file needs an existing file, hence the empty write. It then grows the
                // file with zero bytes to 1 << 20 = 1048576, well over 65536, so the size is
                // refused before the content matters.
                writeFile(s.state, "");
                std::filesystem::resize_file(s.state, 1 << 20);
            },
            "zvapi-sim: .*/state.json: state file ignored \\(larger than 65536 bytes\\); starting from the "
            "configured direct-mode setting\n"},
        BadInput{"TraceIsAFifo", [](SimFiles& s) { makeFifo(s.trace); },
                 "zvapi-sim: .*/trace.jsonl: cannot open trace file: not a regular file\n"},
        BadInput{"TraceIsAFullDevice", [](SimFiles& s) { s.trace = "/dev/full"; },
                 "zvapi-sim: /dev/full: cannot open trace file: not a regular file\n"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// --- Queued presents ---------------------------------------------------------------------------

// Paced by the vsync event, a queued present's list may still run on the GPU when the next frame
// begins; the renderer waits for it before it reuses the allocator.
TEST(QueuedPresent, PacedByVsyncRunsUntilQuit) {
    json config = sceneConfig(kWidth, kHeight);
    // Without the present event the worker falls back to the vsync event, which is the pacing
    // under test; the single warning expected below shows that the fallback was taken.
    config["displays"][0]["presentEvent"] = false;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runBounded(sim, {"-present_test", "0", "0", "2", "0"}, "q\n", 60);
    EXPECT_EQ(result.err, kPresentWorker + "Failed to get present event. Attempting using vsync event...\n");
    EXPECT_EQ(result.exitCode, 0);
    // The debug log collects validation messages. Resetting an allocator whose list is still
    // running on the GPU would leave one here even if the picture looked right.
    EXPECT_EQ(readFile(sim.debugLog), "");
    EXPECT_EQ(summaryOf(sim)["leaks"], kNoLeaks);
}

// A failing queued present still closes the list, so the next frame resets it and goes on.
TEST(QueuedPresent, FailingPresentLeavesTheListResettable) {
    SimFiles sim;
    // The last argument of faultJson is the call to fail, so the second present is refused with -5
    // and those before and after it go through.
    sim.setConfig(
        withFaults(sceneConfig(kWidth, kHeight), json::array({faultJson("dmPresentSurface", -5, 2)})).dump());
    // Five frames on the display prove that the loop went on past the refused second present.
    const ProcessResult result = runBounded(sim, {"-present_test", "0", "0", "2", "0"}, "q\n", 5);
    // -5 prints as 0xfffffffb. The refused present is followed by a wait that times out, so a
    // single fault gives two lines, in this order.
    EXPECT_EQ(result.err, kPresentWorker + "Failed to present surface [0], with error=0xfffffffb.\n" +
                              kPresentWorker + "Timeout waiting for Present event.\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(sim.debugLog), "");
}

// --- Fatal exits -------------------------------------------------------------------------------

// A removed device ends the program at its next Direct3D call, the Windows way: the driver still
// hears that the process ends, gives back what it held and writes the summary.
TEST(FatalExit, DriverReleasesWhatTheProcessHeldAndWritesTheSummary) {
    json config = sceneConfig(kWidth, kHeight);
    // The explicit json::array keeps the outer list an array, while the inner name and value pairs
    // become one object: a single event that removes the device after three presents.
    config["events"] = json::array({{{"type", "deviceRemoved"}, {"display", 0}, {"afterPresents", 3}}});
    SimFiles sim;
    sim.setConfig(config.dump());
    // Started directly and not through runBounded, which would go on to close the input and could
    // end the run before the removed device does.
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env());
    ProcessResult result;
    // The process ends on its own; standard input stays open until then.
    ASSERT_TRUE(waitForLine(
        sim.trace, [](const std::string& line) { return line.find("summary") != std::string::npos; }));
    // ASSERT, because the checks below read the result, which means nothing if the tool is still
    // running.
    ASSERT_TRUE(tool.finishWithin(kTimeoutMs, result));
    // Presents the driver refused on the removed device may be reported before the end.
    EXPECT_TRUE(std::regex_match(result.err, std::regex("(.*\n)*Failure result -2005270523 in function "
                                                        "D3D12Renderer::Render at line [0-9]+\n")))
        << result.err;
    EXPECT_EQ(result.exitCode, 1);
    const json summary = summaryOf(sim);
    // What the driver takes back at process exit is counted under releasedAtExit and not as a
    // leak. The numbers there, 2 surfaces, 3 registrations and 1 display, are the same ones the
    // EveryStep teardown case leaves held.
    EXPECT_EQ(summary["leaks"], kNoLeaks);
    EXPECT_EQ(summary["releasedAtExit"],
              json({{"surfaces", 2}, {"registrations", 3}, {"displays", 1}, {"notifiers", 0}}));
}

// --- Teardown past a failure -------------------------------------------------------------------

struct TeardownCase {
    const char* name;
    json faults;
    // The whole of standard error, compared as plain text and not as a pattern.
    std::string err;
    json leaks;  // only what the driver refused to take back stays held
};

void PrintTo(const TeardownCase& c, std::ostream* os) {
    *os << c.name;
}

class TeardownFailure : public testing::TestWithParam<TeardownCase> {};

TEST_P(TeardownFailure, IsReportedAndTheRestIsStillGivenBack) {
    SimFiles sim;
    sim.setConfig(withFaults(sceneConfig(kWidth, kHeight), GetParam().faults).dump());
    // Three frames are shown before "q", so the teardown starts from a run that was really
    // presenting.
    const ProcessResult result = runBounded(sim, {"-present_test", "0", "0", "1", "0"}, "q\n", 3);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.out.find(kFinished), std::string::npos) << "the closing line is for a clean teardown";
    // A failed give-back does not change the exit code, so the messages and the missing closing
    // line are the signs of it.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(summaryOf(sim)["leaks"], GetParam().leaks);
}

// A fault with a call number fails that call alone; without one it fails every call. EveryStep
// therefore lists two surfaces, three callbacks and the display, in teardown order. That order
// also explains UnregisterCallback: its second call is the HDCP_LINK_FAILED one. Changing the
// teardown order means changing these texts.
INSTANTIATE_TEST_SUITE_P(
    E2E, TeardownFailure,
    testing::Values(TeardownCase{"DestroySurface",
                                 json::array({faultJson("dmDestroySurface", -5, 1)}),
                                 kPresentPrefix + "Failed to Destroy Surface. Error: 0xfffffffb\n",
                                 {{"surfaces", 1}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}}},
                    TeardownCase{"UnregisterCallback",
                                 json::array({faultJson("zvUnregisterEventCallback", -1, 2)}),
                                 "derudiZivuUnregisterEventCallbacks: Failed to Unregister Callback for "
                                 "ZV_EVENT_TYPE_HDCP_LINK_FAILED. Error: 0xffffffff\n",
                                 {{"surfaces", 0}, {"registrations", 1}, {"displays", 0}, {"notifiers", 0}}},
                    TeardownCase{
                        "EveryStep",
                        json::array({faultJson("dmDestroySurface", -1),
                                     faultJson("zvUnregisterEventCallback", -1),
                                     faultJson("dmReleaseDisplay", -1)}),
                        kPresentPrefix + "Failed to Destroy Surface. Error: 0xffffffff\n" + kPresentPrefix +
                            "Failed to Destroy Surface. Error: 0xffffffff\n"
                            "derudiZivuUnregisterEventCallbacks: Failed to Unregister Callback for "
                            "ZV_EVENT_TYPE_HOTPLUG_UNPLUG. Error: 0xffffffff\n"
                            "derudiZivuUnregisterEventCallbacks: Failed to Unregister Callback for "
                            "ZV_EVENT_TYPE_HDCP_LINK_FAILED. Error: 0xffffffff\n"
                            "derudiZivuUnregisterEventCallbacks: Failed to Unregister Callback for "
                            "ZV_EVENT_TYPE_HDCP_STATUS. Error: 0xffffffff\n" +
                            kPresentPrefix + "Failed to release display access with status=0xffffffff.\n",
                        {{"surfaces", 2}, {"registrations", 3}, {"displays", 1}, {"notifiers", 0}}}),
    [](const testing::TestParamInfo<TeardownCase>& info) { return info.param.name; });

// --- -208 where no HDCP question arises --------------------------------------------------------

TEST(HdcpStatus, OnSurfaceCreationFailsItWithoutLeaking) {
    SimFiles sim;
    // The second surface is the one refused, so the first already exists and has to be given back;
    // the leak check below covers it.
    sim.setConfig(
        withFaults(sceneConfig(kWidth, kHeight), json::array({faultJson("dmCreateSurface", -208, 2)}))
            .dump());
    const ProcessResult result = runBounded(sim, {"-present_test", "0", "0", "1", "0"});
    // The line carries the HRESULT of the failed creation, not the driver's status; -208 would
    // print as 0xffffff30.
    EXPECT_EQ(result.err, kPresentPrefix + "Failed to create private surface with hr=0x8007000e.\n");
    // Setup failed but the teardown did not, so the closing line is still printed, unlike in the
    // TeardownFailure cases.
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    EXPECT_EQ(summaryOf(sim)["leaks"], kNoLeaks);
}

TEST(HdcpStatus, OnARunnersEnableLeavesDirectModeOff) {
    SimFiles sim;
    // The false argument starts with direct mode off, so the runner has to enable it and meets the
    // fault.
    sim.setConfig(
        withFaults(sceneConfig(kWidth, kHeight, false), json::array({faultJson("dmEnable", -208)})).dump());
    const ProcessResult result = runBounded(sim, {"-vspattern"});
    EXPECT_EQ(result.err, "derudiZivuEnableDisable: Failed to enable DerudiZivu with error=0xffffff30\n");
    EXPECT_FALSE(std::filesystem::exists(sim.state)) << "nothing was saved";
    EXPECT_EQ(summaryOf(sim)["leaks"], kNoLeaks);
}

// --- Concurrent state writers ------------------------------------------------------------------

TEST(StateFile, TwoProcessesEnablingAtOnceKeepBothVendors) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight, false).dump());
    // Whether the two processes overlap depends on timing, so one round could pass by luck; twenty
    // make a lost update likely to show.
    for (int round = 0; round < 20; ++round) {
        // Emptied each round, since vendors left from the round before would make the check pass
        // without either process saving anything.
        writeFile(sim.state, R"({"enabledVendors": []})");
        ProcessResult results[2];
        std::thread writers[2];
        const char* vendors[2] = {"0x1111", "0x2222"};
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the loop changes it while the thread runs.
            // The rest is captured by reference, which holds because both threads are joined
            // before those variables go away. Each thread writes its own element of results, so no
            // lock is needed.
            writers[i] = std::thread([&, i] {
                std::map<std::string, std::string> env = sim.env();
                env["DM_VENDOR_ID"] = vendors[i];
                results[i] = runProcess(toolPath(), {"-enable"}, env);
            });
        }
        for (std::thread& writer : writers) writer.join();
        for (const ProcessResult& result : results) {
            EXPECT_THAT(result.out, testing::HasSubstr("ENABLED successfully"));
        }
        // If both processes read the empty list before either wrote, the later write would drop
        // the earlier vendor and one entry would be left. The order is free, since either process
        // may come first.
        const auto stored =
            json::parse(readFile(sim.state))["enabledVendors"].get<std::vector<std::string>>();
        EXPECT_THAT(stored, testing::UnorderedElementsAre("0x1111", "0x2222")) << "round " << round;
    }
}

// --- A picture that cannot be loaded -----------------------------------------------------------

struct BadPicture {
    const char* name;
    std::function<std::string(const SimFiles&)> make;  // returns the path to give -image
    // The code as signed decimal text, the way the tool prints it; it is pasted into a regular
    // expression.
    std::string hresult;
};

void PrintTo(const BadPicture& c, std::ostream* os) {
    *os << c.name;
}

class UnloadablePicture : public testing::TestWithParam<BadPicture> {};

// The runner switched direct mode on for the test; the picture fails to load on the worker; the
// test gives everything back, the runner switches direct mode off again, and the command ends with 1.
TEST_P(UnloadablePicture, LeavesDriverAndDirectModeAsTheyWere) {
    SimFiles sim;
    // Direct mode is off at the start, so the runner has to switch it on and, despite the failure,
    // off again.
    sim.setConfig(sceneConfig(kWidth, kHeight, false).dump());
    const std::string path = GetParam().make(sim);
    const ProcessResult result = runBounded(sim, {"-image", path});
    EXPECT_TRUE(std::regex_match(result.err,
                                 std::regex("Failure result " + GetParam().hresult +
                                            " in function D3D12RenderImage::LoadPipeline at line [0-9]+\n")))
        << result.err;
    // The switch-off message must be the last output, which shows that the runner's cleanup still
    // ran after the test had failed.
    EXPECT_THAT(result.out, testing::EndsWith("ZOROVO DerudiZivu VR DISABLED successfully.\n"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(storedVendors(sim), "[]");
    // One release shows the display was acquired and given back once; no present shows that the
    // picture failed before the first frame.
    const std::vector<std::string> ops = operations(traceEntries(sim));
    EXPECT_EQ(count(ops, "dmReleaseDisplay"), 1u);
    EXPECT_EQ(count(ops, "dmPresentSurface"), 0u);
    EXPECT_EQ(summaryOf(sim)["leaks"], kNoLeaks);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, UnloadablePicture,
    testing::Values(
        // WINCODEC_ERR_COMPONENTNOTFOUND: no decoder knows an empty file.
        BadPicture{"EmptyFile",
                   [](const SimFiles& s) {
                       writeFile(s.dir.file("empty.png"), "");
                       return s.dir.file("empty.png");
                   },
                   "-2003292336"},
        // HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), as CreateFile answers for a folder or a device.
        BadPicture{"Folder", [](const SimFiles& s) { return s.dir.path().string(); }, "-2147024891"},
        BadPicture{"Device", [](const SimFiles&) { return std::string("/dev/null"); }, "-2147024891"},
        BadPicture{"Fifo",
                   [](const SimFiles& s) {
                       // Nobody ever writes to this pipe, so a tool that simply opened it for
                       // reading would block until the time limit.
                       mkfifo(s.dir.file("pipe").c_str(), 0600);
                       return s.dir.file("pipe");
                   },
                   "-2147024891"}),
    [](const testing::TestParamInfo<BadPicture>& info) { return info.param.name; });

// The picture is mapped, not read whole: a 2 GB sparse file that is no picture is refused at once
// with memory to match the decoded picture (none), not the file size.
TEST(UnloadablePictureSize, HugeFileIsRefusedWithoutReadingIt) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string path = sim.dir.file("huge.bmp");
    writeFile(path, "");
    // 2ull << 30 is 2147483648 bytes; the suffix matters because the value does not fit a 32-bit
    // int. The file grows without its data being written, so it takes up almost no disk space.
    std::filesystem::resize_file(path, 2ull << 30);
    const ProcessResult result = runBounded(sim, {"-image", path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, testing::HasSubstr("D3D12RenderImage::LoadPipeline"));
    rusage usage = {};
    // RUSAGE_CHILDREN gives the peak of the largest child waited for so far, not of the last one,
    // so tools run by earlier tests in the same process count too. Linux reports it in kilobytes,
    // which makes the limit 512 MB, a quarter of the file's size.
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "peak resident kilobytes of the tool";
}

// --- Failures that used to pass in silence -----------------------------------------------------

struct SilentCase {
    const char* name;
    std::vector<std::string> args;
    json faults;
    std::string input;
    std::string err;
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

class SilentFailure : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentFailure, IsReportedInOneLine) {
    SimFiles sim;
    sim.setConfig(withFaults(sceneConfig(kWidth, kHeight), GetParam().faults).dump());
    const ProcessResult result = runBounded(sim, GetParam().args, GetParam().input);
    EXPECT_EQ(result.err, GetParam().err);
    // These failures leave the exit code at 0, so the one line on standard error is what tells the
    // user.
    EXPECT_EQ(result.exitCode, 0);
}

// The call number picks the place that fails: the first dmGetModes call is the mode count in
// translateParams, the third is the current mode in the present test. In DisplayState the keys 2
// and 1 set states 1 and 0, and the fault has no call number, so both are reported.
INSTANTIATE_TEST_SUITE_P(
    E2E, SilentFailure,
    testing::Values(SilentCase{"PresentTestListing",
                               {"-present_test", "0", "0", "1", "0"},
                               json::array({faultJson("dmEnumDisplays", -1)}),
                               "",
                               "translateParams: Failed to query for displayIds with error=0xffffffff\n"},
                    SilentCase{"PresentTestModeCount",
                               {"-present_test", "0", "0", "1", "0"},
                               json::array({faultJson("dmGetModes", -5, 1)}),
                               "",
                               "translateParams: Failed to query for mode count with error=0xfffffffb\n"},
                    SilentCase{
                        "PresentTestCurrentMode",
                        {"-present_test", "0", "0", "1", "0"},
                        json::array({faultJson("dmGetModes", -13, 3)}),
                        "q\n",
                        kPresentPrefix + "Failed to query for the current mode with error=0xfffffff3\n"},
                    SilentCase{"ModeListingListing",
                               {"-enum_mode", "0"},
                               json::array({faultJson("dmEnumDisplays", -6)}),
                               "",
                               "derudiZivuEnumModes: Failed to query for displayIds with error=0xfffffffa\n"},
                    SilentCase{"DisplayState",
                               {"-present_test", "0", "0", "1", "0"},
                               json::array({faultJson("dmSetDisplayState", -1)}),
                               "2\n1\nq\n",
                               "runTestConsole: Failed to set display state 1 with error=0xffffffff\n"
                               "runTestConsole: Failed to set display state 0 with error=0xffffffff\n"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

// A plain test can share the name SilentFailure with the parameterized suite, because that one is
// registered as E2E/SilentFailure.
TEST(SilentFailure, StateFileThatCannotBeSavedIsReportedByTheDriver) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    // A regular file stands where the state file's folder should be, so both reading and saving
    // fail. Unlike removed permissions, this also stops a tool that runs as root.
    writeFile(sim.dir.file("file"), "");
    sim.state = sim.dir.file("file/state.json");  // its folder is a file
    // Three lines are expected: the unreadable state is ignored and the configured setting used,
    // then the save fails, and that second failure is what makes the command report an error.
    const ProcessResult result = runBounded(sim, {"-disable"});
    EXPECT_TRUE(std::regex_match(
        result.err, std::regex("zvapi-sim: .*/file/state.json: state file ignored \\(Not a directory\\); "
                               "starting from the configured direct-mode setting\n"
                               "zvapi-sim: cannot save the direct-mode setting: .*/file: .*\n"
                               "derudiZivuEnableDisable: Failed to disable DerudiZivu with "
                               "error=0xffffffff\n")))
        << result.err;
}

}  // namespace
