// The driver's periodic frame notifier as the worker drives it: created with the first period of a
// cycle of four, moved to the next period after every presented frame, destroyed at the end.
#pragma once

#include <windows.h>

#include <cstdint>

class FrameNotifier {
  public:
    FrameNotifier(const char* reporter, uint32_t displayId) : m_reporter(reporter), m_displayId(displayId) {}

    // Queries support and creates the notifier; false (reported) when either step failed. The notifier
    // is created even when support is denied, as the driver may still hand one out.
    bool Create();
    // Waits up to a second for the next tick; a time-out is reported.
    void WaitForTick();
    // Moves the notifier on to the next period of the cycle.
    void AdvancePeriod();
    // Re-arms the tick event (present-event pacing only).
    void ResetTick();
    // Destroys the notifier if one was created; false (reported) when the driver refused.
    bool Destroy();

  private:
    static constexpr uint32_t kPeriods[4] = {30000, 35000, 40000, 45000};
    static constexpr uint32_t kUserValue = 0xABCD1234;

    const char* m_reporter;
    uint32_t m_displayId;
    uint32_t m_periodIndex = 1;
    uint64_t m_notifier = 0;
    HANDLE m_event = nullptr;
};
