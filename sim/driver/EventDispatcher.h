// Event callbacks: the registrations, and the driver thread that plays the scripted events and
// calls the callbacks. Callbacks never run on the caller's thread and no lock is held while one
// runs, so a callback may call back into the driver. Once Unregister returns, that registration's
// callback is neither running (unless Unregister was called from inside it) nor called again.
#pragma once

#include "sim/config/Config.h"
#include "sim/trace/Trace.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sim {

class EventDispatcher {
  public:
    struct Delivery {
        uint32_t eventType;  // ZvEventType
        uint32_t displayId;
        int32_t value;
    };
    // Applies a scripted event to the driver's state; returns what the callbacks are told, if anything.
    using Apply = std::function<std::optional<Delivery>(const EventConfig&)>;

    // Events with afterMs are timed from the first registration; afterPresents events play once
    // that many presents have been counted, registered callbacks or not.
    EventDispatcher(const std::vector<EventConfig>& script, Apply apply, Trace& trace);
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Returns a non-zero handle never given out before by this dispatcher.
    uint64_t Register(uint32_t eventType, ZvEventCallback callback, uint64_t callbackParam);
    bool Unregister(uint64_t handle);
    size_t RegistrationCount() const;
    // The driver has accepted `total` presents so far.
    void PresentsCounted(uint64_t total);
    // Ends the thread; events not played by then are dropped. Registrations stay (they are leaks).
    void Stop();

  private:
    struct Registration {
        uint32_t eventType;
        ZvEventCallback callback;
        uint64_t callbackParam;
    };

    void Run();
    // Starts the thread if it is not running; called with m_mutex held.
    void StartThread();
    void Play(const EventConfig& event);
    void Deliver(const EventConfig& event, const Delivery& delivery);

    Apply m_apply;
    Trace& m_trace;
    std::vector<EventConfig> m_timed;    // by afterMs, script order among equals
    std::vector<EventConfig> m_counted;  // by afterPresents, script order among equals
    mutable std::mutex m_mutex;
    size_t m_nextTimed = 0;
    size_t m_nextCounted = 0;
    std::deque<EventConfig> m_ready;                   // counted events due, to play in order
    std::condition_variable m_wake;                    // an event became due, or stop requested
    std::condition_variable m_delivered;               // a callback returned
    std::map<uint64_t, Registration> m_registrations;  // handle order is registration order
    uint64_t m_registered = 0;
    uint64_t m_delivering = 0;  // handle whose callback is running, or 0
    bool m_stop = false;
    std::optional<Trace::Clock::time_point> m_start;  // of the timed events: the first registration
    std::thread m_thread;
};

}  // namespace sim
