// Display enumeration, GPU lookup, EDID reads, the adapter and the mode list, with the record
// checks a real driver makes.
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace simtest;

namespace {

// Five displays of our vendor (one unplugged), one of another vendor, over two GPUs.
json FiveDisplays() {
    json displays = json::array();
    for (uint32_t id : {0x9001, 0x9002, 0x9003, 0x9004, 0x9005}) {
        // Only 0x9002 sits on the second GPU; the others named in this loop are on the first.
        displays.push_back({{"displayId", id}, {"gpu", id == 0x9002 ? 1 : 0}});
    }
    // Index 2 is 0x9003, by the order of the loop above.
    displays[2]["connected"] = false;
    // The other vendor's display stands before the last one of ours, so a listing must step over
    // it and go on to reach 0x9006.
    displays.push_back({{"displayId", 0x9100}, {"vendorId", 0x1234}});
    displays.push_back({{"displayId", 0x9006}});
    // The first GPU is an empty object and takes the defaults. The second gets a LUID of its own,
    // by which the adapter test recognises it.
    return json{{"gpus", json::array({json::object(), {{"luid", {{"low", 0x77}, {"high", 1}}}}})},
                {"displays", displays},
                {"directMode", {{"enabledVendors", json::array({kVendor, 0x1234})}}}};
}

TEST(SimEnumDisplays, ListsConnectedDisplaysOfTheVendorUpToTheRoomGiven) {
    DriverHarness sim(FiveDisplays());
    EXPECT_THAT(ListedIds(sim.driver(), kVendor, 8),
                testing::ElementsAre(0x9001, 0x9002, 0x9004, 0x9005, 0x9006));
    // With room for four, the fifth match is left out without an error, and the order is that of
    // the configuration.
    EXPECT_THAT(ListedIds(sim.driver(), kVendor, 4), testing::ElementsAre(0x9001, 0x9002, 0x9004, 0x9005));
    EXPECT_THAT(ListedIds(sim.driver(), 0x1234), testing::ElementsAre(0x9100));
    EXPECT_THAT(ListedIds(sim.driver(), 0x4321), testing::IsEmpty());

    // Entries past the count written stay as they were.
    DisplayEntry entries[4];
    // The fill pattern makes untouched memory recognisable: an id that was not written reads back
    // as 0xABABABAB.
    std::memset(entries, 0xAB, sizeof entries);
    // The count goes in as the room and comes out as the number written. Five displays match, but
    // two entries are all that may be filled.
    uint32_t count = 2;
    ASSERT_EQ(sim.driver().DmEnumDisplays(kVendor, &count, entries, 1), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(entries[1].displayId, 0x9002u);
    // Padding must be zeroed as well, since the 0xAB bytes would show through here.
    EXPECT_EQ(entries[1].padding, 0u);
    EXPECT_EQ(entries[2].displayId, 0xABABABABu);
}

TEST(SimGpu, DisplaysMapToTheirGpuAndItsAdapter) {
    DriverHarness sim(FiveDisplays());
    ZvPhysicalGpuHandle gpu0 = 0, gpu1 = 0, again = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9001, &gpu0), 0);
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9002, &gpu1), 0);
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9004, &again), 0);
    EXPECT_NE(gpu0, 0u);
    EXPECT_NE(gpu0, gpu1);
    EXPECT_EQ(gpu0, again);

    // A value no failed call should write: it has to survive both refused lookups.
    ZvPhysicalGpuHandle untouched = 42;
    EXPECT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9003, &untouched), sim::kStatusInvalidDisplay)
        << "unplugged";
    EXPECT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x1, &untouched), sim::kStatusInvalidDisplay);
    EXPECT_EQ(untouched, 42u);

    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(sim.driver().ZvGetGpuAdapter(gpu1, &adapter), 0);
    ASSERT_NE(adapter, nullptr);
    DXGI_ADAPTER_DESC desc{};
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.AdapterLuid.LowPart, 0x77u);
    EXPECT_EQ(desc.AdapterLuid.HighPart, 1);
    EXPECT_EQ(std::wstring(desc.Description), L"ZOROVO Simulated GPU");
    EXPECT_EQ(desc.VendorId, 0x5A3Bu);
    adapter->Release();  // the caller's reference only: the driver keeps its own

    // Asking again after the release shows that the first Release() did not take the driver's own
    // reference with it.
    IDXGIAdapter* second = nullptr;
    ASSERT_EQ(sim.driver().ZvGetGpuAdapter(gpu1, &second), 0);
    ASSERT_EQ(second->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.AdapterLuid.LowPart, 0x77u);
    second->Release();

    // Starts as a non-null junk value that is never dereferenced, so finding null afterwards
    // proves that a failed call clears the output.
    IDXGIAdapter* none = reinterpret_cast<IDXGIAdapter*>(1);
    EXPECT_EQ(sim.driver().ZvGetGpuAdapter(gpu1 + 7, &none), sim::kStatusInvalidGpu);
    EXPECT_EQ(none, nullptr);
    // 1 is the second GPU's index in the configuration, and an index must not pass for a handle.
    EXPECT_EQ(sim.driver().ZvGetGpuAdapter(1, &none), sim::kStatusInvalidGpu);
}

