// The triangle present tests end to end: set-up, frames on the display, console keys and teardown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "support/EdidFixtures.h"
#include "support/ConsoleMenu.h"
#include "support/SimConfig.h"
#include "support/SimTrace.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

// The expected outputs below add one copy of this text for each time the tool prints its menu:
// once at the start, then once for a key that does not quit and once more for the line end after
// it.
const std::string kMenu = consoleMenu();

// Stands in for kMenu in the DSC run, where the tool offers three colour keys as well. The strings
// must match the tool's lines byte for byte, indentation included.
const std::string kDscMenu = consoleMenu(
    "  R: red background\n"
    "  G: green background\n"
    "  B: blue background\n");

// This is the last thing on standard output when a run ends in the normal way. Some failures
// suppress it, so tests check for its absence as well as its presence.
const std::string kFinished = "ZOROVO DerudiZivu VR - present test finished.\n";

// The heading is followed by a line break of its own, so an empty heading gives just a line end
// before "mode:", while one ending in "\n" leaves a blank line. The refresh denominator is fixed
// at 1 and the scaling at 0, so only modes with those values can be described.
std::string modeBlock(const std::string& heading, int index, int width, int height, int format, int refresh,
                      int scanline) {
    return heading + "\n    mode: [" + std::to_string(index) + "]\n" +
           "        width:       " + std::to_string(width) + "\n" +
           "        height:      " + std::to_string(height) + "\n" +
           "        format:      " + std::to_string(format) + "\n" +
           "        refreshrate: " + std::to_string(refresh) + " 1\n" +
           "        scanline:    " + std::to_string(scanline) + "\n" + "        scaling:     0\n\n";
}

// The lines before the console of a test on display 0x7001, mode 0 (2160x1200, format 21, 90 Hz).
std::string setUpLines(const std::string& dscLines) {
    // The requested mode is printed first, then the DSC lines, then the mode read back after it
    // was set. The values repeat those in presentConfig(), so a change to display or mode 0 there
    // has to be made here too.
    return ">>DerudiZivu Present Test<<\n\n"
           "  Using default vendorId: 0x5a3b\n"
           "  Using the following display and mode:\n"
           "\n    display: [0]\n"
           "        displayId: 0x7001 \n" +
           modeBlock("", 0, 2160, 1200, 21, 90, 1250) + dscLines +
           modeBlock("  Actual mode currently used:\n", 0, 2160, 1200, 21, 90, 1250);
}

// This is the base configuration of every test here. Tests that need faults, scripted events or
// missing features add keys to the returned object before it is dumped into the simulator's files.
json presentConfig() {
    json display = displayJson(0x7001, loadEdidFixture("htc-vive-256"));
    // Mode 0 is the one the tests select and the one setUpLines() describes. The order of the
    // array matters, because the tool is given the mode by its index.
    display["modes"] =
        json::array({modeJson(2160, 1200, 90, 1, 21, 1250, 0), modeJson(1440, 1600, 90, 1, 32)});
    return configJson(json::array({display}));
}

// Counts scan-out lines, not presents: a frame that was presented but never shown adds nothing.
int scanouts(const std::vector<json>& entries) {
    int count = 0;
    for (const json& entry : entries) count += entry.contains("scanout") ? 1 : 0;
    return count;
}

// Accepts the given sequence number or a later one, so a wait for 3 is also met by a line with 7.
// A scan-out without a number reads as 0 and cannot meet a wait for 1 or more.
bool isScanout(const std::string& line, int seq) {
    const json entry = json::parse(line);
    return entry.contains("scanout") && entry["scanout"].value("seq", 0) >= seq;
}

// The summary counts only when it is the last trace entry; otherwise the result is a null value,
// which callers can assert on. The empty check must come first, since back() on an empty vector is
// undefined.
json summaryOf(const std::vector<json>& entries) {
    return entries.empty() || !entries.back().contains("summary") ? json() : entries.back()["summary"];
}

