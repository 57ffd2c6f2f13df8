// The capture setting's grammar and the conversion of every surface format to the RGB that the
// capture files and the panel window show.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/CaptureSettings.h"
#include "sim/FrameRgb.h"

namespace sim {
namespace {

TEST(CaptureSettings, ParsesFolderEveryAndFirstAndRefusesTheRest) {
    struct Case {
        const char* value;
        bool ok;
        const char* folder;
        uint64_t every, first;
        const char* problem;
    };
    const Case cases[] = {
        {"/tmp/c", true, "/tmp/c", 1, 1, ""},
        {"/tmp/c,every=3", true, "/tmp/c", 3, 1, ""},
        {"out,first=10,every=2", true, "out", 2, 10, ""},
        {"", false, "", 0, 0, "no folder given"},
        {",every=2", false, "", 0, 0, "no folder given"},
        {"out,every=0", false, "", 0, 0, "'every=0' needs a positive whole number"},
        {"out,every=-1", false, "", 0, 0, "'every=-1' needs a positive whole number"},
        {"out,every=2x", false, "", 0, 0, "'every=2x' needs a positive whole number"},
        {"out,first", false, "", 0, 0, "'first' needs a positive whole number"},
        {"out,last=3", false, "", 0, 0, "unknown option 'last=3'"},
        {"out,", false, "", 0, 0, "unknown option ''"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<CaptureSettings> settings = ParseCaptureSettings(c.value, problem);
        ASSERT_EQ(settings.has_value(), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(settings->folder, c.folder) << c.value;
            EXPECT_EQ(settings->every, c.every) << c.value;
            EXPECT_EQ(settings->first, c.first) << c.value;
        } else {
            EXPECT_EQ(problem, c.problem) << c.value;
        }
    }
}

TEST(CaptureSettings, WantsFirstThenEveryNth) {
    const CaptureSettings settings{"out", 3, 5};
    std::vector<uint64_t> wanted;
    for (uint64_t seq = 1; seq <= 15; ++seq)
        if (settings.Wants(seq))
            wanted.push_back(seq);
    EXPECT_EQ(wanted, (std::vector<uint64_t>{5, 8, 11, 14}));
}

// Two pixels per format, one row padded: red-ish and a bright mix, each as the format stores it.
TEST(FrameRgb, EveryFormatGivesTheSameColours) {
    struct Case {
        DXGI_FORMAT format;
        std::vector<uint8_t> two;  // two pixels
    };
    auto le32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Half floats: 1.0 = 0x3C00, 0.5 = 0x3800, 0 = 0, 2.0 (clamped) = 0x4000, -1.0 (clamped) = 0xBC00.
    auto halves = [](std::initializer_list<uint16_t> v) {
        std::vector<uint8_t> out;
        for (uint16_t h : v) {
            out.push_back(uint8_t(h));
            out.push_back(uint8_t(h >> 8));
        }
        return out;
    };
    const Case cases[] = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, {0, 0, 255, 255, 64, 128, 255, 0}},
        {DXGI_FORMAT_B8G8R8X8_UNORM, {0, 0, 255, 7, 64, 128, 255, 0}},
        {DXGI_FORMAT_R8G8B8A8_UNORM, {255, 0, 0, 255, 255, 128, 64, 9}},
        {DXGI_FORMAT_R10G10B10A2_UNORM, join(le32(1023u | 3u << 30), le32(1023u | 514u << 10 | 257u << 20))},
        {DXGI_FORMAT_R16G16B16A16_FLOAT,
         join(halves({0x3C00, 0, 0xBC00, 0x3C00}), halves({0x4000, 0x3802, 0x3404, 0}))},
    };
    for (const Case& c : cases) {
        // Rows of two pixels padded to 32 bytes; the second row repeats the first.
        std::vector<uint8_t> surface(64, 0xEE);
        std::memcpy(surface.data(), c.two.data(), c.two.size());
        std::memcpy(surface.data() + 32, c.two.data(), c.two.size());
        const SwPixels pixels{c.format, 2, 2, 32, surface.data()};
        ScanoutFrame frame;
        frame.format = c.format;
        frame.width = frame.height = 2;
        frame.pixels = &pixels;
        const RgbImage image = FrameToRgb(frame);
        const std::vector<uint8_t> row = {255, 0, 0, 255, 128, 64};
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.rgb, join(row, row)) << c.format;
    }
}

TEST(FrameRgb, BlankedIsBlackAndUnreadableIsEmpty) {
    ScanoutFrame frame;
    frame.format = DXGI_FORMAT_R10G10B10A2_UNORM;
    frame.width = 3;
    frame.height = 2;
    frame.blanked = true;
    EXPECT_EQ(FrameToRgb(frame).rgb, std::vector<uint8_t>(18, 0));
    frame.blanked = false;  // and no pixels
    EXPECT_TRUE(FrameToRgb(frame).rgb.empty());
}

}  // namespace
}  // namespace sim
