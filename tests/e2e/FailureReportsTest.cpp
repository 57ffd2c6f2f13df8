// Failures a first-time user meets, each reported in one line, and the version-1-only headset that
// runs present tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/PresentRunSupport.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;

struct DumpCase {
    const char* name;
    const char* path;  // in the test's folder
    const char* reason;
};

void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

class DumpNotWritten : public testing::TestWithParam<DumpCase> {};

// The test goes on; the file the dump could not be written to is named with the reason.
TEST_P(DumpNotWritten, IsReportedInOneLine) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string path = sim.dir.file(GetParam().path);
    const ProcessResult result =
        runInFolder(sim, {"-present_test", "0", "0", "1", "0", "2", path}, {{4, "q\n"}});
    EXPECT_EQ(result.err, "D3D12Renderer::WriteRenderTargetToBMP: Failed to open frame dump file " + path +
                              ": " + GetParam().reason + "\n");
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    EXPECT_EQ(result.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(E2E, DumpNotWritten,
                         testing::Values(DumpCase{"MissingFolder", "no-such-folder/shot.bmp",
                                                  "No such file or directory"},
                                         DumpCase{"PathIsAFolder", "", "Is a directory"}),
                         [](const testing::TestParamInfo<DumpCase>& info) { return info.param.name; });

struct DscCase {
    const char* name;
    const char* version;
    const char* sliceCount;
    const char* err;
};

void PrintTo(const DscCase& c, std::ostream* os) {
    *os << c.name;
}

class DscRejected : public testing::TestWithParam<DscCase> {};

// The test still ends after the mode lines, with exit code 0 and nothing taken from the driver.
TEST_P(DscRejected, IsReportedAndTheTestEnds) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const DscCase& c = GetParam();
    const ProcessResult result = runProcess(
        toolPath(), {"-dsc_present_test", "0", "0", "1", "0", c.version, c.sliceCount, "128"}, sim.env());
    EXPECT_EQ(result.err, c.err);
    EXPECT_THAT(result.out, testing::EndsWith("        scaling:     0\n\n"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(operations(traceEntries(sim)), testing::Not(testing::Contains("dmAcquireDisplay")));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, DscRejected,
    testing::Values(DscCase{"Version13", "0x13", "4",
                            "translateParams: DSC version 0x13 is not supported; use 0x11 or 0x12.\n"},
                    DscCase{"ThreeSlices", "0x11", "3",
                            "translateParams: DSC slice count 3 is not supported; use 1, 2, 4 or 8.\n"}),
    [](const testing::TestParamInfo<DscCase>& info) { return info.param.name; });

// A headset that speaks only version-1 mode records: the surfaces are made from the listing's records
// (version word 0), the mode set is retried with the version-1 word, the current mode is read as a
// version-1 record, and frames are shown.
TEST(VersionOneHeadset, RunsThePresentTest) {
    json config = sceneConfig(kWidth, kHeight);
    config["displays"][0]["modeInfoVersions"] = json::array({1});
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runInFolder(sim, {"-present_test", "0", "0", "1", "0"}, {{3, "q\n"}});
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, testing::HasSubstr("translateParams: Using version 1 for ZV_DIRECT_MODE_INFO\n"));
    // Once for the mode set's retry, once for the current-mode query's.
    const std::string version1 = "derudiZivuPresentVsyncTest: Using version 1 for ZV_DIRECT_MODE_INFO\n";
    EXPECT_THAT(result.out, testing::HasSubstr("    DSC: Disabled\n" + version1 + version1 +
                                               "  Actual mode currently used:\n"));
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));

    std::vector<int> setModeVersions;
    std::vector<int> surfaceStatuses;
    const std::vector<json> entries = traceEntries(sim);
    for (const json& entry : entries) {
        if (entry.value("op", "") == "dmSetMode")
            setModeVersions.push_back(entry.value("version", -1));
        if (entry.value("op", "") == "dmCreateSurface")
            surfaceStatuses.push_back(entry.value("status", -1));
    }
    EXPECT_EQ(setModeVersions, std::vector<int>({0, 0x10020}));
    EXPECT_EQ(surfaceStatuses, std::vector<int>({0, 0}));
    ASSERT_TRUE(entries.back().contains("summary"));
    EXPECT_EQ(entries.back()["summary"]["leaks"]["surfaces"], 0);
    EXPECT_GE(entries.back()["summary"]["shown"], 1);
}

}  // namespace