// Starts the tool, lets `frames` frames reach the display, then types `keys`.
ProcessResult runWithKeys(const SimFiles& sim, const std::vector<std::string>& args, const std::string& keys,
                          int frames = 3) {
    // A failed wait is recorded with EXPECT and not ASSERT, because ASSERT needs a function
    // returning void. It also means the keys are still sent and the process is still collected
    // after a time-out.
    InteractiveProcess tool(toolPath(), args, sim.env());
    EXPECT_TRUE(waitForLine(sim.trace, [frames](const std::string& line) { return isScanout(line, frames); }))
        << "no frames reached the display";
    // With an empty string no key is typed, and the run then ends through the end of input in
    // finish().
    tool.send(keys);
    return tool.finish();
}

TEST(PresentTest, TypicalRun) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "0"}, "q\n");
    EXPECT_EQ(result.out, setUpLines("\n    DSC: Disabled\n") + kMenu + kFinished);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(sim.debugLog), "");

    const auto entries = traceEntries(sim);
    const auto ops = operations(entries);
    // Set-up in order, then presents, then the teardown in order.
    const std::vector<std::string> setUp = {"dmEnumDisplays",
                                            "dmGetModes",
                                            "dmGetModes",
                                            "zvGetGpuFromDisplayId",
                                            "zvGetGpuAdapter",
                                            "dmAcquireDisplay",
                                            "zvRegisterEventCallback",
                                            "zvRegisterEventCallback",
                                            "zvRegisterEventCallback",
                                            "dmCreateSurface",
                                            "dmCreateSurface",
                                            "dmSetMode",
                                            "dmGetModes",
                                            "dmGetPresentEvent"};
    // There are 14 set-up calls and 6 teardown calls, so at least 20 are needed for the slices
    // below to stay in range and not overlap. It has to be an ASSERT, as going on with fewer would
    // form invalid iterators.
    ASSERT_GE(ops.size(), setUp.size() + 6);
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + static_cast<long>(setUp.size())), setUp);
    // Things are given back in the reverse order of set-up: both surfaces, then the three
    // callbacks, and the display itself last.
    const std::vector<std::string> tearDown = {"dmDestroySurface",          "dmDestroySurface",
                                               "zvUnregisterEventCallback", "zvUnregisterEventCallback",
                                               "zvUnregisterEventCallback", "dmReleaseDisplay"};
    EXPECT_EQ(std::vector<std::string>(ops.end() - static_cast<long>(tearDown.size()), ops.end()), tearDown);
    // Everything between the two slices must be a present, so a stray driver call in the frame
    // loop fails here. Each also holds for an empty range, which is why the scan-outs are counted
    // separately below.
    EXPECT_THAT(std::vector<std::string>(ops.begin() + static_cast<long>(setUp.size()),
                                         ops.end() - static_cast<long>(tearDown.size())),
                testing::Each("dmPresentSurface"));
    EXPECT_GE(scanouts(entries), 3);

    const json summary = summaryOf(entries);
    ASSERT_FALSE(summary.is_null());
    // All four counts are compared at once, so a missing or additional counter in the summary
    // fails the test too.
    EXPECT_EQ(summary["leaks"],
              json({{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}}));
}

// Frames alternate between the two surfaces, starting with the second.
TEST(PresentTest, PresentsAlternateBetweenTheSurfaces) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    runWithKeys(sim, {"-present_test", "0", "0", "2", "0"}, "q\n", 4);
    // Both lists follow trace order, so created[0] is the first surface made and created[1] the
    // second.
    std::vector<uint64_t> created, presented;
    for (const json& entry : traceEntries(sim)) {
        if (entry.value("op", "") == "dmCreateSurface")
            created.push_back(entry.at("surface"));
        if (entry.value("op", "") == "dmPresentSurface")
            presented.push_back(entry.at("surface"));
    }
    // The loop below indexes created with 0 and 1, so exactly two surfaces must be known before it
    // runs.
    ASSERT_EQ(created.size(), 2u);
    ASSERT_GE(presented.size(), 4u);
    // Present 0 is expected on created[1], present 1 on created[0], present 2 on created[1] again.
    // Checking every present catches a skipped turn as well as a wrong start.
    for (size_t i = 0; i < presented.size(); ++i)
        EXPECT_EQ(presented[i], created[(i + 1) % 2]) << "present " << i;
}

