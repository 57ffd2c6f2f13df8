// Every command in examples/examples.json runs and shows what its entry says, and every command the
// READMEs give is one of them, so no example can rot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <regex>
#include <sstream>

#include "e2e/PresentRunSupport.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using nlohmann::json;

namespace {

const std::string kSourceDir = VRD_SOURCE_DIR;
const std::string kTool = "build/default/bin/vrdisptest";

json examples() {
    return json::parse(readFile(kSourceDir + "/examples/examples.json"));
}

// "[ZVAPI_SIM_CONFIG=<config> ]build/default/bin/vrdisptest <words>"
struct Command {
    std::string config;  // relative to the source folder; empty for the built-in configuration
    std::vector<std::string> args;
};

Command parseCommand(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    Command command;
    words >> word;
    const std::string prefix = "ZVAPI_SIM_CONFIG=";
    if (word.rfind(prefix, 0) == 0) {
        command.config = word.substr(prefix.size());
        words >> word;
    }
    EXPECT_EQ(word, kTool) << line;
    while (words >> word) command.args.push_back(word);
    return command;
}

bool traceHas(const SimFiles& sim, const std::string& text) {
    return waitForLine(sim.trace,
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

class Example : public testing::TestWithParam<size_t> {};

TEST_P(Example, ShowsWhatItsTextSays) {
    const json example = examples().at(GetParam());
    const std::string line = example.at("command");
    SCOPED_TRACE(line);
    const Command command = parseCommand(line);
    SimFiles sim;
    if (!command.config.empty()) {
        sim.config = kSourceDir + "/" + command.config;
        sim.useConfig = true;
    }
    // Without a key script standard input ends at once, which ends a present test like q.
    const auto tool = scenetest::startInFolder(sim, command.args);
    for (const json& step : example.value("keys", json::array())) {
        if (step.contains("afterFrames")) {
            EXPECT_TRUE(scenetest::waitForScanouts(sim, step["afterFrames"]))
                << "frames did not reach the display";
        } else {
            EXPECT_TRUE(traceHas(sim, step.at("afterTrace"))) << "no trace line with " << step["afterTrace"];
        }
        tool->send(step.at("keys"));
    }
    const ProcessResult result = tool->finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const json& shown : example.at("shows")) {
        EXPECT_THAT(result.out + result.err, testing::HasSubstr(shown.get<std::string>() + "\n"));
    }
    if (example.contains("writes")) {
        EXPECT_TRUE(std::filesystem::is_regular_file(sim.dir.path() / std::string(example["writes"])));
    }
    EXPECT_EQ(readFile(sim.debugLog), "");
}

// Named after the command's configuration and words, e.g. lab_json_present_test_0_0_1_0.
std::string exampleName(const testing::TestParamInfo<size_t>& info) {
    std::string command = examples().at(info.param).at("command");
    for (const std::string& cut : {std::string("ZVAPI_SIM_CONFIG=examples/"), kTool + " -"}) {
        const size_t at = command.find(cut);
        if (at != std::string::npos)
            command.erase(at, cut.size());
    }
    std::string name;
    for (const char c : command) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(E2E, Example, testing::Range(size_t(0), examples().size()), exampleName);

// The commands in the shell blocks of a README.
std::vector<std::string> readmeCommands(const std::string& path) {
    std::vector<std::string> commands;
    bool inShell = false;
    const std::regex tool("^(ZVAPI_SIM_CONFIG=\\S+ )?" + kTool + " .*$");
    for (const std::string& line : readLines(path)) {
        if (line.rfind("```", 0) == 0) {
            inShell = line == "```sh";
            continue;
        }
        if (inShell && std::regex_match(line, tool))
            commands.push_back(line);
    }
    return commands;
}

TEST(Examples, EveryReadmeCommandIsAnExample) {
    std::vector<std::string> known;
    for (const json& example : examples()) known.push_back(example.at("command"));
    for (const char* readme : {"/README.md", "/sim/README.md", "/examples/README.md"}) {
        const std::vector<std::string> commands = readmeCommands(kSourceDir + readme);
        EXPECT_FALSE(commands.empty()) << readme;
        for (const std::string& command : commands) EXPECT_THAT(known, testing::Contains(command)) << readme;
    }
    // Every example is in its README with the command that uses it.
    const std::vector<std::string> listed = readmeCommands(kSourceDir + "/examples/README.md");
    for (const std::string& command : known) EXPECT_THAT(listed, testing::Contains(command));
}

// The driver's worked configuration is an example file, word for word.
TEST(Examples, ReadmeConfigurationIsTheExampleFile) {
    const std::string readme = readFile(kSourceDir + "/sim/README.md");
    const std::string config = readFile(kSourceDir + "/examples/lab.json");
    EXPECT_THAT(readme, testing::HasSubstr("```json\n" + config + "```\n"));
    EXPECT_TRUE(json::accept(config));
}

}  // namespace
