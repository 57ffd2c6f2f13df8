// Helpers shared by the test suites: temporary folders, files, and running the built tool.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace vrdtest {

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// The lines of a file (without line ends); empty when it does not exist.
std::vector<std::string> readLines(const std::string& path);

struct ProcessResult {
    std::string out;
    std::string err;
    int exitCode = -1;  // the exit status, or 128 + signal number when killed by a signal
};

// Runs `program` with `args`, the current environment less every variable the tool or the simulated
// driver reads, plus `env`; feeds `input` to its standard input and collects both output streams.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input = "");

// A running process whose standard input is fed step by step, e.g. keys sent once the driver's trace
// shows frames on the display. Both outputs are collected in the background.
class InteractiveProcess {
  public:
    InteractiveProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env);
    ~InteractiveProcess();
    InteractiveProcess(const InteractiveProcess&) = delete;
    InteractiveProcess& operator=(const InteractiveProcess&) = delete;

    void send(const std::string& text);
    // Sends a signal (SIGINT as Ctrl-C would).
    void signal(int signalNumber);
    // Closes standard input and waits for the process to end.
    ProcessResult finish();
    // The same, but a process still running after `timeoutMs` is killed (SIGKILL, so its exit code
    // is 137) and false is returned: a hang is a finding, not a stuck test. With `inputOpen` standard
    // input stays open meanwhile: the process must end on its own.
    bool finishWithin(int timeoutMs, ProcessResult& result, bool inputOpen = false);
    // Waits for the process to end on its own, standard input still open, then closes it.
    ProcessResult finishWithInputOpen();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Polls `path` until one of its lines satisfies `predicate` or `timeoutMs` passes; true when found.
bool waitForLine(const std::string& path, const std::function<bool(const std::string&)>& predicate,
                 int timeoutMs = 10000);

// The built vrdisptest executable.
std::string toolPath();

// Paths of the files the simulated driver reads and writes, in one temporary folder; `env()` names
// them for a run of the tool.
struct SimFiles {
    TempDir dir;
    std::string config = dir.file("config.json");
    std::string state = dir.file("state.json");
    std::string trace = dir.file("trace.jsonl");
    std::string debugLog = dir.file("d3d12-debug.log");
    // Without a configuration file the driver uses its built-in one.
    bool useConfig = false;

    void setConfig(const std::string& json) {
        writeFile(config, json);
        useConfig = true;
    }
    std::map<std::string, std::string> env() const;
};

}  // namespace vrdtest
