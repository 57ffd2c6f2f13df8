#include <gtest/gtest.h>
#include <sw_driver.h>

#include <atomic>
#include <map>
#include <thread>

#include "render/D3D12Renderer.h"
#include "unit/render/RenderTestSupport.h"
#include "unit/render/RendererScenes.h"

using namespace rendertest;

namespace {

constexpr DXGI_FORMAT kBgra = DXGI_FORMAT_B8G8R8A8_UNORM;

using D3D12RendererTest = RenderTest;
using D3D12RendererDeathTest = RenderTest;

void SetColour(D3D12Renderer& renderer, const Rgb8& c) {
    renderer.SetBackgroundColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
}

constexpr Rgb8 kWhite = {255, 255, 255};
constexpr Rgb8 kBlack = {0, 0, 0};

TEST_F(D3D12RendererTest, FramesCycleThroughTheTargetsStartingWithTarget1) {
    struct Row {
        UINT targets;
        std::vector<UINT> presentIndices;
    };
    const Row rows[] = {{2, {1, 0, 1, 0, 1, 0}}, {3, {1, 2, 0, 1, 2, 0}}, {4, {1, 2, 3, 0, 1, 2, 3, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.targets) + " targets");
        RendererSetup setup = MakeRenderer(std::vector<Size>(row.targets, {32, 24}), kBgra);
        EXPECT_EQ(setup.renderer->GetPresentIndex(), 0u);
        // Each frame clears to its own colour, so every target shows which frame last drew into it;
        // that also proves one view per target.
        std::map<UINT, Rgb8> shown;
        for (size_t frame = 0; frame < row.presentIndices.size(); ++frame) {
            const Rgb8 colour = {uint8_t(40 * frame), uint8_t(255 - 30 * frame),
                                 uint8_t(frame % 2 ? 200 : 10)};
            SetColour(*setup.renderer, colour);
            RenderFrame(*setup.renderer);
            const UINT index = setup.renderer->GetPresentIndex();
            EXPECT_EQ(index, row.presentIndices[frame]) << "frame " << frame + 1;
            shown[index] = colour;
            for (const auto& [target, expected] : shown) {
                EXPECT_EQ(ToRgb8(ReadPicture(setup.target(target)).at(0, 0)), expected)
                    << "target " << target << " after frame " << frame + 1;
            }
        }
    }
}

TEST_F(D3D12RendererTest, TriangleCoversExactlyThePixelsOfTheRasterizationRules) {
    // Odd sizes put the vertices on quarter pixels; heights of 4k + 2 run the base through pixel
    // centres, where the top-left rule decides.
    const Size sizes[] = {{64, 48}, {33, 17}, {50, 30}, {101, 75}, {7, 5}, {2, 2}, {17, 34}, {320, 180}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        RendererSetup setup = MakeRenderer({size, size}, kBgra);
        SetColour(*setup.renderer, kBlack);
        RenderFrame(*setup.renderer);
        const Picture picture = ReadPicture(setup.target(1));
        ASSERT_EQ(picture.width, size.width);
        EXPECT_EQ(Mismatches(picture,
                             [&](UINT x, UINT y) {
                                 return TriangleCovers(x, y, size.width, size.height) ? kWhite : kBlack;
                             }),
                  "");
    }
}

TEST_F(D3D12RendererTest, LargerTargetsAreDrawnOnlyInTheAreaOfTarget0) {
    const Rgb8 background = {0, 0, 255};
    RendererSetup setup = MakeRenderer({{40, 30}, {72, 56}}, kBgra);
    SetColour(*setup.renderer, background);
    RenderFrame(*setup.renderer);
    ASSERT_EQ(setup.renderer->GetPresentIndex(), 1u);
    // The clear takes the whole view; the triangle keeps to target 0's viewport and scissor.
    EXPECT_EQ(Mismatches(ReadPicture(setup.target(1)),
                         [&](UINT x, UINT y) {
                             return x < 40 && y < 30 && TriangleCovers(x, y, 40, 30) ? kWhite : background;
                         }),
              "");
}

TEST_F(D3D12RendererTest, AnimatedClearColourOfAUnormTarget) {
    if (FramesRenderedInProcess() != 0)
        GTEST_SKIP() << "the animation is process-wide: run this test alone";
    RendererSetup setup = MakeRenderer({{16, 16}, {16, 16}}, kBgra);
    // R turns on frames 201 and 403; G has turned on frame 334 and is falling by frame 403.
    const std::map<int, Rgb8> expected = {
        {1, {1, 1, 0}},         // 0.005, 0.003, 0.001
        {200, {255, 153, 51}},  // R just below 1.0
        {201, {255, 154, 51}},  // R about 1.005, stored as 1.0
        {202, {255, 155, 52}},  // R just below 1.0 again, falling
        {403, {0, 203, 103}},   // R about -0.005, stored as 0.0
    };
    for (int frame = 1; frame <= 403; ++frame) {
        RenderFrame(*setup.renderer);
        const auto it = expected.find(frame);
        if (it == expected.end())
            continue;
        EXPECT_EQ(ToRgb8(ReadPicture(setup.target(setup.renderer->GetPresentIndex())).at(0, 0)), it->second)
            << "frame " << frame;
    }
}

TEST_F(D3D12RendererTest, AnimatedClearColourIsNotClampedWhereItCrossesABound) {
    if (FramesRenderedInProcess() != 0)
        GTEST_SKIP() << "the animation is process-wide: run this test alone";
    // A float target keeps what a UNORM one clamps away.
    RendererSetup setup = MakeRenderer({{16, 16}, {16, 16}}, DXGI_FORMAT_R16G16B16A16_FLOAT);
    std::map<int, float> red;
    for (int frame = 1; frame <= 403; ++frame) {
        RenderFrame(*setup.renderer);
        if (frame == 200 || frame == 201 || frame == 202 || frame == 403) {
            red[frame] = ReadPicture(setup.target(setup.renderer->GetPresentIndex())).at(0, 0)[0];
        }
    }
    EXPECT_GT(red[200], 0.999f);
    EXPECT_LT(red[200], 1.0f);
    EXPECT_GT(red[201], 1.004f);
    EXPECT_LT(red[201], 1.006f);
    EXPECT_GT(red[202], 0.999f);
    EXPECT_LT(red[202], 1.0f);
    EXPECT_LT(red[403], -0.004f);
    EXPECT_GT(red[403], -0.006f);
}

TEST_F(D3D12RendererTest, ColourSetWhileRenderingIsUsedWhole) {
    const Rgb8 red = {255, 0, 0}, blue = {0, 0, 255}, green = {0, 255, 0};
    RendererSetup setup = MakeRenderer({{16, 12}, {16, 12}}, kBgra);
    SetColour(*setup.renderer, red);
    std::atomic<bool> done{false};
    // The console thread, pressing keys as fast as it can.
    std::thread console([&] {
        for (bool toRed = false; !done.load(); toRed = !toRed) SetColour(*setup.renderer, toRed ? red : blue);
    });
    for (int frame = 1; frame <= 100; ++frame) {
        RenderFrame(*setup.renderer);
        const Rgb8 shown = ToRgb8(ReadPicture(setup.target(setup.renderer->GetPresentIndex())).at(0, 0));
        EXPECT_TRUE(shown == red || shown == blue) << "frame " << frame << " cleared to a mix of two colours";
    }
    done = true;
    console.join();
    // Once the call has returned, the next frame uses the colour.
    SetColour(*setup.renderer, green);
    RenderFrame(*setup.renderer);
    EXPECT_EQ(ToRgb8(ReadPicture(setup.target(setup.renderer->GetPresentIndex())).at(0, 0)), green);
}

TEST_F(D3D12RendererTest, ResetCommandListLeavesTheListOpenForThePresent) {
    RendererSetup setup = MakeRenderer({{16, 12}, {16, 12}}, kBgra);
    RenderFrame(*setup.renderer);
    setup.renderer->ResetCommandList();
    // The queued present records into the open list and closes it; only an open list can be closed.
    EXPECT_EQ(setup.renderer->GetCommandList()->Close(), S_OK);
    SetColour(*setup.renderer, kWhite);
    RenderFrame(*setup.renderer);
    EXPECT_EQ(setup.renderer->GetPresentIndex(), 0u);
    EXPECT_EQ(ToRgb8(ReadPicture(setup.target(0)).at(0, 0)), kWhite);
}

TEST_F(D3D12RendererDeathTest, HandleCountsOutside2To4EndTheProcessBeforeAnyHandleIsOpened) {
    for (UINT count : {0u, 1u, 5u}) {
        SCOPED_TRACE(count);
        D3D12Renderer renderer(Adapter());
        // No handle array at all: touching one before the check would crash rather than exit.
        EXPECT_EXIT(
            renderer.Initialize(count, nullptr, kBgra), testing::ExitedWithCode(EXIT_FAILURE),
            "^Failure result -2147024809 in function D3D12Renderer::OpenRenderTargets at line [0-9]+\n$");
    }
}

TEST_F(D3D12RendererDeathTest, RemovedDeviceEndsTheNextRender) {
    RendererSetup setup = MakeRenderer({{16, 12}, {16, 12}}, kBgra);
    RenderFrame(*setup.renderer);
    ASSERT_EQ(SwRemoveDevice(setup.renderer->GetDevice().Get(), DXGI_ERROR_DEVICE_HUNG), S_OK);
    EXPECT_EXIT(setup.renderer->Render(), testing::ExitedWithCode(EXIT_FAILURE),
                "^Failure result -2005270523 in function D3D12Renderer::Render at line [0-9]+\n$");
}

}  // namespace
