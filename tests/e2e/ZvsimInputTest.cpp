// zvsim on input that is not a trace, or a child that fails: one line naming the file and what is
// wrong with it, exit status 1, and never a crash or a wait.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

std::string zvsimPath() {
    return std::string(VRD_BIN_DIR) + "/zvsim";
}

const char kScanout[] = R"({"t_us":9,"scanout":{"display":0,"surface":1,"seq":1,"crc32":"0000abcd"}})";

// One way to spoil a trace. The test hands `make` a path in a fresh folder, so `make` decides what
// stands there: a file, a folder or a FIFO.
struct BadTrace {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string problem;  // after "zvsim: <path>: "
    bool watchToo;        // a finding watch makes as well (watch waits on an empty file or a partial line)
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const BadTrace& c, std::ostream* os) {
    *os << c.name;
}

class ZvsimBadTrace : public testing::TestWithParam<BadTrace> {};

TEST_P(ZvsimBadTrace, GivesOneLineAndFails) {
    TempDir dir;
    const std::string path = dir.file("trace.jsonl");
    GetParam().make(path);
    const ProcessResult report = runProcess(zvsimPath(), {"report", path}, {});
    EXPECT_EQ(report.err, "zvsim: " + path + ": " + GetParam().problem + "\n");
    EXPECT_EQ(report.out, "");
    EXPECT_EQ(report.exitCode, 1);
    if (GetParam().watchToo) {
        const ProcessResult watch = runProcess(zvsimPath(), {"watch", path}, {});
        EXPECT_EQ(watch.err, "zvsim: " + path + ": " + GetParam().problem + "\n");
        EXPECT_EQ(watch.exitCode, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ZvsimBadTrace,
    testing::Values(
        BadTrace{"Empty", [](const std::string& path) { writeFile(path, ""); }, "no trace lines", false},
        BadTrace{"Folder", [](const std::string& path) { mkdir(path.c_str(), 0700); }, "Is a directory",
                 true},
        BadTrace{"Fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
                 "not a regular file (a FIFO, a socket or a device)", true},
        BadTrace{"BinaryJunk",
                 [](const std::string& path) {
                     std::string junk;
                     for (int i = 0; i < 2048; ++i) junk += char((i * 151 + 7) % 256);
                     writeFile(path, junk);
                 },
                 "line 1: not a JSON object", true},
        BadTrace{
            "CutLastLine",
            [](const std::string& path) { writeFile(path, std::string(kScanout) + "\n{\"t_us\":12,\"scan"); },
            "line 2 (the last, without a line end): not a JSON object", false},
        BadTrace{"HundredMegabyteLine",
                 [](const std::string& path) {
                     std::ofstream out(path, std::ios::binary);
                     const std::string chunk(1 << 20, 'x');
                     // One chunk is exactly the 1048576 bytes allowed, so the second one passes
                     // the limit. Writing in chunks keeps the test from holding the whole line in
                     // memory.
                     for (int i = 0; i < 100; ++i) out << chunk;
                     out << "\n";
                 },
                 "line 1 is longer than 1048576 bytes", true},
        BadTrace{"OutOfRange",
                 [](const std::string& path) {
                     writeFile(path, std::string(kScanout) + "\n" +
                                         R"({"t_us":10,"scanout":{"display":0,"surface":1,"seq":-2}})" +
                                         "\n");
                 },
                 "line 2: \"seq\" is not a whole number from 0 to 2^64 - 1", true},
        BadTrace{"DeepNesting",
                 [](const std::string& path) {
                     // At about 100 kB the line stays under the length limit, so the nesting check
                     // has to answer. The brackets are left open, yet the depth must be reported
                     // rather than the broken JSON.
                     writeFile(path, "{\"t_us\":1,\"event\":" + std::string(100000, '[') + "\n");
                 },
                 "line 1: nested deeper than 16 levels", true},
        BadTrace{
            "OnlyANewerDriversLines",
            [](const std::string& path) { writeFile(path, "{\"t_us\":1,\"gpuClock\":{\"mhz\":1500}}\n"); },
            "no trace lines", false}),
    [](const testing::TestParamInfo<BadTrace>& info) { return info.param.name; });

// edid-decode that ends before reading its input: zvsim is not ended by SIGPIPE (it runs here with
// SIGPIPE at its default) and says how the child ended.
TEST(ZvsimEdid, ReportsAFailingEdidDecode) {
    TempDir dir;
    writeFile(dir.file("config.json"),
              configJson(json::array({displayJson(0x7001, loadEdidFixture("htc-vive-256"))})).dump());
    // The script closes its standard input before it exits, so a later write by zvsim meets a pipe
    // without a reader.
    writeFile(dir.file("edid-decode"), "#!/bin/sh\nexec 0<&-\nexit 3\n");
    chmod(dir.file("edid-decode").c_str(), 0700);
    // env restores the default action of SIGPIPE whatever the test process inherited, and the test
    // folder leads PATH so that the script is found before an installed edid-decode.
    const ProcessResult result =
        runProcess("/usr/bin/env",
                   {"--default-signal=PIPE", "PATH=" + dir.path().string() + ":/usr/bin:/bin", zvsimPath(),
                    "edid", dir.file("config.json")},
                   {});
    EXPECT_EQ(result.err, "zvsim: edid-decode exited with status 3\n");
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