TEST(PresentTest, KeysSwitchTheDisplayAndPauseFrames) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env());
    // Two frames must be shown before the switch-off, so that the trace holds presents from the
    // lit phase for the lastSeqBeforeOff check at the end.
    ASSERT_TRUE(waitForLine(sim.trace, [](const std::string& line) { return isScanout(line, 2); }));
    tool.send("2\n");
    // The key is sent asynchronously. Waiting for the driver's own line makes sure the display
    // state has changed before the shown frames are counted.
    ASSERT_TRUE(waitForLine(sim.trace, [](const std::string& line) {
        const json entry = json::parse(line);
        return entry.value("op", "") == "dmSetDisplayState";
    }));
    // The count becomes the base for the next wait: with 5 scan-outs so far, the test waits for
    // sequence number 7 or higher after the display is turned on again.
    const int shownWhenOff = scanouts(traceEntries(sim));
    // At 90 Hz this spans about 18 refreshes, enough for a worker that ignored the pause to
    // present well over the one frame allowed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tool.send("1\n");
    ASSERT_TRUE(waitForLine(
        sim.trace, [shownWhenOff](const std::string& line) { return isScanout(line, shownWhenOff + 2); }));
    tool.send("q\n");
    const ProcessResult result = tool.finish();
    // Five menus: one at the start, two for "2" and its line end, two for "1" and its line end.
    // The "q" ends the console without printing another.
    EXPECT_EQ(result.out,
              setUpLines("\n    DSC: Disabled\n") + kMenu + kMenu + kMenu + kMenu + kMenu + kFinished);
    // A frame already being rendered when 2 arrived may still be presented, to a display that is off.
    EXPECT_THAT(result.err, testing::MatchesRegex(
                                "(derudiZivuPresentVsyncTest::<lambda_1>::operator \\(\\): Failed to present "
                                "surface \\[[01]\\], with error=0x[0-9a-f]+\\.\n)?"));

    // Between the key that turned the display off and the one that turned it on, at most the frame in
    // flight was presented, and nothing presented after the switch-off was ever shown (a frame latched
    // just before it may still have its scan-out line written just after).
    bool off = false;
    // The trace is read once from top to bottom, and each present is sorted by the display state
    // in force at that point.
    int presentsWhileOff = 0;
    uint64_t lastSeqBeforeOff = 0;
    std::vector<uint64_t> seqsWhileOff;
    std::vector<uint64_t> shownSeqs;
    std::vector<int> states;
    for (const json& entry : traceEntries(sim)) {
        const std::string op = entry.value("op", "");
        if (op == "dmSetDisplayState") {
            states.push_back(entry.at("state"));
            // State 1 is what key 2 sends and 0 what key 1 sends, so this goes true at the
            // switch-off and false again at the switch-on.
            off = entry.at("state") == 1;
        }
        if (op == "dmPresentSurface") {
            // A present that met the dark panel may have its line written before the switch-off's own:
            // each call's line is written as it returns, after the driver's lock is let go.
            if (off || entry.value("dropped", false)) {
                // A dropped present counts here even if its line comes before the switch-off's,
                // when off is still false.
                ++presentsWhileOff;
                // A present the dark panel dropped at once has no sequence number.
                if (entry.contains("seq"))
                    seqsWhileOff.push_back(entry["seq"]);
            } else if (states.empty()) {
                // Only presents before the first state change get here. Those made after the
                // display is on again are left out, so the value stays that of the first lit
                // phase.
                lastSeqBeforeOff = entry.at("seq");
            }
        }
        if (entry.contains("scanout"))
            shownSeqs.push_back(entry["scanout"].at("seq"));
    }
    EXPECT_LE(presentsWhileOff, 1);
    for (uint64_t seq : seqsWhileOff) EXPECT_THAT(shownSeqs, testing::Not(testing::Contains(seq)));
    // Shows that numbered presents were really found before the switch-off; without it the checks
    // above could pass on a trace with none.
    EXPECT_GT(lastSeqBeforeOff, 0u);
    // Exactly two state changes, off and then on: neither the quit key nor the teardown may add
    // another.
    EXPECT_EQ(states, std::vector<int>({1, 0}));
}

