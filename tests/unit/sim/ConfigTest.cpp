// The configuration: the embedded default, every key of a file, numbers in any C base, and the
// one-line report of a bad file after which every operation fails.
#include "sim/config/CInteger.h"
#include "sim/config/ConfigParser.h"
#include "sim/config/DefaultConfig.h"
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace simtest;
using sim::Config;
using sim::ParseConfig;

namespace {

// Keys left out of a file fall back to the built-in configuration, so an empty object must parse
// to the same world as DefaultConfig(). The two are compared field by field. The ASSERTs on the
// list sizes come first because the lines after them index element 0, which would be out of bounds
// on an empty list.
TEST(SimConfig, EmptyFileDescribesTheEmbeddedDefault) {
    const Config parsed = ParseConfig("{}");
    const Config builtIn = sim::DefaultConfig();
    ASSERT_EQ(parsed.gpus.size(), 1u);
    EXPECT_EQ(parsed.gpus[0].name, builtIn.gpus[0].name);
    EXPECT_EQ(parsed.gpus[0].luidLow, builtIn.gpus[0].luidLow);
    ASSERT_EQ(parsed.displays.size(), 1u);
    EXPECT_EQ(parsed.displays[0].displayId, builtIn.displays[0].displayId);
    EXPECT_EQ(parsed.displays[0].edid, builtIn.displays[0].edid);
    EXPECT_EQ(parsed.displays[0].modes.size(), builtIn.displays[0].modes.size());
    EXPECT_EQ(parsed.directMode.enabledVendors, builtIn.directMode.enabledVendors);
    // Faults and events have no built-in entries: nothing fails on purpose and nothing is fired
    // unless a file asks for it.
    EXPECT_TRUE(parsed.faults.empty());
    EXPECT_TRUE(parsed.events.empty());
}

// Running without a file is a normal state, not an error. The test goes through the driver's own
// calls instead of the parsed Config, so it also covers the path from the configuration to what a
// caller sees.
TEST(SimConfig, DefaultWorldIsOneHeadsetInDirectMode) {
    DriverHarness sim;  // no configuration file
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId));

    DisplayEntry display = Entry(kDefaultDisplayId);
    // The array is larger than the expected answer, so a seventh mode would show up in count
    // instead of being cut off. Each element carries its version on the way in, including those
    // that stay unused.
    ZV_DIRECT_MODE_INFO modes[8] = {};
    for (auto& mode : modes) {
        mode.version = ZV_DIRECT_MODE_INFO_VER2;
    }
    // count goes in as the room in modes (8) and comes back as the number filled in (6). It is
    // asserted before the loop because it bounds the reads below.
    uint32_t count = 8;
    ASSERT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), 0);
    ASSERT_EQ(count, 6u);
    std::vector<uint32_t> formats;
    for (uint32_t i = 0; i < count; ++i) {
        formats.push_back(modes[i].format);
    }
    // ElementsAre checks order and repeats as well: 21 stands both first and last, so two modes
    // share a format and the list cannot be treated as a set of formats.
    EXPECT_THAT(formats, testing::ElementsAre(21, 22, 31, 32, 113, 21));
    EXPECT_EQ(modes[0].width, 2160u);
    EXPECT_EQ(modes[0].height, 1200u);
    // The rate is a fraction, refreshRate1 over refreshRate2: 90 / 1 is 90 Hz.
    EXPECT_EQ(modes[0].refreshRate1, 90u);
    EXPECT_EQ(modes[0].refreshRate2, 1u);

    ZvPhysicalGpuHandle gpu = 0;
    // The EDID call takes a GPU handle as well as the display id, so the handle has to be looked
    // up first; the ASSERT stops the test before an unset handle is used.
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    EdidRecord edid{};
    edid.version = EDID_RECORD_VERSION;
    ASSERT_EQ(sim.driver().ZvGetEdid(gpu, kDefaultDisplayId, &edid), 0);
    EXPECT_EQ(edid.edidSize, 256u);
    // Byte 126 of an EDID's first block counts the 128-byte blocks that follow it. 256 bytes are
    // two blocks, so the count is 256 / 128 - 1 = 1; a change of the default EDID's size has to
    // keep both in step.
    EXPECT_EQ(edid.edidData[126], 1) << "one extension block";
    EXPECT_TRUE(sim.reports().empty());
}