TEST(SimGpu, AdapterNameIsWidenedFromUtf8) {
    // The two special characters take two and three bytes in UTF-8. Each must arrive as one wide
    // character, which widening byte by byte would not give.
    DriverHarness sim(
        json{{"gpus", json::array({{{"name", "Gr\u00e4fik \u2713"}, {"luid", {{"low", 0x78}}}}})}});
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(sim.driver().ZvGetGpuAdapter(gpu, &adapter), 0);
    DXGI_ADAPTER_DESC desc{};
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    EXPECT_EQ(std::wstring(desc.Description), L"Gr\u00e4fik \u2713");
    adapter->Release();
}

// Byte i holds (i + 1) mod 256: the count starts at 1, reaches 255 at index 254 and wraps to 0 at
// index 255.
std::vector<uint8_t> CountingBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// One read of an EDID of `size` bytes from `offset`, and the status expected for it. A status
// other than 0 also means that the record must stay as it was.
struct EdidReadCase {
    size_t size;
    uint32_t offset;
    ZvStatus status;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages;
// without it the case would be printed as raw bytes.
void PrintTo(const EdidReadCase& c, std::ostream* os) {
    *os << c.size << " bytes at " << c.offset;
}

class SimEdidRead : public testing::TestWithParam<EdidReadCase> {};

// Up to 256 bytes from `offset`, zeros past the end, the full size always reported.
TEST_P(SimEdidRead, CopiesTheWindowAtTheOffset) {
    const EdidReadCase& c = GetParam();
    const std::vector<uint8_t> bytes = CountingBytes(c.size);
    DriverHarness sim(json{{"displays", json::array({DisplayWithEdid(0x7001, bytes)})}});
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x7001, &gpu), 0);

    EdidRecord record{};
    // The version has to be set before the call, because a record with any other version word is
    // refused before it is filled.
    record.version = EDID_RECORD_VERSION;
    record.offset = c.offset;
    ASSERT_EQ(sim.driver().ZvGetEdid(gpu, 0x7001, &record), c.status);
    if (c.status != 0) {
        EXPECT_EQ(record.edidSize, 0u) << "nothing written on failure";
        return;
    }
    EXPECT_EQ(record.edidSize, c.size);
    // For 384 bytes read at 256, the first 128 bytes of the record come from indexes 256 to 383
    // and the rest must be zero. For 600 read at 599, one byte is copied, (599 + 1) mod 256 = 88,
    // and zeros follow.
    for (size_t i = 0; i < EDID_RECORD_DATA_SIZE; ++i) {
        size_t at = c.offset + i;
        ASSERT_EQ(record.edidData[i], at < c.size ? bytes[at] : 0) << "byte " << i;
    }
}

// The offset must lie inside the EDID. 256 bytes at offset 256 is just past the end and refused,
// while 600 at 599 still has one byte to give.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimEdidRead,
    testing::Values(EdidReadCase{128, 0, 0}, EdidReadCase{128, 256, sim::kStatusInvalidArgument},
                    EdidReadCase{256, 0, 0}, EdidReadCase{256, 256, sim::kStatusInvalidArgument},
                    EdidReadCase{384, 0, 0}, EdidReadCase{384, 256, 0}, EdidReadCase{600, 0, 0},
                    EdidReadCase{600, 256, 0}, EdidReadCase{600, 599, 0}),
    [](const testing::TestParamInfo<EdidReadCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, hence
        // "384At256" and the like.
        return std::to_string(info.param.size) + "At" + std::to_string(info.param.offset);
    });

