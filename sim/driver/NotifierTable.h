// Periodic frame notifiers: each owns a manual-reset event that is signalled every `period`
// microseconds, from absolute deadlines. A new period takes effect at the next tick: the tick already
// due comes as planned, the ones after it follow the new period.
#pragma once

#include "sim/timing/Clock.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

class NotifierTable {
  public:
    // Periods outside this range are refused: shorter would busy the driver, longer overflow the clock.
    static constexpr uint64_t kMinPeriodUs = 1'000;
    static constexpr uint64_t kMaxPeriodUs = 3'600'000'000;

    struct Created {
        uint64_t handle;
        HANDLE event;
    };

    NotifierTable() = default;
    ~NotifierTable();  // closes the events of notifiers never destroyed
    NotifierTable(const NotifierTable&) = delete;
    NotifierTable& operator=(const NotifierTable&) = delete;

    static bool ValidPeriod(uint64_t periodUs);
    // None when the event cannot be created. The first tick is one period after `now`.
    std::optional<Created> Create(uint64_t periodUs, Clock::time_point now);
    bool Update(uint64_t handle, uint64_t periodUs);
    // Closes the notifier's event.
    bool Destroy(uint64_t handle);
    size_t Count() const;
    // Destroys every notifier.
    void Clear();

    // Signals every notifier whose tick is due by `now`; returns the next tick of any.
    std::optional<Clock::time_point> Advance(Clock::time_point now);

  private:
    struct Notifier {
        std::chrono::microseconds period;
        HANDLE event;
        Clock::time_point nextTick;
    };

    mutable std::mutex m_mutex;
    std::map<uint64_t, Notifier> m_notifiers;
    uint64_t m_created = 0;
};

}  // namespace sim
