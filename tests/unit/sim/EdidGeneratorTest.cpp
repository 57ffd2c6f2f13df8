// Generated EDIDs: valid checksums at every size, the preferred timing taken from the first mode,
// and a clean bill of health from edid-decode.
#include "sim/config/EdidGenerator.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

namespace {

// Builds EDIDs from small mode descriptions and reads the bytes back by hand, so the generator is
// checked against the EDID layout itself. Mode supplies whole-number refresh rates to the tests,
// which look at the block structure, then the first detailed timing, then the modes that must be
// refused. The last test writes its EDIDs to a temporary directory and judges them by the text
// RunEdidDecode returns.
sim::ModeConfig Mode(uint32_t width, uint32_t height, uint32_t refresh) {
    sim::ModeConfig mode;
    mode.width = width;
    mode.height = height;
    mode.refreshNumerator = refresh;
    mode.refreshDenominator = 1;
    return mode;
}

TEST(EdidGenerator, EveryBlockSumsToZeroAndTheBaseCountsTheExtensions) {
    // At the largest size, 1024 bytes, byte 126 must be 7: eight blocks less the base.
    for (size_t size = 128; size <= 1024; size += 128) {
        std::vector<uint8_t> edid = sim::GenerateEdid(size, Mode(2160, 1200, 90), 0x80061001);
        ASSERT_EQ(edid.size(), size);
        EXPECT_EQ(edid[126], size / 128 - 1) << size;
        for (size_t block = 0; block < size; block += 128) {
            unsigned sum = std::accumulate(edid.begin() + block, edid.begin() + block + 128, 0u);
            EXPECT_EQ(sum % 256, 0u) << "size " << size << " block " << block / 128;
        }
        for (size_t block = 128; block < size; block += 128) {
            EXPECT_EQ(edid[block], 0x02) << "CTA-861 extension tag";
        }
    }
}

// The first detailed timing holds the mode: active size and a pixel clock that gives the rate.
TEST(EdidGenerator, PreferredTimingIsTheFirstMode) {
    struct Case {
        uint32_t width, height, refresh;
    };
    for (const Case& c :
         {Case{2160, 1200, 90}, Case{2880, 1600, 90}, Case{1080, 1200, 60}, Case{1000, 4000, 90}}) {
        std::vector<uint8_t> edid = sim::GenerateEdid(128, Mode(c.width, c.height, c.refresh), 1);
        const uint8_t* d = &edid[54];
        uint32_t clock10kHz = d[0] | d[1] << 8;
        // Each size is split into a low byte and a nibble shared with the blanking. For width 2160
        // (0x870), d[2] is 0x70 and the upper nibble of d[4] is 8: 112 + 2048.
        uint32_t hActive = d[2] | (d[4] >> 4) << 8;
        uint32_t hBlank = d[3] | (d[4] & 0xF) << 8;
        uint32_t vActive = d[5] | (d[7] >> 4) << 8;
        uint32_t vBlank = d[6] | (d[7] & 0xF) << 8;
        EXPECT_EQ(hActive, c.width);
        EXPECT_EQ(vActive, c.height);
        // The smallest case has 1080 x 1200 = 1,296,000 active pixels, so even a whole 10 kHz step
        // shifts the rate by less than 0.008 Hz, inside the tolerance.
        double refresh = clock10kHz * 1e4 / ((hActive + hBlank) * double(vActive + vBlank));
        // The clock is stored in 10 kHz steps, so the rate it gives is close, not exact.
        EXPECT_NEAR(refresh, c.refresh, 0.01) << c.width << "x" << c.height;
    }
}

TEST(EdidGenerator, RejectsModesNoDetailedTimingCanHold) {
    EXPECT_FALSE(sim::EdidTimingProblem(Mode(2160, 1200, 90)).has_value());
    EXPECT_FALSE(sim::EdidTimingProblem(Mode(2880, 1600, 90)).has_value());
    // A returned value means a problem. The active pixels alone need 4000 x 2040 x 120 = 979.2 MHz
    // here.
    EXPECT_TRUE(sim::EdidTimingProblem(Mode(4000, 2040, 120)).has_value()) << "over 655.35 MHz";
    // The clock would fit, at about 24.6 MHz without blanking, so only the width can rule this
    // mode out.
    EXPECT_TRUE(sim::EdidTimingProblem(Mode(4096, 100, 60)).has_value()) << "wider than 12 bits";
    EXPECT_TRUE(sim::EdidTimingProblem(Mode(1920, 1080, 0)).has_value());
    EXPECT_TRUE(sim::EdidTimingProblem(Mode(100, 100, 5000)).has_value()) << "no room for blanking";
}

// VRD_EDID_DECODE is the program the build found, or empty.
std::string RunEdidDecode(const std::string& file) {
    std::string command = std::string(VRD_EDID_DECODE) + " --check '" + file + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // This text lacks the PASS line the caller looks for, so a failed start fails the test and
    // appears in its message.
    if (!pipe) {
        return "cannot run edid-decode";
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

TEST(EdidGenerator, PassesEdidDecodeChecks) {
    if (std::string(VRD_EDID_DECODE).empty()) {
        GTEST_SKIP() << "edid-decode is not installed (Debian package edid-decode)";
    }
    vrdtest::TempDir dir;
    struct Case {
        size_t size;
        sim::ModeConfig mode;
    };
    for (const Case& c : {Case{256, Mode(2160, 1200, 90)}, Case{128, Mode(2160, 1200, 90)},
                          Case{256, Mode(1440, 1600, 90)}, Case{512, Mode(2880, 1600, 90)}}) {
        std::vector<uint8_t> edid = sim::GenerateEdid(c.size, c.mode, 0x80061001);
        // The file name is the same for each case, so the report is taken before the next EDID is
        // written.
        std::string file = dir.file("edid.bin");
        vrdtest::writeFile(file, std::string(edid.begin(), edid.end()));
        std::string report = RunEdidDecode(file);
        EXPECT_NE(report.find("EDID conformity: PASS"), std::string::npos) << report;
        EXPECT_EQ(report.find("Failures:"), std::string::npos) << report;
    }
}

}  // namespace
