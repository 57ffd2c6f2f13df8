// Event callbacks: scripted events reach the registrations of their type on the driver's own
// thread, hot-plug changes what is listed, and unregistering is safe at any moment.
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <functional>

using namespace simtest;

namespace {

constexpr uint32_t kSecondDisplayId = kDefaultDisplayId + 1;

json Event(const char* type, int display, int value, int afterMs) {
    return json{{"type", type}, {"display", display}, {"value", value}, {"afterMs", afterMs}};
}

json TwoDisplaysWith(const json& events) {
    return json{{"displays", json::array({json::object(), json::object()})}, {"events", events}};
}

// A callback that runs `body` and then logs the call.
struct Probe {
    std::function<void(uint32_t displayId, int32_t value)> body;
    CallbackLog log;

    static void Callback(uint32_t displayId, int32_t value, uint64_t param) {
        Probe* probe = reinterpret_cast<Probe*>(param);
        probe->body(displayId, value);
        probe->log.Add(displayId, value);
    }
    EventRegistration Registration(uint32_t eventType) {
        EventRegistration registration{};
        registration.eventType = eventType;
        registration.callbackParam = reinterpret_cast<uintptr_t>(this);
        registration.callback = &Probe::Callback;
        return registration;
    }
};

uint64_t Register(sim::Driver& driver, EventRegistration registration) {
    uint64_t handle = 0;
    EXPECT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), 0);
    return handle;
}

std::vector<std::pair<uint32_t, int32_t>> Calls(const CallbackLog& log) {
    std::vector<std::pair<uint32_t, int32_t>> calls;
    for (const CallbackLog::Call& call : log.calls()) {
        calls.emplace_back(call.displayId, call.value);
    }
    return calls;
}

// Holds the event thread in the callback of the first event until opened, so the registrations
// made meanwhile all see the events that follow.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    Probe probe;

    Gate() {
        probe.body = [this](uint32_t, int32_t) {
            entered = true;
            while (!open) {
                std::this_thread::yield();
            }
        };
    }
    // Registers the gate as the first registration and waits until it holds the thread.
    void Close(sim::Driver& driver, uint32_t eventType) {
        EventRegistration registration = probe.Registration(eventType);
        uint64_t handle = 0;
        ASSERT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), 0);
        while (!entered) {
            std::this_thread::yield();
        }
    }
};

TEST(SimEvents, ReachEveryRegistrationOfTheirTypeOnADriverThread) {
    CallbackLog hotplug, linkFailed, status, statusToo;
    Gate gate;
    DriverHarness sim(TwoDisplaysWith(
        json::array({Event("hdcpLinkFailed", 0, 0, 0), Event("hdcpLinkFailed", 1, -1, 0),
                     Event("hdcpStatus", 0, 255, 5), Event("unplug", 0, 9, 10), Event("plug", 0, 9, 20)})));
    gate.Close(sim.driver(), ZV_EVENT_TYPE_HDCP_LINK_FAILED);
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, hotplug));
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HDCP_LINK_FAILED, linkFailed));
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HDCP_STATUS, status));
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HDCP_STATUS, statusToo));
    gate.open = true;

    ASSERT_TRUE(hotplug.WaitForCalls(2));
    ASSERT_TRUE(linkFailed.WaitForCalls(1));
    ASSERT_TRUE(status.WaitForCalls(1));
    ASSERT_TRUE(statusToo.WaitForCalls(1));
    using Call = std::pair<uint32_t, int32_t>;
    EXPECT_THAT(Calls(hotplug), testing::ElementsAre(Call{kDefaultDisplayId, 0}, Call{kDefaultDisplayId, 1}))
        << "plug and unplug pass 1 and 0, not the scripted value";
    EXPECT_THAT(Calls(linkFailed), testing::ElementsAre(Call{kSecondDisplayId, -1}));
    EXPECT_THAT(Calls(status), testing::ElementsAre(Call{kDefaultDisplayId, 255}));
    EXPECT_THAT(Calls(statusToo), testing::ElementsAre(Call{kDefaultDisplayId, 255}));
    EXPECT_EQ(gate.probe.log.calls().size(), 2u) << "both link failures";
    for (const CallbackLog* log : {&hotplug, &linkFailed, &status}) {
        EXPECT_NE(log->calls()[0].thread, std::this_thread::get_id());
    }
}

