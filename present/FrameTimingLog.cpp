/*
 * Formats timing events as JSON lines and passes them to m_writer, whose On() gates every
 * recording call. Mark fills one slot per moment, and EndFrame turns the filled slots into a line
 * and empties them, so a frame's marks must precede its EndFrame. Start comes first and End last,
 * because End closes the writer. The slots, frame count and pause flag are unguarded, so calls
 * must not overlap between threads.
 */
#include "present/FrameTimingLog.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// Empty when unset (or empty: Windows cannot hold an empty variable).
std::string TimingPathFromEnvironment() {
    const DWORD size = GetEnvironmentVariableA("VRDISPTEST_TIMING", nullptr, 0);  // with the terminator
    if (size == 0)
        return {};
    std::string path(size, '\0');
    const DWORD length = GetEnvironmentVariableA("VRDISPTEST_TIMING", path.data(), size);
    // On success the second call returns the length without the terminator: for "a.txt" size is 6
    // and length 5, so the spare null is cut off. If the value grew between the calls, length is
    // the larger size now required, and the path becomes empty instead of holding an incomplete
    // read.
    path.resize(length < size ? length : 0);
    return path;
}

// The keys of the moments, in Moment order.
constexpr const char* kMomentKeys[FrameTimingLog::kMomentCount] = {
    "tick_us", "render_start_us", "render_end_us", "present_start_us", "present_end_us", "event_us"};

}  // namespace

FrameTimingLog::FrameTimingLog() : m_writer(TimingPathFromEnvironment()) {
    QueryPerformanceFrequency(&m_frequency);
    QueryPerformanceCounter(&m_start);
}

int64_t FrameTimingLog::MicrosecondsNow() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart - m_start.QuadPart;
    // Whole seconds and the rest apart, so the product cannot overflow.
    const int64_t frequency = m_frequency.QuadPart;
    // With a frequency of 10000000, 25000003 ticks give 2 * 1000000 from the whole seconds and
    // 500000 from the remaining 5000003 ticks, so 2500000; fractions of a microsecond are dropped.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

void FrameTimingLog::Start(uint64_t displayId, const ZV_DIRECT_MODE_INFO& mode, bool queued, bool notify,
                           bool gpuTimed) {
    if (!On())
        return;
    // The rate is the fraction refreshRate1 / refreshRate2, so 90000 / 1000 gives 1e6 * 1000 /
    // 90000 = 11111.111 microseconds. A zero denominator counts as 1, and a zero numerator gives 0
    // instead of a division by zero.
    const double periodUs =
        mode.refreshRate1 ? 1e6 * (mode.refreshRate2 ? mode.refreshRate2 : 1) / mode.refreshRate1 : 0.0;
    char line[400];
    std::snprintf(line, sizeof line,
                  "{\"timing\":1,\"displayId\":\"0x%" PRIx64
                  "\",\"mode\":{\"width\":%u,\"height\":%u,\"refreshRate1\":%u,\"refreshRate2\":%u},"
                  "\"period_us\":%.3f,\"present\":\"%s\",\"notify\":%s,\"gpu_timed\":%s,\"t_us\":%" PRId64
                  "}",
                  displayId, mode.width, mode.height, mode.refreshRate1, mode.refreshRate2, periodUs,
                  queued ? "queued" : "event", notify ? "true" : "false", gpuTimed ? "true" : "false",
                  MicrosecondsNow());
    m_writer.Add(line);
}

void FrameTimingLog::Mark(Moment moment) {
    if (!On())
        return;
    m_moments[moment] = MicrosecondsNow();
    m_marked[moment] = true;
}

void FrameTimingLog::EndFrame(uint32_t target, ZvStatus presentStatus, bool eventTimedOut,
                              double gpuMicroseconds) {
    if (!On())
        return;
    ++m_frames;
    std::string line = "{\"frame\":" + std::to_string(m_frames) + ",\"target\":" + std::to_string(target);
    for (int moment = 0; moment < kMomentCount; ++moment) {
        // A moment the frame never reached has its key left out. Clearing the flag afterwards
        // keeps this frame's time from showing up in a later frame that skips the step.
        if (m_marked[moment])
            line += ",\"" + std::string(kMomentKeys[moment]) + "\":" + std::to_string(m_moments[moment]);
        m_marked[moment] = false;
    }
    char rest[160];
    if (gpuMicroseconds >= 0)
        std::snprintf(rest, sizeof rest, ",\"gpu_us\":%.1f", gpuMicroseconds);
    else
        std::snprintf(rest, sizeof rest, ",\"gpu_us\":null");
    line += rest;
    std::snprintf(rest, sizeof rest, ",\"present_status\":%d,\"event_timeout\":%s}",
                  static_cast<int>(presentStatus), eventTimedOut ? "true" : "false");
    line += rest;
    m_writer.Add(line);
}

void FrameTimingLog::SetPaused(bool paused) {
    // Only a change writes a line, so the caller may report its state on every pass. The flag
    // starts as false, so a resume without an earlier pause writes nothing.
    if (!On() || paused == m_paused)
        return;
    m_paused = paused;
    m_writer.Add(std::string(paused ? "{\"pause_us\":" : "{\"resume_us\":") +
                 std::to_string(MicrosecondsNow()) + "}");
}

void FrameTimingLog::End() {
    if (!On())
        return;
    m_writer.Add("{\"end_us\":" + std::to_string(MicrosecondsNow()) +
                 ",\"frames\":" + std::to_string(m_frames) + "}");
    m_writer.Close();
}
