#include "zvsim/EdidCommand.h"

#include "sim/config/ConfigParser.h"

#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zvsim {
namespace {

// edid-decode reads the EDID from its standard input. Started without a shell, with a fixed argument
// list, so nothing from the configuration reaches a command line. Empty when it ran and exited 0,
// else what went wrong; a program that is not installed is not an error (the hex is shown anyway).
std::string Decode(const std::vector<uint8_t>& edid, FILE* out) {
    int input[2];
    if (pipe(input) != 0)
        return std::string("cannot start edid-decode: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    // The child gets the usual SIGPIPE, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char program[] = "edid-decode";
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    std::fflush(out);
    const int spawned = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        return spawned == ENOENT ? "" : std::string("cannot start edid-decode: ") + std::strerror(spawned);
    }
    // A child that ends before reading everything closes the pipe: the write fails with EPIPE
    // (SIGPIPE is ignored here) and the child's own status says what happened.
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    for (size_t written = 0; written < edid.size();) {
        const ssize_t n = write(input[1], edid.data() + written, edid.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    close(input[1]);
    signal(SIGPIPE, previous);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::string("edid-decode: ") + std::strerror(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    if (WIFEXITED(status))
        return "edid-decode exited with status " + std::to_string(WEXITSTATUS(status));
    return std::string("edid-decode was ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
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
    if (const std::string problem = Decode(edid, out); !problem.empty()) {
        std::fprintf(err, "zvsim: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace zvsim