// One file that uses the keys together, with numbers written both bare and as strings. The second
// GPU, display, fault and the last event leave keys out, which checks the defaults of single
// entries beside full ones. In the raw string the \n within the second EDID reaches the JSON
// parser as an escape and becomes a real line end in the value.
TEST(SimConfig, ReadsEveryKey) {
    const Config config = ParseConfig(R"({
        "gpus": [{"name": "First"}, {"name": "Second", "luid": {"low": "0x1234", "high": -2}, "featureLevel": "11_1"}],
        "displays": [{
            "displayId": "0x9001", "gpu": 1, "vendorId": "0x1234", "connected": false,
            "edidSize": 384,
            "modes": [{"width": 1920, "height": 1080, "refresh": [60000, 1001], "format": 22, "scanline": 2, "scaling": 3},
                      {"width": 1280, "height": 720, "refresh": 120}],
            "modeInfoVersions": [1], "frameNotify": false,
            "dsc": {"versions": ["0x12"], "sliceCounts": [2, 4]}, "presentEvent": false, "vsyncEvent": false
        }, {"displayId": 36866, "edid": "00 FF\nff 00 12"}],
        "directMode": {"enabledVendors": ["0x1234", 7], "rebootRequired": true},
        "faults": [{"op": "dmSetMode", "status": -208, "call": 2}, {"op": "zvGetEdid"}],
        "events": [{"type": "hdcpStatus", "display": 1, "value": 255, "afterMs": 40},
                   {"type": "deviceRemoved", "afterPresents": 3}, {"type": "plug"}]
    })");

    ASSERT_EQ(config.gpus.size(), 2u);
    EXPECT_EQ(config.gpus[0].name, "First");
    // The first GPU gives a name only, so its LUID must be the one DefaultGpu(0) has: defaults are
    // filled in per key, not per entry.
    EXPECT_EQ(config.gpus[0].luidLow, sim::DefaultGpu(0).luidLow);
    EXPECT_EQ(config.gpus[1].name, "Second");
    EXPECT_EQ(config.gpus[1].luidLow, 0x1234u);
    // The high half of the LUID is signed, so -2 is kept as it is, while the low half is compared
    // as an unsigned number.
    EXPECT_EQ(config.gpus[1].luidHigh, -2);
    // The level's major number goes in the top four bits and its minor in the next four: "11_1"
    // gives 0xB000 + 0x0100 = 0xB100.
    EXPECT_EQ(config.gpus[1].featureLevel, 0xB100u);

    ASSERT_EQ(config.displays.size(), 2u);
    const sim::DisplayConfig& first = config.displays[0];
    EXPECT_EQ(first.displayId, 0x9001u);
    EXPECT_EQ(first.gpu, 1u);
    EXPECT_EQ(first.vendorId, 0x1234u);
    EXPECT_FALSE(first.connected);
    // With edidSize the EDID is generated rather than quoted: 384 bytes are three blocks of 128.
    // Sizes that are not whole blocks are refused, see EdidSizeNotBlocks.
    EXPECT_EQ(first.edid.size(), 384u);
    ASSERT_EQ(first.modes.size(), 2u);
    EXPECT_EQ(first.modes[0].width, 1920u);
    EXPECT_EQ(first.modes[0].height, 1080u);
    // The pair is kept as numerator and denominator, not divided: 60000 / 1001 is about 59.94 Hz,
    // which a whole number could not hold.
    EXPECT_EQ(first.modes[0].refreshNumerator, 60000u);
    EXPECT_EQ(first.modes[0].refreshDenominator, 1001u);
    EXPECT_EQ(first.modes[0].format, 22u);
    EXPECT_EQ(first.modes[0].scanline, 2u);
    EXPECT_EQ(first.modes[0].scaling, 3u);
    EXPECT_EQ(first.modes[1].refreshNumerator, 120u) << "a bare rate is [rate, 1]";
    EXPECT_EQ(first.modes[1].refreshDenominator, 1u);
    EXPECT_EQ(first.modes[1].format, 21u) << "absent keys of a mode take their defaults";
    EXPECT_THAT(first.modeInfoVersions, testing::ElementsAre(1));
    EXPECT_FALSE(first.frameNotify);
    EXPECT_THAT(first.dsc.versions, testing::ElementsAre(0x12));
    EXPECT_THAT(first.dsc.sliceCounts, testing::ElementsAre(2, 4));
    EXPECT_FALSE(first.presentEvent);
    EXPECT_FALSE(first.vsyncEvent);

    const sim::DisplayConfig& second = config.displays[1];
    // 36866 is 0x9002, so a plain decimal number and a hex string both work as an id.
    EXPECT_EQ(second.displayId, 0x9002u);
    // White space between the digits, the line end included, is skipped, and either letter case is
    // read. A quoted EDID keeps its own length, here 5 bytes; the whole-block rule holds for
    // generated ones.
    EXPECT_THAT(second.edid, testing::ElementsAre(0x00, 0xFF, 0xFF, 0x00, 0x12));
    EXPECT_EQ(second.modes.size(), sim::DefaultModes().size());
    EXPECT_EQ(second.vendorId, kVendor);
    EXPECT_TRUE(second.presentEvent);
    EXPECT_TRUE(second.vsyncEvent);

    // The list holds just the two vendors written, in the order of the file, one from a hex string
    // and one from a bare number.
    EXPECT_THAT(config.directMode.enabledVendors, testing::ElementsAre(0x1234, 7));
    EXPECT_TRUE(config.directMode.rebootRequired);

    ASSERT_EQ(config.faults.size(), 2u);
    EXPECT_EQ(config.faults[0].op, sim::Op::DmSetMode);
    EXPECT_EQ(config.faults[0].status, -208);
    EXPECT_EQ(config.faults[0].call, 2u);
    EXPECT_EQ(config.faults[1].op, sim::Op::ZvGetEdid);
    // A fault without a status still fails the operation, with the general error; only op is
    // required, see FaultWithoutOperation.
    EXPECT_EQ(config.faults[1].status, sim::kStatusError);
    // A missing call stays unset and does not turn into 0, a value the parser refuses when it is
    // written out (FaultOnCallZero).
    EXPECT_FALSE(config.faults[1].call.has_value());

    ASSERT_EQ(config.events.size(), 3u);
    EXPECT_EQ(config.events[0].kind, sim::EventKind::HdcpStatus);
    // The display is an index into the displays list, not a display id: 1 is the second entry,
    // 0x9002.
    EXPECT_EQ(config.events[0].display, 1u);
    EXPECT_EQ(config.events[0].value, 255);
    EXPECT_EQ(config.events[0].afterMs, 40u);
    EXPECT_EQ(config.events[1].kind, sim::EventKind::DeviceRemoved);
    EXPECT_EQ(config.events[1].afterPresents, 3u);
    // An event is timed either by milliseconds or by presents. The member that was not chosen
    // stays empty, which is how the two kinds are told apart.
    EXPECT_FALSE(config.events[1].afterMs.has_value());
    EXPECT_EQ(config.events[2].afterMs, 0u) << "no timing given: at once";
}