// A plain test can share the suite name with the parameterised ones, because those are registered
// under the prefix "Sim/".
TEST(SimEdidRead, GpuAndDisplayMustMatch) {
    DriverHarness sim(FiveDisplays());
    ZvPhysicalGpuHandle gpu0 = 0, gpu1 = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9001, &gpu0), 0);
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(0x9002, &gpu1), 0);
    EdidRecord record{};
    record.version = EDID_RECORD_VERSION;
    // The matching pair comes first, to show that the record itself is acceptable; the refusals
    // after it can then come only from the handle or the id.
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu1, 0x9002, &record), 0);
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu0, 0x9002, &record), sim::kStatusInvalidDisplay) << "other GPU";
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu0, 0x9003, &record), sim::kStatusInvalidDisplay) << "unplugged";
    EXPECT_EQ(sim.driver().ZvGetEdid(0x1234, 0x9001, &record), sim::kStatusInvalidGpu);
}

// Mode records of both versions filled from a display with two modes.
json TwoModes(const json& versions) {
    // The first mode spells out each field. The second leaves out scanline and scaling and gives
    // its refresh rate as a plain number, which the driver reports as 120 over 1.
    json display = {
        {"displayId", 0x6001},
        {"modes", json::array({{{"width", 1920},
                                {"height", 1080},
                                {"refresh", {60000, 1001}},
                                {"format", 22},
                                {"scanline", 2},
                                {"scaling", 3}},
                               {{"width", 1280}, {"height", 720}, {"refresh", 120}, {"format", 113}}})}};
    // A null argument leaves the key out altogether, so the driver's own default applies.
    if (!versions.is_null()) {
        display["modeInfoVersions"] = versions;
    }
    return json{{"displays", json::array({display})}};
}

TEST(SimModes, FillsVersionTwoRecords) {
    DriverHarness sim(TwoModes(nullptr));
    DisplayEntry display = Entry(0x6001);
    uint32_t count = 0;
    ASSERT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), 0);
    EXPECT_EQ(count, 2u) << "no records: the count only";

    ZV_DIRECT_MODE_INFO modes[3] = {};
    // Every record needs its version set by the caller, since the driver reads it to learn the
    // layout it is to fill.
    for (auto& mode : modes) {
        mode.version = ZV_DIRECT_MODE_INFO_VER2;
        mode.dscEnabled = 1;  // the driver reports modes without DSC
    }
    // Room for three with only two modes: the count must come down to 2 and the third record keep
    // its marker.
    count = 3;
    ASSERT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(modes[0].version, ZV_DIRECT_MODE_INFO_VER2);
    EXPECT_EQ(modes[0].width, 1920u);
    EXPECT_EQ(modes[0].height, 1080u);
    EXPECT_EQ(modes[0].refreshRate1, 60000u);
    EXPECT_EQ(modes[0].refreshRate2, 1001u);
    EXPECT_EQ(modes[0].format, 22u);
    EXPECT_EQ(modes[0].scanline, 2u);
    EXPECT_EQ(modes[0].scaling, 3u);
    EXPECT_EQ(modes[0].dscEnabled, 0u);
    EXPECT_EQ(modes[1].width, 1280u);
    EXPECT_EQ(modes[1].refreshRate1, 120u);
    EXPECT_EQ(modes[1].refreshRate2, 1u);
    EXPECT_EQ(modes[1].format, 113u);
    EXPECT_EQ(modes[2].dscEnabled, 1u) << "past the modes: untouched";
}

