// zvsim's reading of a trace file, a line at a time: only a regular file is read (a folder, a FIFO or
// a device is refused at once, never waited on), and a line is capped in length, so no input can
// hang the reader or make it hold the whole file in one line.
#pragma once

#include <cstddef>
#include <string>

namespace zvsim {

class TraceReader;

class TraceLines {
  public:
    // Far longer than any line the driver writes (a few hundred bytes).
    static constexpr size_t kMaxLine = size_t(1) << 20;

    TraceLines() = default;
    ~TraceLines();
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // Empty when the file is open, else why not ("No such file or directory", "Is a directory", ...).
    std::string Open(const std::string& path);

    enum class Next {
        Line,       // a whole line, without its end, in `line`
        NoMoreYet,  // the file ends here for now; what follows the last line end is in Pending()
        TooLong,    // more than kMaxLine bytes without a line end
        Failed,     // the read failed: Error() says why
    };
    Next Read(std::string& line);
    const std::string& Pending() const { return m_pending; }
    size_t LineNumber() const { return m_lineNumber; }  // of the line Read last returned
    const std::string& Error() const { return m_error; }

  private:
    int m_fd = -1;
    std::string m_pending;
    size_t m_searched = 0;  // bytes of m_pending already known to hold no line end
    size_t m_lineNumber = 0;
    std::string m_error;
};

// Reads a whole trace into `reader`. False with one line's text in `problem` ("<path>: ...") when the
// file cannot be read, a line is not a trace line (the last one cut short included), or the file
// holds no trace lines at all.
bool ReadTrace(const std::string& path, TraceReader& reader, std::string& problem);

}  // namespace zvsim
