// Lines appended to a file by a thread of its own, so whoever adds a line never waits for the disk.
// The file is opened (truncated) on that thread. The first failure to open or write is reported once
// on standard error; from then on lines are dropped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class BackgroundLineWriter {
  public:
    // `path` empty: off, every Add is dropped and no thread runs.
    explicit BackgroundLineWriter(std::string path);
    // Close().
    ~BackgroundLineWriter();
    BackgroundLineWriter(const BackgroundLineWriter&) = delete;
    BackgroundLineWriter& operator=(const BackgroundLineWriter&) = delete;

    bool On() const { return !m_path.empty(); }
    // `line` without its line end. Takes a lock and copies, no I/O.
    void Add(const std::string& line);
    // Writes what is left, closes the file and ends the thread; later lines are dropped.
    void Close();

  private:
    void Run();
    // Once: "<path>: <reason>" on standard error.
    void Fail(const char* what);

    const std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::string m_pending;  // whole lines, each with its line end
    bool m_closing = false;
    bool m_failed = false;
    std::thread m_thread;
};
