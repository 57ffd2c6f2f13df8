/*
 * Turns a trace file into whole lines and feeds them to a TraceReader. Open must succeed before
 * Read, which gathers 64 KiB chunks in m_pending and cuts one line off its front per call.
 * Reaching the end of the file is not final: the unfinished tail stays in m_pending, so a caller
 * following a growing file simply calls Read again. ReadTrace instead takes the file as finished
 * at that point, hands over the tail as the last line and stops at the first refusal.
 */
#include "zvsim/TraceLines.h"

#include "zvsim/TraceReport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvsim {

TraceLines::~TraceLines() {
    if (m_fd >= 0)
        close(m_fd);
}

std::string TraceLines::Open(const std::string& path) {
    // Non-blocking, so a FIFO without a writer cannot hold the open up; its type is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info;
    std::string refused;
    if (fstat(fd, &info) != 0)
        refused = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        refused = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode))
        refused = "not a regular file (a FIFO, a socket or a device)";
    if (!refused.empty()) {
        close(fd);
        return refused;
    }
    m_fd = fd;
    return "";
}

TraceLines::Next TraceLines::Read(std::string& line) {
    for (;;) {
        // Only bytes added since the last search are looked at, so a long line arriving in many
        // chunks is not scanned from its start each time.
        const size_t end = m_pending.find('\n', m_searched);
        if (end != std::string::npos) {
            line.assign(m_pending, 0, end);
            m_pending.erase(0, end + 1);
            m_searched = 0;
            ++m_lineNumber;
            return Next::Line;
        }
        m_searched = m_pending.size();
        // Tested once no line end was found and before reading more, so m_pending never grows past
        // kMaxLine plus one buffer.
        if (m_pending.size() > kMaxLine)
            return Next::TooLong;
        char buffer[65536];
        const ssize_t count = read(m_fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            m_error = std::strerror(errno);
            return Next::Failed;
        }
        if (count == 0)
            return Next::NoMoreYet;
        m_pending.append(buffer, size_t(count));
    }
}

bool ReadTrace(const std::string& path, TraceReader& reader, std::string& problem) {
    TraceLines lines;
    if (std::string error = lines.Open(path); !error.empty()) {
        problem = path + ": " + error;
        return false;
    }
    std::string line, why;
    for (;;) {
        switch (lines.Read(line)) {
            case TraceLines::Next::Line:
                if (!reader.AddLine(line, &why)) {
                    problem = path;
                    problem += ": line " + std::to_string(lines.LineNumber());
                    problem += ": " + why;
                    return false;
                }
                continue;
            case TraceLines::Next::TooLong:
                // LineNumber counts the whole lines cut off so far, so the unfinished one is the
                // next.
                problem = path + ": line " + std::to_string(lines.LineNumber() + 1) + " is longer than " +
                          std::to_string(TraceLines::kMaxLine) + " bytes";
                return false;
            case TraceLines::Next::Failed:
                problem = path + ": " + lines.Error();
                return false;
            case TraceLines::Next::NoMoreYet:
                // This leaves only the switch; the break below it ends the loop, which a good line
                // skips with continue.
                break;
        }
        break;
    }
    // A last line without its end is read as it is: a whole line, or one cut short (a full disk).
    if (!lines.Pending().empty() && !reader.AddLine(lines.Pending(), &why)) {
        problem = path + ": line " + std::to_string(lines.LineNumber() + 1) +
                  " (the last, without a line end): " + why;
        return false;
    }
    if (!reader.sawTraceLines()) {
        problem = path + ": no trace lines";
        return false;
    }
    return true;
}

}  // namespace zvsim
