/*
 * Passes lines from callers to a file through one string guarded by a mutex. Add appends and wakes
 * the thread; Run swaps the whole string out and writes it with the lock released. Close sets a
 * flag and joins, after Run has written what was still pending.
 */
#include "present/BackgroundLineWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

BackgroundLineWriter::BackgroundLineWriter(std::string path) : m_path(std::move(path)) {
    if (On())
        m_thread = std::thread([this] { Run(); });
}

BackgroundLineWriter::~BackgroundLineWriter() {
    Close();
}

void BackgroundLineWriter::Add(const std::string& line) {
    if (!On())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_closing || m_failed)
            return;
        m_pending += line;
        m_pending += '\n';
    }
    m_added.notify_one();
}

void BackgroundLineWriter::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_added.notify_one();
    // Not joinable when the writer is off or already closed, so the destructor may follow an
    // explicit Close.
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundLineWriter::Fail(const char* what) {
    // Saved first, since fprintf may change errno.
    const int error = errno;
    std::fprintf(stderr, "VRDISPTEST_TIMING: %s %s: %s; the timing log stops here.\n", what, m_path.c_str(),
                 std::strerror(error));
    std::lock_guard lock(m_mutex);
    m_failed = true;
    m_pending.clear();
}

void BackgroundLineWriter::Run() {
    FILE* file = std::fopen(m_path.c_str(), "wb");
    if (file == nullptr) {
        Fail("cannot open");
        return;
    }
    std::string batch;
    for (;;) {
        bool closing = false;
        {
            std::unique_lock lock(m_mutex);
            m_added.wait(lock, [&] { return m_closing || !m_pending.empty(); });
            batch.swap(m_pending);
            // Read under the same lock as the swap: Add takes nothing once m_closing is set, so
            // this batch is the last.
            closing = m_closing;
        }
        // Flushed per batch, so the file can be followed while the test runs and a full disk shows at once.
        if (!batch.empty() &&
            (std::fwrite(batch.data(), 1, batch.size(), file) != batch.size() || std::fflush(file) != 0)) {
            Fail("cannot write");
            break;
        }
        batch.clear();
        if (closing)
            break;
    }
    // Only this thread sets m_failed, so it reads it without the lock; the test prevents a second
    // report.
    if (std::fclose(file) != 0 && !m_failed)
        Fail("cannot write");
}