TEST(SimModes, FillsVersionOneRecordsAtTheirOwnStride) {
    DriverHarness sim(TwoModes(nullptr));
    DisplayEntry display = Entry(0x6001);
    // Both fields of modes[1] matter here: if the driver stepped by the size of the version 2
    // record, the second mode would land at the wrong address.
    ZV_DIRECT_MODE_INFO_V1 modes[2] = {};
    modes[0].version = modes[1].version = ZV_DIRECT_MODE_INFO_VER1;
    uint32_t count = 2;
    ASSERT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), 0);
    EXPECT_EQ(modes[0].width, 1920u);
    EXPECT_EQ(modes[0].scaling, 3u);
    EXPECT_EQ(modes[1].version, ZV_DIRECT_MODE_INFO_VER1);
    EXPECT_EQ(modes[1].width, 1280u);
    EXPECT_EQ(modes[1].format, 113u);
}

TEST(SimModes, TooLittleRoomFillsTheRoomAndSaysHowManyThereAre) {
    DriverHarness sim(TwoModes(nullptr));
    DisplayEntry display = Entry(0x6001);
    ZV_DIRECT_MODE_INFO modes[2] = {};
    modes[0].version = ZV_DIRECT_MODE_INFO_VER2;
    // A marker in the record beyond the room given; the driver must not write there even though it
    // has a second mode to report.
    modes[1].width = 77;
    uint32_t count = 1;
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), sim::kStatusBufferTooSmall);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(modes[0].width, 1920u);
    EXPECT_EQ(modes[1].width, 77u);

    // No room but a non-null record pointer is an error, unlike the count query with a null
    // pointer, which succeeds. Both report the full count.
    count = 0;
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), sim::kStatusBufferTooSmall);
    EXPECT_EQ(count, 2u);
}

// One version word offered by the caller, set against the versions the display is configured to
// accept.
struct ModeVersionCase {
    const char* name;
    json accepted;  // modeInfoVersions; null: the default [1, 2]
    uint32_t versionWord;
    ZvStatus status;
};

void PrintTo(const ModeVersionCase& c, std::ostream* os) {
    *os << c.name;
}

class SimModeVersion : public testing::TestWithParam<ModeVersionCase> {};

TEST_P(SimModeVersion, OnlyAcceptedRecordVersionsAreFilled) {
    const ModeVersionCase& c = GetParam();
    DriverHarness sim(TwoModes(c.accepted));
    DisplayEntry display = Entry(0x6001);
    ZV_DIRECT_MODE_INFO modes[2] = {};
    // Both records carry the same word, so the outcome does not depend on which of them the driver
    // looks at.
    modes[0].version = modes[1].version = c.versionWord;
    uint32_t count = 2;
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, modes, 0), c.status);
    if (c.status != 0) {
        EXPECT_EQ(count, 2u) << "count left alone";
        EXPECT_EQ(modes[0].width, 0u) << "records left alone";
    } else {
        EXPECT_EQ(modes[0].width, 1920u);
    }
}

// The word combines record size and version, and both must fit. ZvRecordVersion(44, 2) has a known
// version with the wrong size, and ZvRecordVersion(48, 3) an unknown version. A braced {1} becomes
// the JSON array [1], and nullptr becomes null.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimModeVersion,
    testing::Values(
        ModeVersionCase{"V2ByDefault", nullptr, ZV_DIRECT_MODE_INFO_VER2, 0},
        ModeVersionCase{"V1ByDefault", nullptr, ZV_DIRECT_MODE_INFO_VER1, 0},
        ModeVersionCase{"V2Refused", {1}, ZV_DIRECT_MODE_INFO_VER2, sim::kStatusVersionNotSupported},
        ModeVersionCase{"V1Refused", {2}, ZV_DIRECT_MODE_INFO_VER1, sim::kStatusVersionNotSupported},
        ModeVersionCase{"NoneAccepted", json::array(), ZV_DIRECT_MODE_INFO_VER1,
                        sim::kStatusVersionNotSupported},
        ModeVersionCase{"ZeroWord", nullptr, 0, sim::kStatusVersionNotSupported},
        ModeVersionCase{"WrongSize", nullptr, ZvRecordVersion(44, 2), sim::kStatusVersionNotSupported},
        ModeVersionCase{"UnknownVersion", nullptr, ZvRecordVersion(48, 3), sim::kStatusVersionNotSupported}),
    [](const testing::TestParamInfo<ModeVersionCase>& info) { return info.param.name; });