// One step of a pause case: a key typed (done once the driver has its display state) or a scripted
// event waited for.
struct PauseStep {
    // Only one of the two fields is filled in a step. takeStep() looks at the key first, so an
    // event given next to a key would be ignored.
    std::string key;    // "1" to "4", or empty
    std::string event;  // "unplug" or "plug", or empty
};

struct PauseCase {
    // Also used as the suffix of the generated test name, so it must be unique in the suite and
    // made of letters, digits or underscores.
    const char* name;
    json events;       // the driver's scripted events
    PauseStep pause;   // pauses the worker
    PauseStep resume;  // resumes it, whatever paused it
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so a failing case shows its name.
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

// The key numbers and state numbers do not run in step: 1 gives 0, 2 gives 1, 3 gives 3 and 4
// gives 2. Anything else also gives 2, so only pass "1" to "4".
int displayStateOfKey(const std::string& key) {
    if (key == "1")
        return 0;
    if (key == "2")
        return 1;
    return key == "3" ? 3 : 2;
}

// The trace index of the line a step leads to, once it is written; -1 after 10 s.
long takeStep(InteractiveProcess& tool, const SimFiles& sim, const PauseStep& step) {
    if (!step.key.empty())
        tool.send(step.key + "\n");
    const auto isStepLine = [&step](const json& entry) {
        // The default of -1 equals no state displayStateOfKey() returns, so a line without a state
        // cannot match.
        if (!step.key.empty())
            return entry.value("op", "") == "dmSetDisplayState" &&
                   entry.value("state", -1) == displayStateOfKey(step.key);
        // The is_object() check must come before value(), which throws when called on a JSON value
        // that is not an object.
        return entry.contains("event") && entry["event"].is_object() &&
               entry["event"].value("type", "") == step.event;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        // The whole trace is read again on each round, so a line written before this call is found
        // too, as when the scripted unplug has already happened. The first match wins, so a case
        // must not use the same key or event for both of its steps.
        const auto entries = traceEntries(sim);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (isStepLine(entries[i]))
                return static_cast<long>(i);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

// The trigger is itself the name of the key: ("unplug", "afterPresents", 3) gives type "unplug",
// display 0 and "afterPresents": 3.
json scriptedEvent(const std::string& type, const std::string& trigger, int after) {
    return json{{"type", type}, {"display", 0}, {trigger, after}};
}

class PresentPause : public testing::TestWithParam<PauseCase> {};

// One paused flag: keys 2 and 3 and an unplug raise it, keys 1 and 4 and a reconnection lower it, whatever
// raised it. Presents stop at the pausing step and go on from the resuming one.
TEST_P(PresentPause, StopsAtThePauseAndGoesOnAtTheResume) {
    const PauseCase& c = GetParam();
    json config = presentConfig();
    config["events"] = c.events;
    SimFiles sim;
    sim.setConfig(config.dump());
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env());
    // Two shown frames are fewer than the three presents that set off the scripted unplug, so this
    // wait can be met before the display goes away.
    ASSERT_TRUE(waitForLine(sim.trace, [](const std::string& line) { return isScanout(line, 2); }));
    const long pausedAt = takeStep(tool, sim, c.pause);
    ASSERT_GE(pausedAt, 0) << "no trace line for the pausing step";
    // A worker that wrongly went on would present dozens of frames meanwhile.
    if (!c.resume.key.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A scripted resume needs no sleep before it, because its own delay in the events leaves the
    // gap in which wrong presents would show.
    const long resumedAt = takeStep(tool, sim, c.resume);
    // This also catches a time-out: takeStep() then returns -1, which is below the non-negative
    // pausedAt. Indices from separate reads can be compared because the trace only gains lines at
    // its end.
    ASSERT_GT(resumedAt, pausedAt) << "no trace line for the resuming step";
    // Presents go on (whether a dark or unplugged panel shows them is the driver's affair).
    const auto presentedSince = [&sim](long index) {
        const auto entries = traceEntries(sim);
        // Starts one past the given index, so only lines written after the resuming step count.
        for (size_t i = static_cast<size_t>(index) + 1; i < entries.size(); ++i) {
            if (entries[i].value("op", "") == "dmPresentSurface")
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!presentedSince(resumedAt) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked again because the loop above also ends at the deadline, without a present having been
    // found.
    EXPECT_TRUE(presentedSince(resumedAt)) << "no present after the resuming step";
    tool.send("q\n");
    tool.finish();

    const auto entries = traceEntries(sim);
    int presentsWhilePaused = 0;
    // The line at pausedAt is the key's or event's own and never a present, so only lines strictly
    // between the two steps add to the count.
    for (long i = pausedAt; i < resumedAt; ++i) {
        presentsWhilePaused += entries[i].value("op", "") == "dmPresentSurface" ? 1 : 0;
    }
    // A key raises the flag before its trace line; an event's line is written before the driver's
    // callback thread raises it, so one more frame may slip through meanwhile.
    const int slipped = c.pause.key.empty() ? 2 : 1;
    EXPECT_LE(presentsWhilePaused, slipped) << "at most the frame in flight when the pause began";
}

// The pairs mix the causes: off is undone by unblank, blank by on, and an unplug by a key as well
// as by a reconnection. A worker that kept one flag per cause would stay paused in the mixed
// cases. The plug comes 1500 ms in, leaving time for the three presents and the unplug to happen
// first.
INSTANTIATE_TEST_SUITE_P(E2E, PresentPause,
                         testing::Values(PauseCase{"UnblankAfterOff", json::array(), {"2", ""}, {"4", ""}},
                                         PauseCase{"OnAfterBlank", json::array(), {"3", ""}, {"1", ""}},
                                         PauseCase{"OnAfterUnplug",
                                                   json::array({scriptedEvent("unplug", "afterPresents", 3)}),
                                                   {"", "unplug"},
                                                   {"1", ""}},
                                         PauseCase{"Reconnection",
                                                   json::array({scriptedEvent("unplug", "afterPresents", 3),
                                                                scriptedEvent("plug", "afterMs", 1500)}),
                                                   {"", "unplug"},
                                                   {"", "plug"}}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return info.param.name; });

TEST(PresentTest, EndOfInputEndsTheTestLikeQ) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "0"}, "");
    // A single menu is expected, since no key was typed that would have it printed again.
    EXPECT_EQ(result.out, setUpLines("\n    DSC: Disabled\n") + kMenu + kFinished);
    EXPECT_EQ(result.exitCode, 0);
}

// "\r\n" is one line end: after "3\r\n4\r\n" the menu has been printed as after "3\n4\n".
TEST(PresentTest, CarriageReturnLineFeedIsOneLineEnd) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    // "3" and "4" each bring two menus on top of the first, five in all. Were "\r" taken as a key
    // of its own, each of the two lines would add a third one, giving seven.
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "0"}, "3\r\n4\r\nq\r\n");
    EXPECT_EQ(result.out,
              setUpLines("\n    DSC: Disabled\n") + kMenu + kMenu + kMenu + kMenu + kMenu + kFinished);
    EXPECT_EQ(result.err, "");
}

