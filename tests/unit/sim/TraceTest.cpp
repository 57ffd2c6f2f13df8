// The trace: one JSON line per operation with its arguments and status, one per delivered
// callback, and a summary at shutdown that counts what was left registered.
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

TEST(SimTrace, EveryOperationWritesOneLineWithArgumentsAndStatus) {
    DriverHarness sim;
    sim::Driver& d = sim.driver();
    ASSERT_EQ(d.DmEnable(kVendor, 0), 0);
    // Room for four although one display is expected: the trace has to record the capacity passed
    // in and the count returned as separate values.
    DisplayEntry entries[4] = {};
    uint32_t count = 4;
    ASSERT_EQ(d.DmEnumDisplays(kVendor, &count, entries, 1), 0);
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(d.ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    EdidRecord edid{};
    edid.version = EDID_RECORD_VERSION;
    ASSERT_EQ(d.ZvGetEdid(gpu, kDefaultDisplayId, &edid), 0);
    // No room and a null array ask only for the number of modes, which the trace then shows as
    // count 6.
    count = 0;
    ASSERT_EQ(d.DmGetModes(&entries[0], &count, nullptr, 0), 0);
    // Failing calls are part of the test: an operation refused for its arguments must still leave
    // a line.
    EXPECT_EQ(d.DmGetModes(&entries[0], nullptr, nullptr, 0), sim::kStatusInvalidArgument);
    EXPECT_EQ(d.DmPresentSurface(&entries[0], 7, 3, nullptr, nullptr), sim::kStatusInvalidArgument);

    // Read as plain text because parsing loses the order of the keys: the JSON library's default
    // object sorts them by name, so "stamp first" can be checked only on the raw line.
    const std::vector<std::string> raw = vrdtest::readLines(sim.tracePath);
    const std::vector<json> lines = sim.TraceLines();
    // Seven driver calls were made above, the two refused ones included.
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string& line : raw) {
        EXPECT_THAT(line, testing::StartsWith("{\"t_us\":")) << "stamp first";
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        // Equal stamps are allowed, since two quick calls can fall in the same microsecond.
        EXPECT_LE(lines[i - 1]["t_us"], lines[i]["t_us"]);
    }
    // Takes its argument by value, so the stored line keeps its stamp. The stamp differs from run
    // to run and would defeat the whole-object comparisons below, which fail on a missing key as
    // well as on an extra one.
    auto withoutStamp = [](json line) {
        line.erase("t_us");
        return line;
    };
    EXPECT_EQ(withoutStamp(lines[0]),
              json({{"op", "dmEnable"}, {"status", 0}, {"vendorId", kVendor}, {"flags", 0}}));
    EXPECT_EQ(withoutStamp(lines[1]), json({{"op", "dmEnumDisplays"},
                                            {"status", 0},
                                            {"vendorId", kVendor},
                                            {"flags", 1},
                                            {"capacity", 4},
                                            {"count", 1},
                                            {"displayIds", {kDefaultDisplayId}}}));
    EXPECT_EQ(withoutStamp(lines[2]), json({{"op", "zvGetGpuFromDisplayId"},
                                            {"status", 0},
                                            {"displayId", kDefaultDisplayId},
                                            {"gpu", gpu}}));
    EXPECT_EQ(withoutStamp(lines[3]), json({{"op", "zvGetEdid"},
                                            {"status", 0},
                                            {"gpu", gpu},
                                            {"displayId", kDefaultDisplayId},
                                            {"version", EDID_RECORD_VERSION},
                                            {"offset", 0},
                                            {"edidSize", 256}}));
    EXPECT_EQ(withoutStamp(lines[4]), json({{"op", "dmGetModes"},
                                            {"status", 0},
                                            {"which", 0},
                                            {"displayId", kDefaultDisplayId},
                                            {"capacity", 0},
                                            {"count", 6}}));
    // With a null count pointer there is no capacity to read and no count to return, so neither
    // key appears.
    EXPECT_EQ(withoutStamp(lines[5]), json({{"op", "dmGetModes"},
                                            {"status", sim::kStatusInvalidArgument},
                                            {"which", 0},
                                            {"displayId", kDefaultDisplayId}}));
    EXPECT_EQ(withoutStamp(lines[6]), json({{"op", "dmPresentSurface"},
                                            {"status", sim::kStatusInvalidArgument},
                                            {"displayId", kDefaultDisplayId},
                                            {"surface", 7},
                                            {"type", 3}}));
}

