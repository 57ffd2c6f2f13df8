/*
 * Gives tests temporary folders, small file helpers and ways to run a program with a controlled
 * environment. Both ways of running one start it with spawnProcess, collect its outputs with drain
 * and turn its wait status into an exit code. runProcess does this in one call, while
 * InteractiveProcess drains on a background thread so that the test can send input meanwhile. That
 * thread owns the output descriptors and the collected text until it is joined, so results are
 * read only after the join. A process is finished once: the finishing call joins the thread and
 * reaps the process.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vrdtest {

namespace {

// Variables the tool, the platform and the simulated driver read: never inherited by a run.
const char* const kControlledVariables[] = {"DM_VENDOR_ID",    "ZVAPI_SIM_CONFIG",  "ZVAPI_SIM_STATE",
                                            "ZVAPI_SIM_TRACE", "D3D12_DEBUG_LOG",   "XDG_STATE_HOME",
                                            "ZVAPI_SIM_VIEW",  "ZVAPI_SIM_CAPTURE", "DISPLAY",
                                            "WAYLAND_DISPLAY", "VRDISPTEST_TIMING"};

// The name must be followed by an equals sign, so DISPLAY=:0 matches but DISPLAYS=1 does not.
bool isControlled(const std::string& entry) {
    for (const char* name : kControlledVariables) {
        const size_t length = strlen(name);
        if (entry.compare(0, length, name) == 0 && entry.size() > length && entry[length] == '=')
            return true;
    }
    return false;
}

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    // With -1 stored, a second call does nothing and poll passes over the entry.
    fd = -1;
}

}  // namespace

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vrdtest-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        // create_directory returns false when the folder already exists, so another random number
        // is tried; other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // A last line without its newline is returned too, so a file still being written can yield
    // half a line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {

// The parent's ends of the three pipes; whoever receives this closes them.
struct SpawnedProcess {
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    int errFd = -1;
};

SpawnedProcess spawnProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env) {
    // A child that exits before reading all its input must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isControlled(*entry))
            environment.emplace_back(*entry);
    }
    // A controlled variable reaches the child only through this map.
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers borrow from the strings, so the environment must be complete before they are
    // taken: a later push_back could move them.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec leaves the child only the copies made by dup2 below. Otherwise a process
    // started at the same time could hold a write end open, and drain would not see the end of the
    // output.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    // The program is taken as a path, with no search of PATH. The error comes back as the return
    // value, not in errno.
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    // The parent's copies of the write ends must go, or the reads in drain would never reach end
    // of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawnError != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + strerror(spawnError));
    }
    return SpawnedProcess{pid, inPipe[1], outPipe[0], errPipe[0]};
}

// Reads both outputs until they close; feeds `input` (then closes stdin) when `inFd` is open.
void drain(int& inFd, int& outFd, int& errFd, const std::string& input, ProcessResult& result) {
    size_t written = 0;
    // With nothing to send, the child sees end of input at once.
    if (input.empty())
        closeFd(inFd);
    // The loop runs until both outputs are closed, not until the input is sent; input the child
    // never took is dropped.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // A hang-up may arrive without POLLIN, so any event leads to a read; its result of 0
            // then closes the descriptor.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                closeFd(i == 0 ? outFd : errFd);
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // A failed write, as when the child has closed its input, ends the feeding without an
            // error.
            if (n <= 0 || written == input.size())
                closeFd(inFd);
        }
    }
    closeFd(inFd);
}

int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input) {
    SpawnedProcess process = spawnProcess(program, args, env);
    ProcessResult result;
    // Draining comes before waiting: a child blocked on a full output pipe would never exit.
    drain(process.inFd, process.outFd, process.errFd, input, result);
    result.exitCode = waitForExit(process.pid);
    return result;
}

// Lives on the heap at a fixed address because the reader thread keeps a raw pointer to it.
struct InteractiveProcess::State {
    SpawnedProcess process;
    ProcessResult result;
    std::thread reader;
};

InteractiveProcess::InteractiveProcess(const std::string& program, const std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& env)
    : m_state(std::make_unique<State>()) {
    m_state->process = spawnProcess(program, args, env);
    m_state->reader = std::thread([state = m_state.get()] {
        // drain gets a dummy descriptor in place of standard input, which stays open for send.
        int noInput = -1;
        drain(noInput, state->process.outFd, state->process.errFd, "", state->result);
    });
}

InteractiveProcess::~InteractiveProcess() {
    // A joinable reader means no finishing call was made. The kill must precede the join, since
    // the reader waits for the outputs to close. After a finishing call the process is already
    // reaped and its id must not be signalled.
    if (m_state->reader.joinable()) {
        closeFd(m_state->process.inFd);
        kill(m_state->process.pid, SIGKILL);
        m_state->reader.join();
        waitForExit(m_state->process.pid);
    }
}

void InteractiveProcess::send(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        // A pipe may take only part of the text, so the rest is offered again. An error, such as
        // the process having gone, stops the sending silently.
        const ssize_t n = write(m_state->process.inFd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
}

ProcessResult InteractiveProcess::finish() {
    closeFd(m_state->process.inFd);
    m_state->reader.join();
    m_state->result.exitCode = waitForExit(m_state->process.pid);
    return m_state->result;
}

bool InteractiveProcess::finishWithin(int timeoutMs, ProcessResult& result) {
    closeFd(m_state->process.inFd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG waitpid returns 0 while the process runs. Once it returns the id the
        // process is reaped, so the status is kept here and not waited for again. A timeout of 0
        // skips the loop and kills at once.
        ended = waitpid(m_state->process.pid, &status, WNOHANG) == m_state->process.pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(m_state->process.pid, SIGKILL);
        waitpid(m_state->process.pid, &status, 0);
    }
    // The outputs close once the process (and anything it started) is gone.
    m_state->reader.join();
    m_state->result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result = m_state->result;
    return ended;
}

void InteractiveProcess::signal(int signalNumber) {
    // Call this before a finishing call: once the process is reaped, its id may belong to another
    // one.
    kill(m_state->process.pid, signalNumber);
}

ProcessResult InteractiveProcess::finishWithInputOpen() {
    // The reader ends when the process has closed both outputs, that is when it has ended.
    m_state->reader.join();
    m_state->result.exitCode = waitForExit(m_state->process.pid);
    closeFd(m_state->process.inFd);
    return m_state->result;
}

bool waitForLine(const std::string& path, const std::function<bool(const std::string&)>& predicate,
                 int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The file is read at least once, even with a timeout of 0, and need not exist yet. Each round
    // starts from its first line, so the predicate meets the same lines again and should not count
    // them.
    do {
        for (const std::string& line : readLines(path)) {
            if (predicate(line))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string toolPath() {
    return std::string(VRD_BIN_DIR) + "/vrdisptest";
}

std::map<std::string, std::string> SimFiles::env() const {
    std::map<std::string, std::string> variables = {
        {"ZVAPI_SIM_STATE", state},
        {"ZVAPI_SIM_TRACE", trace},
        {"D3D12_DEBUG_LOG", debugLog},
    };
    // Otherwise the variable is absent from the run, since spawnProcess also drops an inherited
    // one.
    if (useConfig)
        variables["ZVAPI_SIM_CONFIG"] = config;
    return variables;
}

}  // namespace vrdtest
