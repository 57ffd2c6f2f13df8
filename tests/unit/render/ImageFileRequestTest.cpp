/*
 * Checks that a pending file name can be replaced by a newer one and is handed out once, first on
 * one thread and then with one thread setting names while another takes them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "render/ImageFileRequest.h"

namespace {

TEST(ImageFileRequest, RequestsCoalesceAndAreTakenOnce) {
    ImageFileRequest request;
    std::wstring path = L"untouched";
    EXPECT_FALSE(request.Take(&path));
    EXPECT_EQ(path, L"untouched");

    request.Set(L"first.png");
    request.Set(L"second.png");
    ASSERT_TRUE(request.Take(&path));
    EXPECT_EQ(path, L"second.png");
    EXPECT_FALSE(request.Take(&path));

    // An empty name is a request like any other.
    request.Set(L"");
    ASSERT_TRUE(request.Take(&path));
    EXPECT_EQ(path, L"");
}

TEST(ImageFileRequest, RequestMadeWhileTheWorkerTakesOneIsNeitherTornNorLost) {
    ImageFileRequest request;
    // The lengths and letters both differ, so a mixture of the two names equals neither of them.
    const std::wstring names[2] = {std::wstring(300, L'a'), std::wstring(7, L'b')};
    constexpr int kRequests = 20000;
    std::atomic<bool> done{false};
    std::thread console([&] {
        for (int i = 0; i < kRequests; ++i) request.Set(names[i % 2].c_str());
        done = true;
    });
    std::wstring path, last;
    bool stillPending = true;
    while (stillPending) {
        // The flag is read before Take, not after. Once it reads true, all requests have been
        // made, so the Take that follows sees the last one; the other order could leave the loop
        // with a request still pending.
        const bool finished = done.load();
        if (request.Take(&path)) {
            EXPECT_TRUE(path == names[0] || path == names[1])
                << "a torn name of " << path.size() << " characters";
            last = path;
        }
        stillPending = !finished;
    }
    console.join();
    // Whatever was taken in between, the last request made is the last one taken.
    if (request.Take(&path))
        last = path;
    // The last index is 19999, which is odd, so the name expected is the one of seven b's.
    EXPECT_EQ(last, names[(kRequests - 1) % 2]);
}

}  // namespace
