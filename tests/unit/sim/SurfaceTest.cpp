// Surfaces and modes: the mode record names one of the display's modes (DSC settings included), a
// surface is a shared render-target texture of that mode, and destroying it closes its handle.
#include "unit/sim/DisplayRig.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

using namespace simtest;

namespace {

struct ModeCase {
    const char* name;
    std::function<void(ZV_DIRECT_MODE_INFO&)> change;  // applied to a record of mode 0
    ZvStatus expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

// Fills the DSC fields and leaves the version word alone, so the record's version still decides
// whether they are looked at.
void Dsc(ZV_DIRECT_MODE_INFO& mode, uint32_t version, uint32_t slices) {
    mode.dscEnabled = 1;
    mode.dscVersion = version;
    mode.dscSliceCount = slices;
    mode.dscOutputBppX16 = 128;
}

// The display offers DSC 1.1 only, with 2 or 4 slices.
json DscRigConfig() {
    // The JSON library makes a braced list an object only when each element is a pair that starts
    // with a string, so {2, 4} stays an array.
    return RigConfig(RigModes(), {{"dsc", {{"versions", {"0x11"}}, {"sliceCounts", {2, 4}}}}});
}

enum class ModeOp { CreateSurface, SetMode };

void PrintTo(ModeOp op, std::ostream* os) {
    *os << (op == ModeOp::CreateSurface ? "dmCreateSurface" : "dmSetMode");
}

class SimModeRecord : public testing::TestWithParam<std::tuple<ModeOp, ModeCase>> {};

// dmCreateSurface and dmSetMode check the record alike.
TEST_P(SimModeRecord, NamesOneOfTheDisplaysModes) {
    auto [op, c] = GetParam();
    // Each case gets its own rig, so a mode set by one case cannot influence another.
    DisplayRig rig(DscRigConfig());
    ASSERT_TRUE(rig.ready());
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
    c.change(mode);
    ZvStatus status = 0;
    if (op == ModeOp::CreateSurface) {
        ZvSurfaceHandle surface = 0;
        HANDLE shared = nullptr;
        status = rig.driver().DmCreateSurface(&rig.display, &mode, &surface, &shared);
        // Holds for accepted and refused records alike: success must hand out a non-zero handle,
        // and a refusal must leave it at 0.
        EXPECT_EQ(surface != 0, status == 0);
    } else {
        status = rig.driver().DmSetMode(&rig.display, &mode);
    }
    EXPECT_EQ(status, c.expected);
}

// Two operations times twelve records give 24 tests. The expected statuses fall into groups: a
// size, format or refresh rate that matches no mode is "mode not found", a bad version word is
// "version not supported", and DSC settings the display does not offer are an invalid argument,
// because the mode itself was found.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimModeRecord,
    testing::Combine(
        testing::Values(ModeOp::CreateSurface, ModeOp::SetMode),
        testing::Values(ModeCase{"AsListed", [](ZV_DIRECT_MODE_INFO&) {}, 0},
                        ModeCase{"RefreshLeftOut",
                                 [](ZV_DIRECT_MODE_INFO& m) { m.refreshRate1 = m.refreshRate2 = 0; }, 0},
                        ModeCase{"RefreshAsAnEqualFraction",
                                 [](ZV_DIRECT_MODE_INFO& m) {
                                     // 180/2 equals 90/1, so the rate has to be compared as a
                                     // fraction and not field by field.
                                     m.refreshRate1 = 180;
                                     m.refreshRate2 = 2;
                                 },
                                 0},
                        ModeCase{"RefreshNotOffered", [](ZV_DIRECT_MODE_INFO& m) { m.refreshRate1 = 60; },
                                 sim::kStatusModeNotFound},
                        ModeCase{"SizeNotOffered", [](ZV_DIRECT_MODE_INFO& m) { m.width = 65; },
                                 sim::kStatusModeNotFound},
                        ModeCase{"FormatNotOffered", [](ZV_DIRECT_MODE_INFO& m) { m.format = 20; },
                                 sim::kStatusModeNotFound},
                        ModeCase{"VersionTwoOfTheWrongSize",
                                 [](ZV_DIRECT_MODE_INFO& m) { m.version = ZvRecordVersion(44, 2); },
                                 sim::kStatusVersionNotSupported},
                        ModeCase{"VersionOneIgnoresWhatFollowsIt",
                                 [](ZV_DIRECT_MODE_INFO& m) {
                                     // The version 1 record ends before the DSC fields. Version
                                     // 0x99 and 3 slices are not offered by this display, so the
                                     // call can succeed only if they are not read.
                                     m.version = ZV_DIRECT_MODE_INFO_VER1;
                                     Dsc(m, 0x99, 3);
                                 },
                                 0},
                        ModeCase{"DscOffered", [](ZV_DIRECT_MODE_INFO& m) { Dsc(m, 0x11, 4); }, 0},
                        ModeCase{"DscVersionNotOffered", [](ZV_DIRECT_MODE_INFO& m) { Dsc(m, 0x12, 4); },
                                 sim::kStatusInvalidArgument},
                        ModeCase{"DscSliceCountNotOffered", [](ZV_DIRECT_MODE_INFO& m) { Dsc(m, 0x11, 8); },
                                 sim::kStatusInvalidArgument},
                        ModeCase{"DscFieldsIgnoredWhileDisabled",
                                 [](ZV_DIRECT_MODE_INFO& m) {
                                     Dsc(m, 0x99, 3);
                                     // Has to follow Dsc, which switches DSC on. The version word
                                     // is unchanged here, so the cleared flag alone makes the bad
                                     // settings irrelevant.
                                     m.dscEnabled = 0;
                                 },
                                 0})),
    [](const testing::TestParamInfo<std::tuple<ModeOp, ModeCase>>& info) {
        // Test names have to be unique and made of letters, digits and underscores; the prefix
        // keeps the two runs of the same case apart.
        return std::string(std::get<0>(info.param) == ModeOp::CreateSurface ? "CreateSurface_" : "SetMode_") +
               std::get<1>(info.param).name;
    });

// A record whose version word is 0 (a caller's version-1 fallback copies fields, not the word) makes
// surfaces on a display that accepts version 1; the mode set refuses it, so the caller retries it with
// the version-1 word.
TEST(SimModeRecord, VersionWordZeroMakesSurfacesOnlyWhereVersionOneIsAccepted) {
    struct Case {
        std::vector<int> versions;
        ZvStatus createSurface;
    };
    // The list {1, 2} shows that accepting version 2 as well does not turn the fallback off, while
    // {2} alone does.
    for (const Case& c : {Case{{1}, 0}, Case{{1, 2}, 0}, Case{{2}, sim::kStatusVersionNotSupported}}) {
        SCOPED_TRACE(testing::PrintToString(c.versions));
        DisplayRig rig(RigConfig(RigModes(), {{"modeInfoVersions", c.versions}}));
        ASSERT_TRUE(rig.ready());
        ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
        mode.version = 0;
        ZvSurfaceHandle surface = 0;
        HANDLE shared = nullptr;
        EXPECT_EQ(rig.driver().DmCreateSurface(&rig.display, &mode, &surface, &shared), c.createSurface);
        EXPECT_EQ(surface != 0, c.createSurface == 0);
        // The same refusal is expected for all three lists, so a record that has just made a
        // surface may still be unable to set the mode.
        EXPECT_EQ(rig.driver().DmSetMode(&rig.display, &mode), sim::kStatusVersionNotSupported);
    }
}

TEST(SimSetMode, CurrentModeIsReadBackInTheVersionsTheDisplayAccepts) {
    DisplayRig rig(RigConfig(RigModes(), {{"modeInfoVersions", {1}}}));
    ASSERT_TRUE(rig.ready());
    // Mode 5 has a fractional refresh rate, so reading back another mode, or a rounded rate, would
    // show in the checks at the end.
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(5);
    EXPECT_EQ(rig.driver().DmSetMode(&rig.display, &mode), sim::kStatusVersionNotSupported);
    // Changing the word alone is enough, since the fields a version 1 record needs are already
    // filled in.
    mode.version = ZV_DIRECT_MODE_INFO_VER1;
    ASSERT_EQ(rig.driver().DmSetMode(&rig.display, &mode), 0);

    ZV_DIRECT_MODE_INFO current{};
    current.version = ZV_DIRECT_MODE_INFO_VER2;
    uint32_t count = 1;
    // The last argument selects what is read: 1 gives the current mode, while 0 lists the
    // display's modes. The refusal concerns the version word, as the same request passes below
    // with version 1.
    EXPECT_EQ(rig.driver().DmGetModes(&rig.display, &count, &current, 1), sim::kStatusVersionNotSupported);
    // The version word tells the driver which layout lies behind the pointer, so the struct type
    // and the word have to change together.
    ZV_DIRECT_MODE_INFO_V1 currentV1{};
    currentV1.version = ZV_DIRECT_MODE_INFO_VER1;
    ASSERT_EQ(rig.driver().DmGetModes(&rig.display, &count, &currentV1, 1), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(currentV1.refreshRate1, 60000u) << "mode 5";
    EXPECT_EQ(currentV1.refreshRate2, 1001u);
}

TEST(SimSetMode, CurrentModeCarriesTheDscSettingsItWasSetWith) {
    DisplayRig rig(DscRigConfig());
    ASSERT_TRUE(rig.ready());
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(3);
    Dsc(mode, 0x11, 2);
    ASSERT_EQ(rig.driver().DmSetMode(&rig.display, &mode), 0);
    // Starts zeroed, so non-zero values found in it after the call can only have come from the
    // driver.
    ZV_DIRECT_MODE_INFO current{};
    current.version = ZV_DIRECT_MODE_INFO_VER2;
    uint32_t count = 1;
    ASSERT_EQ(rig.driver().DmGetModes(&rig.display, &count, &current, 1), 0);
    EXPECT_EQ(current.width, mode.width);
    EXPECT_EQ(current.format, mode.format);
    // Only the DSC fields, at the record's end.
    EXPECT_EQ(std::memcmp(&current.dscEnabled, &mode.dscEnabled, 16), 0);
}

TEST(SimSurface, IsASharedRenderTargetOfTheModesSizeAndFormat) {
    json modes = RigModes();
    // One mode gets a size of its own, so a surface built from the size of a different mode would
    // be noticed.
    modes[2]["width"] = 40;  // the 10:10:10:2 mode
    modes[2]["height"] = 24;
    DisplayRig rig(RigConfig(modes));
    ASSERT_TRUE(rig.ready());
    // Indexed by mode number: entry i is the texture format expected for mode i, and the loop
    // covers modes 0 to 4.
    const DXGI_FORMAT expected[] = {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8X8_UNORM,
                                    DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM,
                                    DXGI_FORMAT_R16G16B16A16_FLOAT};
    std::set<ZvSurfaceHandle> handles;
    for (size_t i = 0; i < 5; ++i) {
        ZvSurfaceHandle surface = rig.CreateSurface(i);
        ASSERT_NE(surface, 0u);
        // insert reports false for a value already in the set. No surface is destroyed in the
        // loop, so the five handles have to differ while all of them are in use.
        EXPECT_TRUE(handles.insert(surface).second) << "handles are unique";
        D3D12_RESOURCE_DESC desc = rig.Texture(surface)->GetDesc();
        EXPECT_EQ(desc.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
        EXPECT_EQ(desc.Width, i == 2 ? 40u : 64u);
        EXPECT_EQ(desc.Height, i == 2 ? 24u : 32u);
        EXPECT_EQ(desc.Format, expected[i]) << i;
        // Direct3D 12 allows a render-target view only on a resource created with this flag.
        EXPECT_TRUE(desc.Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        D3D12_HEAP_PROPERTIES heap{};
        D3D12_HEAP_FLAGS flags{};
        ASSERT_EQ(rig.Texture(surface)->GetHeapProperties(&heap, &flags), S_OK);
        // Without this heap flag Direct3D 12 would not give out a shared handle for the texture.
        EXPECT_TRUE(flags & D3D12_HEAP_FLAG_SHARED);
    }
}

TEST(SimSurface, DestroyingClosesItsHandleAndOnlyWorksOnce) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
    ZvSurfaceHandle surface = 0;
    HANDLE shared = nullptr;
    ASSERT_EQ(rig.driver().DmCreateSurface(&rig.display, &mode, &surface, &shared), 0);

    // The refused calls come first on purpose: neither may remove the surface, or the valid
    // destroy after them would fail.
    DisplayEntry unknown = Entry(0x1234);
    EXPECT_EQ(rig.driver().DmDestroySurface(&unknown, surface), sim::kStatusInvalidDisplay);
    // Only one surface was made, so the next number is a handle the driver never gave out.
    EXPECT_EQ(rig.driver().DmDestroySurface(&rig.display, surface + 1), sim::kStatusInvalidArgument);
    ASSERT_EQ(rig.driver().DmDestroySurface(&rig.display, surface), 0);
    // A destroyed handle is treated like one that never existed, with the same status as the
    // made-up handle above.
    EXPECT_EQ(rig.driver().DmDestroySurface(&rig.display, surface), sim::kStatusInvalidArgument);
    ComPtr<ID3D12Resource> texture;
    // The test does not close the shared handle itself, so a failing open shows that destroying
    // the surface did.
    EXPECT_NE(rig.device->OpenSharedHandle(shared, IID_PPV_ARGS(&texture)), S_OK);
    // One surface made and one destroyed leaves none; the three refused destroys must not disturb
    // that count.
    EXPECT_EQ(rig.Summary()["leaks"]["surfaces"], 0);
}

TEST(SimSurface, AFormatWithoutASurfaceFormatIsRefused) {
    json modes = RigModes();
    modes.push_back({{"width", 64}, {"height", 32}, {"refresh", {90, 1}}, {"format", 20}});
    DisplayRig rig(RigConfig(modes));
    ASSERT_TRUE(rig.ready());
    // The base list holds modes 0 to 5, so the one appended above is number 6.
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(6);
    ZvSurfaceHandle surface = 0;
    HANDLE shared = nullptr;
    // The format is listed this time, so the mode is found and the status differs from the "mode
    // not found" of an unlisted format. The refusal comes from having no texture format to create
    // the surface with.
    EXPECT_EQ(rig.driver().DmCreateSurface(&rig.display, &mode, &surface, &shared),
              sim::kStatusInvalidArgument);
    EXPECT_EQ(rig.driver().DmSetMode(&rig.display, &mode), 0) << "the mode itself exists";
}

}  // namespace
