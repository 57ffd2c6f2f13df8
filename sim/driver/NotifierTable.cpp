/*
 * Keeps the notifiers in a map under one mutex, so they can be created, changed and destroyed
 * while another thread advances them. Advance sets the events that are due, moves their deadlines
 * on and returns the earliest deadline, or none when the table is empty. The table owns the event
 * handles it gives out and closes them itself.
 */
#include "sim/driver/NotifierTable.h"

namespace sim {
namespace {

// Marks handles so a stray number is never taken for one.
constexpr uint64_t kHandleTag = 0x7A76'4E00'0000'0000ull;

}  // namespace

NotifierTable::~NotifierTable() {
    Clear();
}

void NotifierTable::Clear() {
    std::lock_guard lock(m_mutex);
    for (auto& [handle, notifier] : m_notifiers) {
        CloseHandle(notifier.event);
    }
    m_notifiers.clear();
}

bool NotifierTable::ValidPeriod(uint64_t periodUs) {
    return periodUs >= kMinPeriodUs && periodUs <= kMaxPeriodUs;
}

// The period is not checked here or in Update: it must have passed ValidPeriod, because Advance
// divides by it.
std::optional<NotifierTable::Created> NotifierTable::Create(uint64_t periodUs, Clock::time_point now) {
    // Manual-reset and initially unset; the table sets it but does not reset it, which is left to
    // whoever waits on it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    // The counter only goes up, so the handle of a destroyed notifier does not come back for a new
    // one.
    uint64_t handle = kHandleTag | ++m_created;
    std::chrono::microseconds period(periodUs);
    m_notifiers[handle] = {period, event, now + period};
    return Created{handle, event};
}

bool NotifierTable::Update(uint64_t handle, uint64_t periodUs) {
    std::lock_guard lock(m_mutex);
    auto it = m_notifiers.find(handle);
    if (it == m_notifiers.end()) {
        return false;
    }
    it->second.period = std::chrono::microseconds(periodUs);
    return true;
}

bool NotifierTable::Destroy(uint64_t handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_notifiers.find(handle);
    if (it == m_notifiers.end()) {
        return false;
    }
    CloseHandle(it->second.event);
    m_notifiers.erase(it);
    return true;
}

size_t NotifierTable::Count() const {
    std::lock_guard lock(m_mutex);
    return m_notifiers.size();
}

std::optional<Clock::time_point> NotifierTable::Advance(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    std::optional<Clock::time_point> next;
    for (auto& [handle, notifier] : m_notifiers) {
        if (notifier.nextTick <= now) {
            SetEvent(notifier.event);
            // Ticks missed while the driver was held up are not made up: the event is already set.
            auto behind = (now - notifier.nextTick) / notifier.period;
            // Whole periods keep the ticks on their original grid and put the next one after
            // `now`: with a 10 ms period, a tick due at 100 ms and handled at 125 gives behind = 2
            // and a next tick at 130.
            notifier.nextTick += notifier.period * (behind + 1);
        }
        if (!next || notifier.nextTick < *next) {
            next = notifier.nextTick;
        }
    }
    return next;
}

}  // namespace sim