TEST(PresentTest, DscTestWithStartColourAndColourKeys) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    // The DSC values follow the usual arguments. The version is given in hexadecimal and printed
    // in decimal, so 0x11 appears as 17 in the expected output.
    const ProcessResult result =
        runWithKeys(sim, {"-dsc_present_test", "0", "0", "1", "0", "0x11", "4", "128", "0xFF8000"}, "R\nq\n");
    // Three menus: the first, one for "R" and one for its line end.
    EXPECT_EQ(result.out, setUpLines("\n    DSC: Enabled\n"
                                     "        Version:     17\n"
                                     "        Slice count: 4\n"
                                     "        Output BPP:  128\n") +
                              kDscMenu + kDscMenu + kDscMenu + kFinished);
    EXPECT_EQ(result.err, "");
    // The surfaces were created with the DSC settings.
    for (const json& entry : traceEntries(sim)) {
        if (entry.value("op", "") != "dmCreateSurface")
            continue;
        EXPECT_EQ(entry.at("dscEnabled"), 1) << entry.dump();
    }
}

TEST(PresentTest, DumpsTheRequestedFrame) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    const std::string dump = sim.dir.file("shot.bmp");
    // Frame 3 is asked for, and the keys are held back until scan-out 4, so the quit cannot
    // overtake the dump.
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "0", "3", dump}, "q\n", 4);
    EXPECT_EQ(result.err, "");
    const std::string bmp = readFile(dump);
    // A BMP file header of 14 bytes and an info header of 40 make 54, followed by 4 bytes per
    // pixel: 10,368,054 bytes in all. Rows of 32-bit pixels need no padding.
    ASSERT_EQ(bmp.size(), 54u + 2160u * 1200u * 4u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // bfSize holds the file's length.
    const auto byte = [&bmp](size_t at) { return uint32_t(uint8_t(bmp[at])); };
    EXPECT_EQ(byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24, bmp.size());
}