// Without directMode the enabled vendors are gathered from the displays. "07" is octal for 7, the
// same vendor as the first display's, and must not be listed twice: three displays give two
// vendors.
TEST(SimConfig, AbsentVendorListEnablesEveryConfiguredVendor) {
    const Config config =
        ParseConfig(R"({"displays": [{"vendorId": 7}, {"vendorId": "0x5A3B"}, {"vendorId": "07"}]})");
    EXPECT_THAT(config.directMode.enabledVendors, testing::ElementsAre(7, 0x5A3B));
}

// An empty list differs from an absent one: leaving displays out gives the built-in headset, while
// [] gives a machine with no headset at all.
TEST(SimConfig, EmptyDisplayListMeansNoDisplay) {
    DriverHarness sim(json{{"displays", json::array()}});
    EXPECT_TRUE(ListedIds(sim.driver()).empty());
}

struct IntegerCase {
    const char* text;
    // Empty when the text must be refused, which keeps a refusal apart from a valid 0.
    std::optional<int64_t> value;
};

// The base follows from the prefix, as in C source: "010" is 8, and "08" is refused because 8 is
// no octal digit. A sign comes before the prefix, so "-0x10" is -16. The whole text must be the
// number: blanks on either side, trailing letters, a bare sign and a bare "0x" are refused. The 20
// digits of the last case exceed the largest int64_t, 9223372036854775807, and must be refused
// rather than wrapped or clamped.
TEST(CInteger, ReadsEveryCBaseAndNothingElse) {
    const IntegerCase cases[] = {
        {"23099", 23099},
        {"0x5A3B", 0x5A3B},
        {"0X5a3b", 0x5A3B},
        {"010", 8},
        {"0", 0},
        {"-5", -5},
        {"-0x10", -16},
        {"+7", 7},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x", std::nullopt},
        {"08", std::nullopt},
        {"12ab", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(sim::ParseCInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

// A status is signed 32-bit, but is often seen as hex. Values from 2^31 to 2^32 - 1 are taken as
// bit patterns: 0xFFFFFFF7 is 4294967287, and less 2^32 that is -9. Negative values, hex ones too,
// are taken as they are, down to INT32_MIN. 4294967296 needs a 33rd bit and is refused, see
// StatusWiderThan32Bits.
TEST(SimConfig, StatusesMayBeWrittenAsTheirUnsignedBitPattern) {
    const Config config = ParseConfig(R"({"faults": [
        {"op": "dmEnable", "status": "0xFFFFFFF7"}, {"op": "dmEnable", "status": 4294967295},
        {"op": "dmEnable", "status": "-0x7c"}, {"op": "dmEnable", "status": -2147483648}]})");
    ASSERT_EQ(config.faults.size(), 4u);
    EXPECT_EQ(config.faults[0].status, -9);
    EXPECT_EQ(config.faults[1].status, -1);
    EXPECT_EQ(config.faults[2].status, -124);
    EXPECT_EQ(config.faults[3].status, INT32_MIN);
}

// Every operation, with valid arguments, must give `expected`.
void ExpectEveryOperationFails(sim::Driver& driver, ZvStatus expected) {
    // Version fields are filled in throughout, so that a wrong version cannot be the reason for a
    // failure. The checks are EXPECTs, so one operation that gives something else does not hide
    // the results of those after it.
    DisplayEntry entries[4] = {};
    uint32_t count = 4;
    EXPECT_EQ(driver.DmEnable(kVendor, 0), expected);
    EXPECT_EQ(driver.DmDisable(kVendor, 0), expected);
    EXPECT_EQ(driver.DmEnumDisplays(kVendor, &count, entries, 1), expected);
    // The lookup is expected to fail, so the calls below go on with the handle as it stands, 0
    // unless the driver wrote to it. The same goes for the event handle further down.
    ZvPhysicalGpuHandle gpu = 0;
    EXPECT_EQ(driver.ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), expected);
    EdidRecord edid{};
    edid.version = EDID_RECORD_VERSION;
    EXPECT_EQ(driver.ZvGetEdid(gpu, kDefaultDisplayId, &edid), expected);
    IDXGIAdapter* adapter = nullptr;
    EXPECT_EQ(driver.ZvGetGpuAdapter(gpu, &adapter), expected);
    DisplayEntry display = Entry(kDefaultDisplayId);
    // Reset because the enumeration above used it as a capacity. With a null array the capacity
    // has to be 0: this is the form of the call that only asks for the number of modes.
    count = 0;
    EXPECT_EQ(driver.DmGetModes(&display, &count, nullptr, 0), expected);
    CallbackLog log;
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, log);
    uint64_t handle = 0;
    EXPECT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), expected);
    EXPECT_EQ(driver.ZvUnregisterEventCallback(handle), expected);

    // Stand-ins for the device, queue and list: a rejected configuration answers before anything is
    // looked at.
    IUnknown* device = reinterpret_cast<IUnknown*>(&display);
    // The device is really a DisplayEntry, so even an AddRef on it would jump through a bad
    // function table. The configuration check in the driver must therefore stay ahead of any use
    // of the pointer.
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, device, &display), expected);
    ZV_DIRECT_MODE_INFO mode{};
    mode.version = ZV_DIRECT_MODE_INFO_VER2;
    mode.width = 2160;
    mode.height = 1200;
    mode.format = 21;
    ZvSurfaceHandle surface = 0;
    HANDLE shared = nullptr;
    EXPECT_EQ(driver.DmCreateSurface(&display, &mode, &surface, &shared), expected);
    EXPECT_EQ(driver.DmSetMode(&display, &mode), expected);
    EXPECT_EQ(driver.DmSetDisplayState(&display, ZV_DISPLAY_STATE_BLANK), expected);
    HANDLE event = nullptr;
    EXPECT_EQ(driver.DmGetPresentEvent(&display, &event), expected);
    EXPECT_EQ(driver.DmGetVsyncEvent(&display, &event), expected);
    auto* queue = reinterpret_cast<ID3D12CommandQueue*>(&display);
    auto* list = reinterpret_cast<ID3D12GraphicsCommandList*>(&display);
    // Surface 1 was never created, as DmCreateSurface is expected to fail too; it is merely a
    // non-zero handle. The queue and list must not be touched either.
    EXPECT_EQ(driver.DmPresentSurface(&display, 1, ZV_PRESENT_TYPE_QUEUED, queue, list), expected);
    EXPECT_EQ(driver.DmDestroySurface(&display, 1), expected);
    ZvFrameNotifySupportParams support{ZV_FRAME_NOTIFY_SUPPORT_VER, kDefaultDisplayId, 0};
    EXPECT_EQ(driver.DmQueryFrameNotifySupport(&support), expected);
    ZvFrameNotifierCreateParams create{};
    create.version = ZV_FRAME_NOTIFIER_CREATE_VER;
    create.displayId = kDefaultDisplayId;
    create.period = 30000;
    EXPECT_EQ(driver.DmCreateFrameNotifier(&create), expected);
    ZvFrameNotifierUpdateParams update{};
    update.version = ZV_FRAME_NOTIFIER_UPDATE_VER;
    update.period = 30000;
    EXPECT_EQ(driver.DmUpdateFrameNotifier(&update), expected);
    ZvFrameNotifierDestroyParams destroy{ZV_FRAME_NOTIFIER_DESTROY_VER, 0, 1};
    EXPECT_EQ(driver.DmDestroyFrameNotifier(&destroy), expected);
    EXPECT_EQ(driver.DmReleaseDisplay(kVendor, &display), expected);
}