TEST(SimModes, CurrentModeNeedsAModeSetAndTheDisplayMustBeListed) {
    DriverHarness sim(FiveDisplays());
    DisplayEntry display = Entry(0x9001);
    ZV_DIRECT_MODE_INFO mode{};
    mode.version = ZV_DIRECT_MODE_INFO_VER2;
    uint32_t count = 1;
    // The last argument picks the question: 0 lists the modes, 1 asks for the current one and 2 is
    // not a valid choice. The display itself is fine, but no mode was ever set on it.
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, &mode, 1), sim::kStatusModeNotSet);
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, &mode, 2), sim::kStatusInvalidArgument);

    for (uint32_t id : {0x9003u /* unplugged */, 0x1u /* unknown */}) {
        display = Entry(id);
        EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), sim::kStatusInvalidDisplay) << id;
    }
    // 0x9100 belongs to this vendor, which the configuration enables. Turning it off takes effect
    // at once, as no reboot is required here, and the display can then no longer be asked for
    // modes.
    ASSERT_EQ(sim.driver().DmDisable(0x1234, 0), 0);
    display = Entry(0x9100);
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), sim::kStatusInvalidDisplay)
        << "direct mode off for its vendor";
}

TEST(SimRecordChecks, EdidRecordVersionMustMatch) {
    DriverHarness sim;
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    // Zero stands for a word never set. The others change one part at a time: 2 and 4 keep the
    // size 272 and change the version, while 268 keeps version 3 and changes the size.
    for (uint32_t version : {0u, ZvRecordVersion(272, 2), ZvRecordVersion(268, 3), ZvRecordVersion(272, 4)}) {
        EdidRecord record{};
        record.version = version;
        EXPECT_EQ(sim.driver().ZvGetEdid(gpu, kDefaultDisplayId, &record), sim::kStatusVersionNotSupported)
            << std::hex << version;
        EXPECT_EQ(record.edidSize, 0u);
    }
}

TEST(SimRecordChecks, NullPointersAreInvalidArguments) {
    DriverHarness sim;
    sim::Driver& d = sim.driver();
    DisplayEntry entries[4] = {};
    DisplayEntry display = Entry(kDefaultDisplayId);
    uint32_t count = 4;
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(d.ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    // Only the event type is filled in; value-initialisation leaves the callback pointer null,
    // which is the fault being tested.
    EventRegistration noCallback{};
    noCallback.eventType = ZV_EVENT_TYPE_HOTPLUG_UNPLUG;
    CallbackLog log;
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HDCP_STATUS, log);
    uint64_t handle = 0;

    // The calls all run while this table is being built, in the order written. Each is meant to
    // fail on its null alone, so the GPU handle, display and other pointers passed along are
    // valid.
    const std::pair<const char*, ZvStatus> calls[] = {
        {"dmEnumDisplays count", d.DmEnumDisplays(kVendor, nullptr, entries, 1)},
        {"dmEnumDisplays entries", d.DmEnumDisplays(kVendor, &count, nullptr, 1)},
        {"zvGetGpuFromDisplayId", d.ZvGetGpuFromDisplayId(kDefaultDisplayId, nullptr)},
        {"zvGetEdid", d.ZvGetEdid(gpu, kDefaultDisplayId, nullptr)},
        {"zvGetGpuAdapter", d.ZvGetGpuAdapter(gpu, nullptr)},
        {"dmGetModes display", d.DmGetModes(nullptr, &count, nullptr, 0)},
        {"dmGetModes count", d.DmGetModes(&display, nullptr, nullptr, 0)},
        {"zvRegisterEventCallback record", d.ZvRegisterEventCallback(nullptr, &handle)},
        {"zvRegisterEventCallback handle", d.ZvRegisterEventCallback(&registration, nullptr)},
        {"zvRegisterEventCallback callback", d.ZvRegisterEventCallback(&noCallback, &handle)},
    };
    for (const auto& [name, status] : calls) {
        EXPECT_EQ(status, sim::kStatusInvalidArgument) << name;
    }
    // The handle and the count are shared by several of the refused calls, so one check at the end
    // shows that none of them wrote to either.
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(count, 4u);
}

}  // namespace