TEST(SimTrace, DeliveredCallbacksAndRemovedDevicesWriteEventLines) {
    json events = json::array({{{"type", "deviceRemoved"}, {"afterMs", 0}},
                               {{"type", "hdcpStatus"}, {"value", 255}, {"afterMs", 0}}});
    // Declared before the harness so that it is destroyed after the driver, which holds the log's
    // address as a plain integer and may call it from another thread.
    CallbackLog log;
    DriverHarness sim(json{{"events", events}});
    // Only the HDCP event has a registered callback, so one call is all there is to wait for,
    // although two events are configured.
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HDCP_STATUS, log);
    uint64_t handle = 0;
    ASSERT_EQ(sim.driver().ZvRegisterEventCallback(&registration, &handle), 0);
    ASSERT_TRUE(log.WaitForCalls(1));
    sim.driver().Shutdown();  // the event line is written once the callback has returned

    std::vector<json> eventLines;
    for (const json& line : sim.TraceLines()) {
        // The registration itself wrote an operation line, which has no "event" key and is passed
        // over.
        if (line.contains("event")) {
            eventLines.push_back(line["event"]);
        }
    }
    // The order is checked too: both events have a delay of 0 and come out as configured. The
    // removal needs no registration to be traced and counts 0 devices, as this test created none,
    // while the status line names the registration it was delivered to.
    EXPECT_THAT(eventLines, testing::ElementsAre(json({{"type", "deviceRemoved"},
                                                       {"display", 0},
                                                       {"displayId", kDefaultDisplayId},
                                                       {"devicesRemoved", 0}}),
                                                 json({{"type", "hdcpStatus"},
                                                       {"display", 0},
                                                       {"displayId", kDefaultDisplayId},
                                                       {"value", 255},
                                                       {"handle", handle}})));
}

TEST(SimTrace, SummaryCountsRegistrationsLeftAtShutdownOnce) {
    DriverHarness sim;
    {
        // Made with MakeDriver rather than driver(), so that the test decides when it is destroyed
        // and a second one can follow on the same files.
        std::unique_ptr<sim::Driver> driver = sim.MakeDriver();
        CallbackLog log;
        std::vector<uint64_t> handles;
        for (uint32_t type : {3u, 4u, 5u}) {
            EventRegistration registration = Registration(type, log);
            uint64_t handle = 0;
            ASSERT_EQ(driver->ZvRegisterEventCallback(&registration, &handle), 0);
            handles.push_back(handle);
        }
        // Removing the middle one of three leaves two registered, which is the number the summary
        // has to show.
        ASSERT_EQ(driver->ZvUnregisterEventCallback(handles[1]), 0);
        driver->Shutdown();
        driver->Shutdown();
    }                          // and the destructor
    sim.MakeDriver().reset();  // a second process appends its own summary

    std::vector<json> summaries;
    for (const json& line : sim.TraceLines()) {
        if (line.contains("summary")) {
            summaries.push_back(line["summary"]);
        }
    }
    // One summary for each driver: two Shutdown calls and a destructor gave the first driver a
    // single line, and the second wrote its own on destruction alone.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0], json::parse(R"({"presents": 0, "shown": 0, "dropped": 0, "vblanks": 0,
        "leaks": {"surfaces": 0, "registrations": 2, "displays": 0, "notifiers": 0}})"));
    // Registrations are counted per driver, so the two left over by the first do not carry into
    // the second.
    EXPECT_EQ(summaries[1]["leaks"]["registrations"], 0);
}

TEST(SimTrace, LinesFromConcurrentCallsNeverInterleave) {
    DriverHarness sim;
    // Fetched once before the threads start, because the harness creates its driver on first use
    // without a lock.
    sim::Driver& driver = sim.driver();
    constexpr int kThreads = 4, kCalls = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&driver] {
            for (int i = 0; i < kCalls; ++i) {
                ZvPhysicalGpuHandle gpu = 0;
                driver.ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu);
            }
        });
    }
    // All calls have returned before the file is read, so the count below is final.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<json> lines = sim.TraceLines();  // throws on a torn line
    // 4 threads times 200 calls make 800 lines. A lost line would lower the number, while two
    // mixed together would already fail to parse.
    EXPECT_EQ(lines.size(), size_t(kThreads * kCalls));
}

TEST(SimTrace, UnopenableTraceIsReportedAndTheDriverWorksOn) {
    DriverHarness sim;
    // Has to be set before driver() is first called, since the path is copied when the driver is
    // made.
    sim.tracePath = sim.dir.file("no/such/folder/trace.jsonl");
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId));
    // Exactly one report is expected, so the enumeration that ran without a trace file must not
    // add a second.
    EXPECT_THAT(sim.reports(), testing::ElementsAre("zvapi-sim: " + sim.tracePath +
                                                    ": cannot open trace file: No such file or directory"));
}

}  // namespace
