#include "tools/zvsim/EdidCommand.h"

#include "sim/ConfigParser.h"

#include <charconv>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zvsim {
namespace {

// edid-decode reads the EDID from its standard input. Started without a shell, with a fixed argument
// list, so nothing from the configuration reaches a command line.
void Decode(const std::vector<uint8_t>& edid, FILE* out) {
    int input[2];
    if (pipe(input) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    char program[] = "edid-decode";
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    std::fflush(out);
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned == 0) {
        for (size_t written = 0; written < edid.size();) {
            const ssize_t n = write(input[1], edid.data() + written, edid.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
    }
    close(input[1]);
    if (spawned == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

int PrintEdid(const std::string& configPath, const std::string& display, FILE* out, FILE* err) {
    sim::Config config;
    try {
        config = sim::LoadConfigFile(configPath);
    } catch (const sim::ConfigError& error) {
        std::fprintf(err, "%s\n", error.Line(configPath).c_str());
        return 1;
    }
    size_t index = 0;
    auto [end, problem] = std::from_chars(display.data(), display.data() + display.size(), index);
    if (problem != std::errc() || end != display.data() + display.size() || index >= config.displays.size()) {
        std::fprintf(err, "zvsim: %s: no display %s (it has %zu)\n", configPath.c_str(), display.c_str(),
                     config.displays.size());
        return 1;
    }
    const std::vector<uint8_t>& edid = config.displays[index].edid;
    for (size_t i = 0; i < edid.size(); ++i) {
        std::fprintf(out, "%02x%s", edid[i], (i % 16 == 15 || i + 1 == edid.size()) ? "\n" : " ");
    }
    std::fprintf(out, "\n");
    Decode(edid, out);
    return 0;
}

}  // namespace zvsim