struct LifecycleFailure {
    const char* name;
    json faults;
    std::string err;
    // Also decides the input: "q" is supplied only where the console is expected to appear and
    // read it.
    bool consoleShown;
    // Separate from consoleShown, because a failed second surface or mode change skips the console
    // and still ends with the finishing line.
    bool finished;
};

void PrintTo(const LifecycleFailure& c, std::ostream* os) {
    *os << c.name;
}

class PresentTestFailure : public testing::TestWithParam<LifecycleFailure> {};

TEST_P(PresentTestFailure, ReportsAndGivesBackWhatItHeld) {
    const LifecycleFailure& c = GetParam();
    json config = presentConfig();
    config["faults"] = c.faults;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result =
        runProcess(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env(), c.consoleShown ? "q\n" : "");
    EXPECT_EQ(result.err, c.err);
    // The tool exits with 0 even when set-up fails, so the failure can be told only from the error
    // output.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.find("Select an option.") != std::string::npos, c.consoleShown) << result.out;
    EXPECT_EQ(result.out.find(kFinished) != std::string::npos, c.finished) << result.out;
    const json summary = summaryOf(traceEntries(sim));
    ASSERT_FALSE(summary.is_null());
    // Holds for every case, however far set-up got: whatever had been acquired before the fault
    // must be given back.
    EXPECT_EQ(summary["leaks"],
              json({{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}}));
}

// Begins the messages of the main flow; those from the worker's lambda begin with kWorker instead.
const std::string kPrefix = "derudiZivuPresentVsyncTest: ";

// Error codes are printed as 32-bit two's complement, so -5 shows as 0xfffffffb. The code -208 is
// only a warning, after which the run goes on to the console. The last argument of faultJson picks
// the call that fails: set-up reads the modes twice before setting one, so calls 3 and 4 of
// dmGetModes are the read-back and its retry. The -9 on call 3 leads to the retry, and the -5 on
// call 4 is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    E2E, PresentTestFailure,
    testing::Values(
        LifecycleFailure{"GpuLookup", json::array({faultJson("zvGetGpuFromDisplayId", -5)}),
                         kPrefix + "Failed to get GPU handle with error=0xfffffffb.\n", false, false},
        LifecycleFailure{"Adapter", json::array({faultJson("zvGetGpuAdapter", -5)}),
                         kPrefix + "Failed to get adapter with error=0xfffffffb.\n", false, false},
        LifecycleFailure{"Acquire", json::array({faultJson("dmAcquireDisplay", -6)}),
                         kPrefix + "Failed to acquire display access with error=0xfffffffa.\n", false, false},
        LifecycleFailure{"AcquireHdcpWarning", json::array({faultJson("dmAcquireDisplay", -208)}),
                         kPrefix + "HDCP is disabled for the GPU\n", true, true},
        LifecycleFailure{"SecondSurface", json::array({faultJson("dmCreateSurface", -1, 2)}),
                         kPrefix + "Failed to create private surface with hr=0x8007000e.\n", false, true},
        LifecycleFailure{"SetMode", json::array({faultJson("dmSetMode", -1)}),
                         kPrefix + "Failed to set mode with error=0xffffffff.\n", false, true},
        LifecycleFailure{"SetModeHdcpWarning", json::array({faultJson("dmSetMode", -208)}),
                         kPrefix + "HDCP is disabled for the GPU\n", true, true},
        LifecycleFailure{"CurrentModeVersionOneFails",
                         json::array({faultJson("dmGetModes", -9, 3), faultJson("dmGetModes", -5, 4)}),
                         kPrefix + "Failed to query for mode descriptions with error=0xfffffffb\n", false,
                         false}),
    [](const testing::TestParamInfo<LifecycleFailure>& info) { return info.param.name; });

