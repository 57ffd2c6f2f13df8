// The debug log file and the Direct3D 12 debug interface.
#include <windows.h>

#include <d3d12.h>
#include <d3d12sdklayers.h>
#include <dxguids/dxguids.h>

#include "debug/Debug.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "support/TestSupport.h"

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

class DebugLog : public testing::Test {
  protected:
    // The variable belongs to the whole process, so it is removed after each test; otherwise later
    // messages would still be directed at a file in this test's temporary directory.
    void TearDown() override { unsetenv("D3D12_DEBUG_LOG"); }
    vrdtest::TempDir m_dir;
};

TEST_F(DebugLog, AppendsWholeLinesToTheNamedFile) {
    std::string path = m_dir.file("debug.log");
    // An existing line shows that the log is opened for appending and not truncated.
    vrdtest::writeFile(path, "earlier\n");
    setenv("D3D12_DEBUG_LOG", path.c_str(), 1);
    sw::DebugMessage("barrier: before state %d does not match %d", 4, 1);
    // Written through before the call returns: readable at once.
    EXPECT_THAT(vrdtest::readLines(path),
                testing::ElementsAre("earlier", "barrier: before state 4 does not match 1"));
    SW_UNIMPLEMENTED("ID3D12Device::Evict");
    auto lines = vrdtest::readLines(path);
    ASSERT_EQ(lines.size(), 3u);
    // Only the start is compared, up to the opening parenthesis; the rest of the line is left
    // open.
    EXPECT_THAT(lines[2], testing::StartsWith("UNIMPLEMENTED: ID3D12Device::Evict ("));
}

TEST_F(DebugLog, WritesNothingWhenUnset) {
    unsetenv("D3D12_DEBUG_LOG");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sw::DebugMessage("validation error nobody asked for");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Together with the two captures, this covers both ways a message could leak out: the standard
    // streams and a file in the test's directory.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.path()));
}

TEST_F(DebugLog, LinesFromManyThreadsStayWhole) {
    std::string path = m_dir.file("debug.log");
    setenv("D3D12_DEBUG_LOG", path.c_str(), 1);
    constexpr int kThreads = 4, kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) sw::DebugMessage("thread %d line %d", t, i);
        });
    }
    // All writers must have finished before the file is read, or lines would be missing from the
    // count.
    for (auto& thread : threads) thread.join();
    auto lines = vrdtest::readLines(path);
    std::set<std::string> unique(lines.begin(), lines.end());
    // Each of the 4 threads writes 50 different lines, so 200 are expected. The total reveals lost
    // or joined lines, the set reveals repeated ones, and the sample line below checks the
    // content.
    EXPECT_EQ(lines.size(), size_t{kThreads * kLines});
    EXPECT_EQ(unique.size(), size_t{kThreads * kLines});
    EXPECT_EQ(unique.count("thread 3 line 49"), 1u);
}

TEST(D3D12Debug, EnableDebugLayerTurnsValidationOn) {
    ID3D12Debug* debug = nullptr;
    ASSERT_EQ(D3D12GetDebugInterface(__uuidof(ID3D12Debug), reinterpret_cast<void**>(&debug)), S_OK);
    ASSERT_NE(debug, nullptr);
    ID3D12Debug1* debug1 = nullptr;
    ASSERT_EQ(debug->QueryInterface(__uuidof(ID3D12Debug1), reinterpret_cast<void**>(&debug1)), S_OK);
    // Both faces are one object: the counts are shared.
    EXPECT_EQ(debug1->AddRef(), 3u);
    EXPECT_EQ(debug1->Release(), 2u);
    debug1->Release();
    debug->EnableDebugLayer();
    EXPECT_TRUE(sw::DebugLayerEnabled());
    EXPECT_EQ(debug->Release(), 0u);
}

TEST(D3D12Debug, OtherInterfacesAreRefused) {
    // The non-null marker shows that a refused request clears the out pointer.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(D3D12GetDebugInterface(__uuidof(ID3D12Device), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ID3D12Debug* debug = nullptr;
    ASSERT_EQ(D3D12GetDebugInterface(__uuidof(ID3D12Debug), reinterpret_cast<void**>(&debug)), S_OK);
    EXPECT_EQ(debug->QueryInterface(__uuidof(ID3D12Device), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    debug->Release();
}

}  // namespace