struct BadConfigCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits, as GoogleTest demands.
    const char* name;
    // A std::string, not a literal, because some cases are put together from long runs of one
    // character.
    std::string text;
    // A JSON Pointer to the offending value, "top level" for the root, or "byte N", counted from
    // 1, where the text is not readable JSON. In SyntaxError the stray brace is the 11th byte.
    std::string where;  // the line is "zvapi-sim: <file>: <where>: <message>"
    // Values quoted from the file are cut to 40 characters and "...", so a report stays one short
    // line: "0x" and 38 Z are left of the number with a million digits.
    std::string message;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter.
// Without it the parameter would be shown as a dump of the struct's raw bytes.
void PrintTo(const BadConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class BadSimConfig : public testing::TestWithParam<BadConfigCase> {};

// The text goes to the harness as ConfigText, not as a json value, because some cases are not
// valid JSON and could not be built as one. The expected line is put together from the harness's
// own path, which differs from run to run.
TEST_P(BadSimConfig, IsReportedInOneLineAndEveryOperationFails) {
    const BadConfigCase& c = GetParam();
    DriverHarness sim(ConfigText{c.text});
    EXPECT_FALSE(sim.driver().configValid());
    EXPECT_THAT(sim.reports(),
                testing::ElementsAre("zvapi-sim: " + *sim.configPath + ": " + c.where + ": " + c.message));
    ExpectEveryOperationFails(sim.driver(), sim::kStatusInvalidConfiguration);
    // Checked after all the failing calls above: the result of the parse is kept, and a call that
    // fails because of it adds no line of its own.
    EXPECT_EQ(sim.reports().size(), 1u) << "reported once, not per call";
}

// Some positions can be worked out. NestedTooDeep: the text before the brackets is 12 bytes and
// its object is level 1, so 31 brackets reach level 32 and the 32nd, byte 12 + 32 = 44, is one too
// many. NumberBeyondDouble: byte 29 is the last digit of 1e999. The 655.35 MHz limit is a 16-bit
// field in steps of 10 kHz, 65535 x 0.01. In KeyWithSlash, JSON Pointer writes "/" as ~1 and "~"
// as ~0, so a key cannot be mistaken for two path steps.
INSTANTIATE_TEST_SUITE_P(
    Sim, BadSimConfig,
    testing::Values(
        BadConfigCase{
            "SyntaxError", R"({"gpus": [})", "byte 11",
            "JSON parse error: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
            "literal"},
        BadConfigCase{"TopLevelNotAnObject", "[]", "top level", "expected an object, found array"},
        BadConfigCase{"WrongType", R"({"displays": [{"modes": "many"}]})", "/displays/0/modes",
                      "expected an array, found string"},
        BadConfigCase{"WrongTypeBool", R"({"displays": [{"connected": 1}]})", "/displays/0/connected",
                      "expected true or false, found integer"},
        BadConfigCase{"UnknownKey", R"({"displays": [{"mode": []}]})", "/displays/0/mode", "unknown key"},
        BadConfigCase{"UnknownOperation", R"({"faults": [{"op": "dmFrobnicate", "status": -5}]})",
                      "/faults/0/op", "unknown operation \"dmFrobnicate\""},
        BadConfigCase{"FaultWithoutOperation", R"({"faults": [{"status": -5}]})", "/faults/0",
                      "missing key \"op\""},
        BadConfigCase{"FaultOnCallZero", R"({"faults": [{"op": "dmEnable", "call": 0}]})", "/faults/0/call",
                      "0 out of range (1..4294967295)"},
        BadConfigCase{"UnknownEventType", R"({"events": [{"type": "explode"}]})", "/events/0/type",
                      "unknown event type \"explode\""},
        BadConfigCase{"EventBothTimings",
                      R"({"events": [{"type": "plug", "afterMs": 1, "afterPresents": 1}]})",
                      "/events/0/afterPresents", "give either afterMs or afterPresents, not both"},
        BadConfigCase{"EventDisplayOutOfRange", R"({"events": [{"type": "plug", "display": 1}]})",
                      "/events/0/display", "display index 1 out of range (1 displays)"},
        BadConfigCase{"OddLengthEdid", R"({"displays": [{"edid": "00fff"}]})", "/displays/0/edid",
                      "odd number of hex digits"},
        BadConfigCase{"NonHexEdid", R"({"displays": [{"edid": "00 fg"}]})", "/displays/0/edid",
                      "not a hex digit 'g' at character 4"},
        BadConfigCase{"EmptyEdid", R"({"displays": [{"edid": " "}]})", "/displays/0/edid", "empty EDID"},
        BadConfigCase{"EdidAndEdidSize", R"({"displays": [{"edid": "00", "edidSize": 128}]})",
                      "/displays/0/edidSize", "give either edid or edidSize, not both"},
        BadConfigCase{"EdidSizeNotBlocks", R"({"displays": [{"edidSize": 200}]})", "/displays/0/edidSize",
                      "a generated EDID's size must be a multiple of 128 up to 32768"},
        BadConfigCase{"ModeTooFastForGeneratedEdid",
                      R"({"displays": [{"modes": [{"width": 4000, "height": 2040, "refresh": 120}]}]})",
                      "/displays/0/modes/0",
                      "pixel clock 1078.27 MHz does not fit a generated EDID's detailed timing (max 655.35)"},
        BadConfigCase{"GpuOutOfRange", R"({"displays": [{"gpu": 1}]})", "/displays/0/gpu",
                      "GPU index 1 out of range (1 GPUs)"},
        BadConfigCase{"NoGpuAtAll", R"({"gpus": [], "displays": [{}]})", "/displays/0",
                      "no GPU for this display (gpus is empty)"},
        BadConfigCase{"DuplicateDisplayId", R"({"displays": [{"displayId": 5}, {"displayId": "0x5"}]})",
                      "/displays/1/displayId", "duplicate display id 0x5"},
        BadConfigCase{"NotANumber", R"({"displays": [{"vendorId": "0xZZ"}]})", "/displays/0/vendorId",
                      "\"0xZZ\" is not an integer"},
        BadConfigCase{"NumberOutOfRange", R"({"displays": [{"displayId": -1}]})", "/displays/0/displayId",
                      "-1 out of range (0..4294967295)"},
        BadConfigCase{"StatusWiderThan32Bits", R"({"faults": [{"op": "dmEnable", "status": 4294967296}]})",
                      "/faults/0/status", "4294967296 does not fit 32 bits"},
        BadConfigCase{"UnknownFeatureLevel", R"({"gpus": [{"featureLevel": "13_0"}]})",
                      "/gpus/0/featureLevel", "unknown feature level 0xD000"},
        BadConfigCase{"UnsupportedModeInfoVersion", R"({"displays": [{"modeInfoVersions": [2, 3]}]})",
                      "/displays/0/modeInfoVersions/1", "unsupported value 3"},
        BadConfigCase{"RefreshNotAPair", R"({"displays": [{"modes": [{"refresh": [90]}]}]})",
                      "/displays/0/modes/0/refresh", "expected [numerator, denominator]"},
        BadConfigCase{"KeyWithSlash", R"({"directMode": {"a/b~c": 1}})", "/directMode/a~1b~0c",
                      "unknown key"},
        // Errors the JSON library raises other than syntax errors, and values too big to quote whole.
        BadConfigCase{"NumberBeyondDouble", R"({"gpus":[{"luid":{"low":1e999}}]})", "byte 29",
                      "JSON parse error: number overflow parsing '1e999'"},
        BadConfigCase{"NestedTooDeep",
                      R"({"displays":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
                      "byte 44", "JSON parse error: nested deeper than 32 levels"},
        BadConfigCase{"LongUnknownKeyQuotedShort",
                      R"({"directMode": {")" + std::string(5000, 'k') + R"(": 1}})",
                      "/directMode/" + std::string(40, 'k') + "...", "unknown key"},
        BadConfigCase{"LongBadNumberQuotedShort",
                      R"({"displays": [{"vendorId": "0x)" + std::string(1 << 20, 'Z') + R"("}]})",
                      "/displays/0/vendorId", "\"0x" + std::string(38, 'Z') + "...\" is not an integer"},
        BadConfigCase{"LineEndInKeyShownAsMark", R"({"directMode": {"a\nb": 1}})", "/directMode/a?b",
                      "unknown key"}),
    [](const testing::TestParamInfo<BadConfigCase>& info) { return info.param.name; });

// Failures to open or read carry the system's error text and no position, since no text was
// parsed. They end in the same state as a bad file: one line, and each operation fails.
TEST(SimConfig, UnreadableFileIsReportedAndEveryOperationFails) {
    DriverHarness missing(json::object());
    // The harness has written its file by now, but the driver reads it no sooner than the first
    // call of driver(). Swapping the file has to come before that call, here and in the tests
    // below.
    std::filesystem::remove(*missing.configPath);
    EXPECT_FALSE(missing.driver().configValid());
    EXPECT_THAT(missing.reports(), testing::ElementsAre("zvapi-sim: " + *missing.configPath +
                                                        ": cannot read: No such file or directory"));
    ExpectEveryOperationFails(missing.driver(), sim::kStatusInvalidConfiguration);

    DriverHarness folder(json::object());
    std::filesystem::remove(*folder.configPath);
    // A folder can be opened on Linux and fails only on reading, so it gets its own message, not
    // the "not a regular file" that a FIFO gets.
    std::filesystem::create_directory(*folder.configPath);
    EXPECT_FALSE(folder.driver().configValid());
    EXPECT_THAT(folder.reports(),
                testing::ElementsAre("zvapi-sim: " + *folder.configPath + ": cannot read: Is a directory"));
}

// What is not a regular file is refused before anything is read: a FIFO without a writer would
// otherwise block for ever, /dev/zero never end. A file past the cap is refused unread.
TEST(SimConfig, OnlyRegularFilesOfBoundedSizeAreRead) {
    DriverHarness fifo(json::object());
    std::filesystem::remove(*fifo.configPath);
    // An ASSERT, since without the FIFO the path would simply be missing and the test would check
    // the wrong refusal. A driver that opened the FIFO in the usual blocking way would hang here
    // instead of failing.
    ASSERT_EQ(mkfifo(fifo.configPath->c_str(), 0600), 0);

    DriverHarness device(json::object());
    // Only the path is changed, before the first driver() call, so the driver is pointed at the
    // device and the file that the harness wrote is not read.
    device.configPath = "/dev/zero";

    DriverHarness huge(json::object());
    // One byte past the cap, the smallest size that must be refused: 4 x 1024 x 1024 = 4194304
    // bytes is the limit in the message. Growing a file this way fills it with zero bytes, which
    // would give a parse error if it were read. LongBadNumberQuotedShort, at a little over 1 MiB,
    // stays below the cap and is parsed.
    std::filesystem::resize_file(*huge.configPath, sim::kMaxConfigBytes + 1);

    // Pointers, so that the loop works on the harnesses themselves and their reports can be looked
    // at afterwards.
    for (DriverHarness* sim : {&fifo, &device, &huge}) {
        EXPECT_FALSE(sim->driver().configValid());
        ExpectEveryOperationFails(sim->driver(), sim::kStatusInvalidConfiguration);
    }
    // Read after the loop, so each list also shows that the many failed operations added nothing
    // to the single line.
    EXPECT_THAT(fifo.reports(),
                testing::ElementsAre("zvapi-sim: " + *fifo.configPath + ": cannot read: not a regular file"));
    EXPECT_THAT(device.reports(),
                testing::ElementsAre("zvapi-sim: /dev/zero: cannot read: not a regular file"));
    EXPECT_THAT(huge.reports(), testing::ElementsAre("zvapi-sim: " + *huge.configPath +
                                                     ": cannot read: larger than 4194304 bytes"));
}

}  // namespace
