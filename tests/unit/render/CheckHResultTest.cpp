/*
 * Checks that a result with a clear sign bit passes silently, while a negative one prints a line
 * and ends the process with a failure code.
 */
#include <gtest/gtest.h>

#include "render/CheckHResult.h"

namespace {

TEST(CheckHResult, ReturnsForResultsThatAreNotNegative) {
    // Warnings such as S_FALSE are successes too: no line, and the process goes on.
    testing::internal::CaptureStderr();
    // 0x7FFFFFFF is the largest value that still passes; 0x80000000, tested below, is the first
    // that fails.
    for (HRESULT hr : {S_OK, S_FALSE, HRESULT(0x7FFFFFFF)}) CheckHResult(hr, "Test::Success", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CheckHResultDeathTest, PrintsTheSignedResultAndEndsTheProcess) {
    struct Case {
        HRESULT hr;
        const char* expected;
    };
    const Case cases[] = {
        {E_INVALIDARG,
         "^Failure result -2147024809 in function D3D12Renderer::OpenRenderTargets at line 123\n$"},
        {DXGI_ERROR_DEVICE_REMOVED,
         "^Failure result -2005270523 in function D3D12Renderer::OpenRenderTargets at line 123\n$"},
        {HRESULT(0x80000000),
         "^Failure result -2147483648 in function D3D12Renderer::OpenRenderTargets at line 123\n$"},
    };
    for (const Case& c : cases) {
        // The exit happens in a child process, so the loop can go on to the next case.
        EXPECT_EXIT(CheckHResult(c.hr, "D3D12Renderer::OpenRenderTargets", 123),
                    testing::ExitedWithCode(EXIT_FAILURE), c.expected);
    }
}

}  // namespace
