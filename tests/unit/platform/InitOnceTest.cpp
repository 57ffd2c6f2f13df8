// InitOnceExecuteOnce: one run across racing threads, the context handed to every caller, and a
// retry after a failed run.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Counter {
    std::atomic<int> runs{0};
    BOOL result = TRUE;
};

alignas(4) int g_context;

BOOL WINAPI CountedInit(PINIT_ONCE, PVOID parameter, PVOID* context) {
    auto* counter = static_cast<Counter*>(parameter);
    ++counter->runs;
    // Give racing callers time to arrive while the first run is in progress.
    Sleep(20);
    *context = &g_context;
    return counter->result;
}

TEST(InitOnce, RunsOnceAcrossThreadsAndEveryCallerSeesTheContext) {
    INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    Counter counter;
    constexpr int kThreads = 8;
    std::vector<LPVOID> contexts(kThreads, nullptr);
    std::vector<BOOL> results(kThreads, FALSE);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(
            [&, i] { results[i] = InitOnceExecuteOnce(&once, CountedInit, &counter, &contexts[i]); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter.runs.load(), 1);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_TRUE(results[i]);
        EXPECT_EQ(contexts[i], &g_context);
    }
}

TEST(InitOnce, AFailedRunIsRetriedByTheNextCall) {
    INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    Counter counter;
    counter.result = FALSE;
    EXPECT_FALSE(InitOnceExecuteOnce(&once, CountedInit, &counter, nullptr));
    counter.result = TRUE;
    EXPECT_TRUE(InitOnceExecuteOnce(&once, CountedInit, &counter, nullptr));
    EXPECT_TRUE(InitOnceExecuteOnce(&once, CountedInit, &counter, nullptr));
    EXPECT_EQ(counter.runs.load(), 2);
}

}  // namespace