// The callback itself asks the driver what is listed: unplug has already taken the display away.
TEST(SimEvents, UnplugHidesTheDisplayUntilPlug) {
    // What the callbacks touch outlives the driver, whose thread is joined first.
    std::vector<std::vector<uint32_t>> listed;  // written by the callback only
    Probe probe;
    DriverHarness sim(TwoDisplaysWith(json::array({Event("unplug", 0, 0, 0), Event("plug", 0, 0, 10)})));
    sim::Driver& driver = sim.driver();
    probe.body = [&](uint32_t, int32_t) { listed.push_back(ListedIds(driver)); };
    Register(driver, probe.Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG));
    ASSERT_TRUE(probe.log.WaitForCalls(2));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_THAT(listed[0], testing::ElementsAre(kSecondDisplayId));
    EXPECT_THAT(listed[1], testing::ElementsAre(kDefaultDisplayId, kSecondDisplayId));
}

TEST(SimEvents, AreTimedFromTheFirstRegistration) {
    CallbackLog log;
    DriverHarness sim(TwoDisplaysWith(json::array({Event("hdcpStatus", 0, 1, 200)})));
    sim::Driver& driver = sim.driver();
    // Set-up, not a measurement: were events timed from the driver's start, this one would be
    // overdue by the time of the registration and arrive at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Register(driver, Registration(ZV_EVENT_TYPE_HDCP_STATUS, log));
    ASSERT_TRUE(log.WaitForCalls(1));
    driver.Shutdown();  // the event line follows the callback's return
    int64_t registeredUs = -1, deliveredUs = -1;
    for (const json& line : sim.TraceLines()) {
        if (line.value("op", "") == "zvRegisterEventCallback") {
            registeredUs = line["t_us"];
        }
        if (line.contains("event")) {
            deliveredUs = line["t_us"];
        }
    }
    ASSERT_GE(registeredUs, 0);
    ASSERT_GE(deliveredUs, 0);
    // The 200 ms count from inside the registration, a moment before its trace line.
    EXPECT_GE(deliveredUs - registeredUs, 150'000);
}

TEST(SimEvents, AfterPresentsEventsWaitForPresents) {
    json events = json::array({{{"type", "unplug"}, {"afterPresents", 1}}, Event("hdcpStatus", 0, 3, 0)});
    CallbackLog hotplug, status;
    DriverHarness sim(TwoDisplaysWith(events));
    // The status callback first: its event is due as soon as the first registration is made.
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HDCP_STATUS, status));
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, hotplug));
    ASSERT_TRUE(status.WaitForCalls(1));
    sim.driver().Shutdown();
    EXPECT_TRUE(hotplug.calls().empty());
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId, kSecondDisplayId));
}

// An unregistration that arrives while its callback runs waits for the callback to return, and
// the callback is not called again once it has returned.
TEST(SimEvents, UnregisterDuringDeliveryWaitsForTheCallback) {
    std::atomic<bool> entered{false}, release{false}, unregistered{false};
    std::atomic<bool> calledAfterUnregister{false}, returnedAfterUnregister{false};
    Probe blocking;
    CallbackLog witness;  // sees the second event only
    DriverHarness sim(
        TwoDisplaysWith(json::array({Event("hdcpStatus", 0, 1, 0), Event("hdcpStatus", 0, 2, 0)})));
    sim::Driver& driver = sim.driver();
    blocking.body = [&](uint32_t, int32_t) {
        calledAfterUnregister = calledAfterUnregister || unregistered;
        entered = true;
        while (!release) {
            std::this_thread::yield();
        }
        returnedAfterUnregister = returnedAfterUnregister || unregistered;
    };
    // The first registration starts the clock: the first event finds only this one.
    uint64_t handle = Register(driver, blocking.Registration(ZV_EVENT_TYPE_HDCP_STATUS));
    while (!entered) {
        std::this_thread::yield();
    }
    Register(driver, Registration(ZV_EVENT_TYPE_HDCP_STATUS, witness));
    std::thread unregistering([&] {
        EXPECT_EQ(driver.ZvUnregisterEventCallback(handle), 0);
        unregistered = true;
    });
    // Give the unregistration a chance to arrive while the callback still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
    unregistering.join();
    ASSERT_TRUE(witness.WaitForCalls(1));
    EXPECT_FALSE(returnedAfterUnregister) << "Unregister returned while its callback was running";
    EXPECT_FALSE(calledAfterUnregister);
    EXPECT_EQ(witness.calls().size(), 1u);
}

