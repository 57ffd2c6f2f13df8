// The console cases shared with the Windows build's check under Wine (console_cases.json): the
// command line, vendor selection, direct-mode switching, display and mode listing, and runs without
// the driver library, each compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

using namespace vrdtest;
using nlohmann::json;

namespace {

struct ConsoleCase {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string config;  // empty: the driver's built-in configuration
    bool driver = true;
    std::string out;
    std::string err;
    int exitCode = 0;
};

// Test listings show the case by its name.
void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

std::string joinText(const json& text, const json& texts) {
    if (text.is_string())
        return text.get<std::string>();
    std::string joined;
    for (const json& piece : text) {
        joined += piece.is_string() ? piece.get<std::string>()
                                    : joinText(texts.at(piece.at("text").get<std::string>()), texts);
    }
    return joined;
}

std::vector<ConsoleCase> loadCases() {
    const json file = json::parse(readFile(std::string(VRD_SOURCE_DIR) + "/tests/e2e/console_cases.json"));
    const json& texts = file.at("texts");
    std::vector<ConsoleCase> cases;
    for (const json& entry : file.at("cases")) {
        ConsoleCase c;
        c.name = entry.at("name");
        c.args = entry.at("args").get<std::vector<std::string>>();
        c.env = entry.value("env", std::map<std::string, std::string>{});
        if (entry.contains("config")) {
            json config = file.at("configs").at(entry.at("config").get<std::string>());
            if (entry.contains("faults"))
                config["faults"] = entry.at("faults");
            c.config = config.dump();
        }
        c.driver = entry.value("driver", true);
        c.out = joinText(entry.at("out"), texts);
        c.err = joinText(entry.at("err"), texts);
        c.exitCode = entry.at("exit");
        cases.push_back(std::move(c));
    }
    return cases;
}

class Console : public testing::TestWithParam<ConsoleCase> {};

TEST_P(Console, PrintsExactTextAndExitCode) {
    const ConsoleCase& c = GetParam();
    SimFiles sim;
    if (!c.config.empty())
        sim.setConfig(c.config);
    auto env = sim.env();
    for (const auto& [name, value] : c.env) env[name] = value;
    // Without the driver: the tool and the platform library alone in a folder.
    TempDir bare;
    std::string tool = toolPath();
    if (!c.driver) {
        for (const char* file : {"vrdisptest", "libvrdplatform.so"}) {
            std::filesystem::copy_file(std::string(VRD_BIN_DIR) + "/" + file, bare.path() / file);
        }
        tool = bare.file("vrdisptest");
    }
    const ProcessResult result = runProcess(tool, c.args, env);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // None of these draws anything: the Direct3D debug layer has nothing to say.
    EXPECT_EQ(readFile(sim.debugLog), "");
}

INSTANTIATE_TEST_SUITE_P(E2E, Console, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

}  // namespace