const std::string kWorker = "derudiZivuPresentVsyncTest::<lambda_1>::operator (): ";

// Keeps trace order, which the notifier test relies on. An entry of the given operation without a
// period makes at() throw.
std::vector<uint64_t> periodsOf(const std::vector<json>& entries, const std::string& op) {
    std::vector<uint64_t> periods;
    for (const json& entry : entries) {
        if (entry.value("op", "") == op)
            periods.push_back(entry.at("period"));
    }
    return periods;
}

TEST(PresentWorker, NotifierCyclesItsPeriodsOnePerFrame) {
    SimFiles sim;
    sim.setConfig(presentConfig().dump());
    // The last argument is 1 here, which turns the frame notifier on. Waiting for five frames
    // leaves room for the four period updates checked below.
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "1"}, "q\n", 5);
    EXPECT_EQ(result.err, "");
    const auto entries = traceEntries(sim);
    EXPECT_EQ(periodsOf(entries, "dmCreateFrameNotifier"), std::vector<uint64_t>({30000}));
    const auto updates = periodsOf(entries, "dmUpdateFrameNotifier");
    ASSERT_GE(updates.size(), 4u);
    // The notifier starts at 30000 and each update adds 5000, until 45000 is followed by 30000
    // again. Only the first four are compared, as the total depends on when the quit key lands.
    EXPECT_EQ(std::vector<uint64_t>(updates.begin(), updates.begin() + 4),
              std::vector<uint64_t>({35000, 40000, 45000, 30000}));
    EXPECT_EQ(operations(entries).back(), "dmReleaseDisplay");
    EXPECT_EQ(summaryOf(entries)["leaks"]["notifiers"], 0);
}

struct WorkerStop {
    const char* name;
    // Edits the base configuration in place, before it is written to the simulator's files.
    std::function<void(json&)> configure;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const WorkerStop& c, std::ostream* os) {
    *os << c.name;
}

class PresentWorkerStop : public testing::TestWithParam<WorkerStop> {};

// The worker gives up before its first frame; the console ends after the key it was waiting for and
// the test still tears down in order.
TEST_P(PresentWorkerStop, RendersNothingAndTearsDown) {
    const WorkerStop& c = GetParam();
    json config = presentConfig();
    c.configure(config);
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(toolPath(), c.args, sim.env(), "x\n");
    EXPECT_EQ(result.err, c.err);
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    const auto entries = traceEntries(sim);
    // The worker must stop before it presents even once, while the main flow still goes on to its
    // finishing line.
    EXPECT_THAT(operations(entries), testing::Not(testing::Contains("dmPresentSurface")));
    EXPECT_EQ(summaryOf(entries)["leaks"],
              json({{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}}));
}

// The first case fails with both events gone, one message for each attempt. In the second the
// events are there, but the last argument asks for the notifier, which the display does not
// support.
INSTANTIATE_TEST_SUITE_P(
    E2E, PresentWorkerStop,
    testing::Values(WorkerStop{"NeitherPresentNorVsyncEvent",
                               [](json& c) {
                                   // Both switches are needed: with the present event alone
                                   // missing, the worker falls back to the vsync event and runs
                                   // on.
                                   c["displays"][0]["presentEvent"] = false;
                                   c["displays"][0]["vsyncEvent"] = false;
                               },
                               {"-present_test", "0", "0", "1", "0"},
                               kWorker + "Failed to get present event. Attempting using vsync event...\n" +
                                   kWorker + "Failed to get vsync event with status=0xfffffff0.\n"},
                    WorkerStop{"NotificationNotSupported",
                               [](json& c) { c["displays"][0]["frameNotify"] = false; },
                               {"-present_test", "0", "0", "1", "1"},
                               // The worker still asks for a notifier, which this display refuses.
                               kWorker + "Periodic Frame Notification not supported. Status 0\n" + kWorker +
                                   "Create notification event failed.\n"}),
    [](const testing::TestParamInfo<WorkerStop>& info) { return info.param.name; });

