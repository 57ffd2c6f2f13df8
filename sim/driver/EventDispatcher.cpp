/*
 * Plays a script of events, some due by time and some by number of presents, on a single thread
 * started when first needed. Run picks the next due event, Play has the apply function change the
 * driver's state, and Deliver tells the matching callbacks one after another. The mutex guards the
 * queues and registrations but is released around the apply function and each callback. Unregister
 * uses m_delivering to wait out a callback in progress. After Stop no new thread is started.
 */
#include "sim/driver/EventDispatcher.h"

#include <algorithm>

namespace sim {
namespace {

// Marks handles so a stray small integer is never mistaken for one.
constexpr uint64_t kHandleTag = 0x7A76'0000'0000'0000ull;

}  // namespace

// Each event needs afterMs or afterPresents, as the sorts read them unchecked; with both set, the
// time decides. The trace is kept by reference and must outlive the dispatcher.
EventDispatcher::EventDispatcher(const std::vector<EventConfig>& script, Apply apply, Trace& trace)
    : m_apply(std::move(apply)), m_trace(trace) {
    for (const EventConfig& event : script) {
        (event.afterMs ? m_timed : m_counted).push_back(event);
    }
    std::stable_sort(m_timed.begin(), m_timed.end(),
                     [](const EventConfig& a, const EventConfig& b) { return *a.afterMs < *b.afterMs; });
    std::stable_sort(m_counted.begin(), m_counted.end(), [](const EventConfig& a, const EventConfig& b) {
        return *a.afterPresents < *b.afterPresents;
    });
    // Those due after no presents at all play at once.
    PresentsCounted(0);
}

EventDispatcher::~EventDispatcher() {
    Stop();
}

uint64_t EventDispatcher::Register(uint32_t eventType, ZvEventCallback callback, uint64_t callbackParam) {
    uint64_t handle = 0;
    {
        std::lock_guard lock(m_mutex);
        // The counter is raised before use, so the first handle is 0x7A76000000000001. No handle
        // is 0, which m_delivering uses for "none".
        handle = kHandleTag | ++m_registered;
        m_registrations[handle] = {eventType, callback, callbackParam};
        // Set once and not reset: unregistering everything and registering again does not restart
        // the timed events.
        if (!m_start) {
            m_start = Trace::Clock::now();
            StartThread();
        }
    }
    m_wake.notify_all();
    return handle;
}

// The erase comes first, so Deliver cannot start this callback any more; the wait then covers one
// already running, up to its trace line. The caller must therefore hold no lock that the callback
// needs. An unknown handle returns false without waiting.
bool EventDispatcher::Unregister(uint64_t handle) {
    std::unique_lock lock(m_mutex);
    if (m_registrations.erase(handle) == 0) {
        return false;
    }
    // A callback unregistering itself must not wait for itself.
    if (std::this_thread::get_id() != m_thread.get_id()) {
        m_delivered.wait(lock, [&] { return m_delivering != handle; });
    }
    return true;
}

size_t EventDispatcher::RegistrationCount() const {
    std::lock_guard lock(m_mutex);
    return m_registrations.size();
}

// The total is cumulative and m_nextCounted only moves forward, so each event is queued once and a
// smaller total arriving late does nothing. With events after 0, 2, 2 and 5 presents, the
// constructor queues the first, a total of 2 the next two, and 5 the last.
void EventDispatcher::PresentsCounted(uint64_t total) {
    {
        std::lock_guard lock(m_mutex);
        size_t before = m_ready.size();
        for (; m_nextCounted < m_counted.size() && *m_counted[m_nextCounted].afterPresents <= total;
             ++m_nextCounted) {
            m_ready.push_back(m_counted[m_nextCounted]);
        }
        if (m_ready.size() == before) {
            return;
        }
        StartThread();
    }
    m_wake.notify_all();
}

void EventDispatcher::StartThread() {
    // The stop check keeps a late present or registration from starting a thread that nobody would
    // join.
    if (!m_thread.joinable() && !m_stop) {
        m_thread = std::thread(&EventDispatcher::Run, this);
    }
}

void EventDispatcher::Stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so Run cannot check it, miss the change and then sleep through the
        // notification.
        m_stop = true;
    }
    m_wake.notify_all();
    // A thread cannot join itself, so a Stop made from inside a callback only sets the flag.
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id()) {
        m_thread.join();
    }
}

void EventDispatcher::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Counted events go ahead of timed ones. Each pass plays at most one event, then looks at
        // m_stop again.
        if (!m_ready.empty()) {
            EventConfig event = m_ready.front();
            m_ready.pop_front();
            lock.unlock();
            Play(event);
            lock.lock();
            continue;
        }
        if (!m_start || m_nextTimed == m_timed.size()) {
            // No predicate is needed: after any wake-up, spurious or not, the loop examines
            // everything afresh.
            m_wake.wait(lock);
            continue;
        }
        // Absolute deadlines from the first registration: a slow callback delays, never shifts, the rest.
        auto due = *m_start + std::chrono::milliseconds(*m_timed[m_nextTimed].afterMs);
        if (Trace::Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        EventConfig event = m_timed[m_nextTimed++];
        lock.unlock();
        Play(event);
        lock.lock();
    }
}

void EventDispatcher::Play(const EventConfig& event) {
    if (std::optional<Delivery> delivery = m_apply(event)) {
        Deliver(event, *delivery);
    }
}

void EventDispatcher::Deliver(const EventConfig& event, const Delivery& delivery) {
    // Handles are collected first, so callbacks may register and unregister while the delivery
    // goes on. One registered meanwhile does not get this event.
    std::vector<uint64_t> handles;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [handle, registration] : m_registrations) {
            if (registration.eventType == delivery.eventType) {
                handles.push_back(handle);
            }
        }
    }
    for (uint64_t handle : handles) {
        Registration registration;
        {
            // Looking up the registration and marking it as delivering happen under one lock, so
            // Unregister either removes it before the call or sees it running and waits.
            std::lock_guard lock(m_mutex);
            auto it = m_registrations.find(handle);
            if (m_stop || it == m_registrations.end()) {
                continue;  // unregistered by an earlier callback, or shutting down
            }
            registration = it->second;
            m_delivering = handle;
        }
        registration.callback(delivery.displayId, delivery.value, registration.callbackParam);
        // Written after the callback returns, so whatever it printed comes before the line.
        nlohmann::ordered_json line;
        line["event"] = {{"type", EventKindName(event.kind)},
                         {"display", event.display},
                         {"displayId", delivery.displayId},
                         {"value", delivery.value},
                         {"handle", handle}};
        m_trace.Write(line);
        {
            std::lock_guard lock(m_mutex);
            m_delivering = 0;
        }
        m_delivered.notify_all();
    }
}

}  // namespace sim
