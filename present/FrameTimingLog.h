// The worker's own timing record, written when VRDISPTEST_TIMING names a file: a first line with the
// mode, then one JSON line per frame with when each step of the frame began or ended, lines marking
// pauses and resumes, and one for the end. Times are microseconds from the log's creation, from
// QueryPerformanceCounter. Lines are formatted in memory and handed to a writer thread, so the frame
// loop does no file I/O. Every call does nothing when the variable is unset.
#pragma once

#include <windows.h>

#include <cstdint>

#include "present/BackgroundLineWriter.h"
#include "zvapi/ZvapiTypes.h"

class FrameTimingLog {
  public:
    // The moments of one frame, in the order the worker reaches them.
    enum Moment { kTickEnd, kRenderStart, kRenderEnd, kPresentStart, kPresentEnd, kEventEnd, kMomentCount };

    // Reads VRDISPTEST_TIMING; now is time 0.
    FrameTimingLog();
    bool On() const { return m_writer.On(); }

    // The first line: the mode the test set (its vblank period), how frames are paced and presented,
    // and whether the GPU's time is measured.
    void Start(uint64_t displayId, const ZV_DIRECT_MODE_INFO& mode, bool queued, bool notify, bool gpuTimed);
    void Mark(Moment moment);
    // The frame's line, from the moments marked since the last one. `gpuMicroseconds` < 0: not measured.
    void EndFrame(uint32_t target, ZvStatus presentStatus, bool eventTimedOut, double gpuMicroseconds);
    // A pause line when the worker starts resting, a resume line when it renders again.
    void SetPaused(bool paused);
    // The end line; then the file is written out and closed.
    void End();

  private:
    int64_t MicrosecondsNow() const;

    BackgroundLineWriter m_writer;
    LARGE_INTEGER m_frequency = {};
    LARGE_INTEGER m_start = {};
    int64_t m_moments[kMomentCount] = {};
    bool m_marked[kMomentCount] = {};
    uint64_t m_frames = 0;
    bool m_paused = false;
};