TEST(PresentWorker, FallsBackToTheVsyncEvent) {
    json config = presentConfig();
    config["displays"][0]["presentEvent"] = false;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runWithKeys(sim, {"-present_test", "0", "0", "1", "0"}, "q\n");
    // The message is the only error expected. runWithKeys() has also seen three frames shown by
    // then, so the vsync event really does drive the worker.
    EXPECT_EQ(result.err, kWorker + "Failed to get present event. Attempting using vsync event...\n");
    EXPECT_THAT(operations(traceEntries(sim)), testing::Contains("dmGetVsyncEvent"));
}

// Each failed present is reported once, and the worker keeps its pace through the event time-outs.
TEST(PresentWorker, FailingPresentIsReportedEveryFrame) {
    json config = presentConfig();
    // No call number is given, so every present fails and not just one.
    config["faults"] = json::array({faultJson("dmPresentSurface", -1)});
    SimFiles sim;
    sim.setConfig(config.dump());
    // runWithKeys() is no use here: it waits for scan-outs, and no failed present ever reaches the
    // display. The loop below counts present calls in the trace instead.
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env());
    // Two failed presents: the second comes after the first one's one-second wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto ops = operations(traceEntries(sim));
        if (std::count(ops.begin(), ops.end(), "dmPresentSurface") >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tool.send("q\n");
    const ProcessResult result = tool.finish();
    // Counted anew after the process has ended, because the worker may have presented again
    // between the loop's last look and the quit key.
    int presents = 0;
    for (const std::string& op : operations(traceEntries(sim))) presents += op == "dmPresentSurface" ? 1 : 0;
    std::string expected;
    // Two lines per frame, the failed present and then the time-out. Frame 0 names surface 1,
    // frame 1 surface 0, and so on, so the surfaces keep alternating despite the failures.
    for (int frame = 0; frame < presents; ++frame) {
        expected += kWorker + "Failed to present surface [" + std::to_string(frame % 2 == 0 ? 1 : 0) +
                    "], with error=0xffffffff.\n" + kWorker + "Timeout waiting for Present event.\n";
    }
    EXPECT_EQ(result.err, expected);
}

// The teardown goes on past the refused surface: only that surface stays held.
TEST(PresentTest, DestroySurfaceFailureIsReportedAndTheTeardownGoesOn) {
    json config = presentConfig();
    // Only the first destroy call is refused, so the second surface can still be freed.
    config["faults"] = json::array({faultJson("dmDestroySurface", -5, 1)});
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result =
        runProcess(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env(), "q\n");
    EXPECT_EQ(result.err, kPrefix + "Failed to Destroy Surface. Error: 0xfffffffb\n");
    // A teardown with an error leaves out the finishing line, unlike the set-up failures that
    // reach a complete teardown.
    EXPECT_EQ(result.out.find(kFinished), std::string::npos);
    const json summary = summaryOf(traceEntries(sim));
    // One surface stays held, the refused one. The display count of 0 below shows that the later
    // steps were still carried out.
    EXPECT_EQ(summary["leaks"]["surfaces"], 1);
    EXPECT_EQ(summary["leaks"]["displays"], 0);
}

TEST(PresentTest, SetModeVersionFallback) {
    json config = presentConfig();
    // Only the first dmSetMode is refused with -9, so the second attempt can succeed.
    config["faults"] = json::array({faultJson("dmSetMode", -9, 1)});
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result =
        runProcess(toolPath(), {"-present_test", "0", "0", "1", "0"}, sim.env(), "q\n");
    // The notice goes to standard output, not to the error output, and sits between the DSC lines
    // and the mode read back.
    EXPECT_THAT(result.out, testing::HasSubstr(
                                "    DSC: Disabled\n" + kPrefix +
                                "Using version 1 for ZV_DIRECT_MODE_INFO\n  Actual mode currently used:\n"));
    std::vector<int> versions;
    for (const json& entry : traceEntries(sim)) {
        if (entry.value("op", "") == "dmSetMode")
            versions.push_back(entry.value("version", 0));
    }
    // Exactly two calls with different version values: the refused one and its retry. A third
    // attempt, or a retry with the same version, would fail here.
    EXPECT_EQ(versions, std::vector<int>({0x20030, 0x10020}));
}

}  // namespace