TEST(SimEvents, ACallbackMayUnregisterItself) {
    Gate gate;
    uint64_t handle = 0;
    std::vector<ZvStatus> statuses;  // written by the callback only
    Probe self;
    CallbackLog witness;
    DriverHarness sim(TwoDisplaysWith(json::array(
        {Event("hdcpLinkFailed", 0, 0, 0), Event("hdcpStatus", 0, 1, 0), Event("hdcpStatus", 0, 2, 0)})));
    sim::Driver& driver = sim.driver();
    gate.Close(driver, ZV_EVENT_TYPE_HDCP_LINK_FAILED);
    self.body = [&](uint32_t, int32_t) { statuses.push_back(driver.ZvUnregisterEventCallback(handle)); };
    handle = Register(driver, self.Registration(ZV_EVENT_TYPE_HDCP_STATUS));
    Register(driver, Registration(ZV_EVENT_TYPE_HDCP_STATUS, witness));
    gate.open = true;
    ASSERT_TRUE(witness.WaitForCalls(2));
    EXPECT_THAT(statuses, testing::ElementsAre(0));
    EXPECT_EQ(self.log.calls().size(), 1u);
}

TEST(SimEvents, HandlesAreUniqueAndOnlyGivenBackOnce) {
    DriverHarness sim;
    CallbackLog log;
    std::vector<uint64_t> handles;
    for (uint32_t type : {3u, 4u, 5u, 3u}) {
        handles.push_back(Register(sim.driver(), Registration(type, log)));
    }
    EXPECT_THAT(handles, testing::Each(testing::Ne(0u)));
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end());

    EXPECT_EQ(sim.driver().ZvUnregisterEventCallback(handles[0]), 0);
    EXPECT_EQ(sim.driver().ZvUnregisterEventCallback(handles[0]), sim::kStatusInvalidHandle);
    EXPECT_EQ(sim.driver().ZvUnregisterEventCallback(0), sim::kStatusInvalidHandle);
    EXPECT_EQ(sim.driver().ZvUnregisterEventCallback(handles[1] + 100), sim::kStatusInvalidHandle);
    uint64_t again = Register(sim.driver(), Registration(3, log));
    EXPECT_THAT(handles, testing::Not(testing::Contains(again))) << "never reused";
}

TEST(SimEvents, UnknownEventTypesAreRefused) {
    DriverHarness sim;
    CallbackLog log;
    for (uint32_t type : {0u, 1u, 2u, 6u, 0xFFFFFFFFu}) {
        EventRegistration registration = Registration(type, log);
        uint64_t handle = 0;
        EXPECT_EQ(sim.driver().ZvRegisterEventCallback(&registration, &handle), sim::kStatusInvalidArgument)
            << type;
        EXPECT_EQ(handle, 0u);
    }
}

// Shutting down (library unload) with events still far off ends the thread at once.
TEST(SimEvents, ShutdownDoesNotWaitForPendingEvents) {
    CallbackLog log;
    DriverHarness sim(TwoDisplaysWith(json::array({Event("unplug", 0, 0, 600'000)})));
    Register(sim.driver(), Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, log));
    sim.driver().Shutdown();  // hangs the test on failure
    EXPECT_TRUE(log.calls().empty());
}

}  // namespace
