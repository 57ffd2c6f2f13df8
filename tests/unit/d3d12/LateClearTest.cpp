// Render-target clears are written late: after the draws that follow them, and only where those
// draws wrote nothing. First the coverage runs and bits behind it; then whole scenes, each drawn as
// it is and again with a barrier on another resource right after every clear (which makes the clear
// be written at once): the pixels must be the same.
#include <gmock/gmock.h>

#include <utility>

#include "gpu/CoverageMask.h"
#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

using Span = std::pair<int32_t, int32_t>;  // [first, second)

TEST(CoverageMask, GapsAreThePixelsNoMarkCovered) {
    struct Case {
        const char* name;
        std::vector<Span> marks;
        Span within;
        std::vector<Span> gaps;
    };
    const Case cases[] = {
        {"nothing marked", {}, {0, 200}, {{0, 200}}},
        {"one run", {{10, 20}}, {0, 200}, {{0, 10}, {20, 200}}},
        {"touching runs merge", {{10, 20}, {20, 30}}, {0, 200}, {{0, 10}, {30, 200}}},
        {"overlapping, out of order", {{50, 60}, {10, 20}, {15, 55}}, {0, 200}, {{0, 10}, {60, 200}}},
        {"the whole row", {{100, 200}, {0, 100}}, {0, 200}, {}},
        {"only inside the rectangle", {{10, 20}, {40, 50}}, {15, 45}, {{20, 40}}},
        {"five runs apart: bits",
         {{1, 2}, {10, 70}, {130, 131}, {140, 150}, {190, 200}},
         {0, 200},
         {{0, 1}, {2, 10}, {70, 130}, {131, 140}, {150, 190}}},
        {"bits marked again across words",
         {{1, 2}, {10, 70}, {130, 131}, {140, 150}, {190, 200}, {60, 135}},
         {0, 200},
         {{0, 1}, {2, 10}, {135, 140}, {150, 190}}},
        {"bits, only inside the rectangle",
         {{1, 2}, {10, 70}, {130, 131}, {140, 150}, {190, 200}},
         {65, 145},
         {{70, 130}, {131, 140}}},
    };
    sw::CoverageMask mask;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mask.Reset(200, 3);  // the same mask each time: nothing of the last case may stay
        for (const Span& mark : c.marks) mask.Mark(1, mark.first, mark.second);
        std::vector<Span> gaps;
        mask.ForEachGap(1, c.within.first, c.within.second,
                        [&](int32_t b, int32_t e) { gaps.emplace_back(b, e); });
        EXPECT_EQ(gaps, c.gaps);
        // The other rows were never marked.
        std::vector<Span> untouched;
        mask.ForEachGap(2, 0, 200, [&](int32_t b, int32_t e) { untouched.emplace_back(b, e); });
        EXPECT_EQ(untouched, std::vector<Span>{Span(0, 200)});
    }
}

constexpr UINT kWidth = 97, kHeight = 61;
constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

// One command of a scene: a clear (colour, rectangles: none for the whole target) or a draw of
// triangles (x, y in clip space, three per triangle) in one colour through a write mask.
struct Step {
    bool clear;
    float color[4];
    std::vector<D3D12_RECT> rects;
    std::vector<std::pair<float, float>> corners;
    UINT8 writeMask = D3D12_COLOR_WRITE_ENABLE_ALL;
};

struct Scene {
    const char* name;
    std::vector<Step> steps;
};

Step Clear(float r, float g, float b, std::vector<D3D12_RECT> rects = {}) {
    return {true, {r, g, b, 1.0f}, std::move(rects), {}};
}

Step Draw(float r, float g, float b, std::vector<std::pair<float, float>> corners,
          UINT8 writeMask = D3D12_COLOR_WRITE_ENABLE_ALL) {
    return {false, {r, g, b, 1.0f}, {}, std::move(corners), writeMask};
}

class LateClear : public testing::Test {
  protected:
    std::vector<uint8_t> Render(const Scene& scene, bool clearAtOnce) {
        Target target = CreateTarget(m_device.Get(), kWidth, kHeight, kFormat);
        auto other = CreateTexture(m_device.Get(), 4, 4, kFormat, D3D12_RESOURCE_STATE_COMMON);
        std::vector<ComPtr<ID3D12Resource>> buffers;
        std::vector<Pipeline> pipelines;
        for (const Step& step : scene.steps) {
            if (step.clear) {
                m_gpu.list()->ClearRenderTargetView(target.rtv, step.color, UINT(step.rects.size()),
                                                    step.rects.empty() ? nullptr : step.rects.data());
                if (clearAtOnce) {
                    Transition(m_gpu.list(), other.Get(), D3D12_RESOURCE_STATE_COMMON,
                               D3D12_RESOURCE_STATE_COPY_DEST);
                    Transition(m_gpu.list(), other.Get(), D3D12_RESOURCE_STATE_COPY_DEST,
                               D3D12_RESOURCE_STATE_COMMON);
                }
                continue;
            }
            std::vector<float> vertices;
            for (const auto& [x, y] : step.corners) {
                vertices.insert(vertices.end(),
                                {x, y, 0.5f, 1.0f, step.color[0], step.color[1], step.color[2], 1.0f});
            }
            PipelineOptions options;
            options.cull = D3D12_CULL_MODE_NONE;
            options.writeMask = step.writeMask;
            pipelines.push_back(ColorPipeline(m_device.Get(), options));
            buffers.push_back(VertexBuffer(m_device.Get(), vertices));
            RecordDraw(m_gpu.list(), target, kWidth, kHeight, pipelines.back(), buffers.back().Get(), 8,
                       UINT(vertices.size() / 8));
        }
        return ReadRenderTarget(m_gpu, target.texture.Get());
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

TEST_F(LateClear, PixelsAreTheOnesAClearWrittenAtOnceGives) {
    const std::vector<std::pair<float, float>> triangle = {{-0.7f, -0.8f}, {0.1f, 0.9f}, {0.6f, -0.3f}};
    const std::vector<std::pair<float, float>> wholeTarget = {{-1, -1}, {-1, 1}, {1, 1},
                                                              {1, 1},   {1, -1}, {-1, -1}};
    // Five thin triangles side by side: rows covered in more runs than the mask keeps as runs.
    std::vector<std::pair<float, float>> fence;
    for (int i = 0; i < 5; ++i) {
        const float x = -0.9f + 0.4f * float(i);
        fence.insert(fence.end(), {{x, -0.9f}, {x + 0.1f, 0.9f}, {x + 0.2f, -0.9f}});
    }
    const Scene scenes[] = {
        {"a triangle on a cleared target", {Clear(0.2f, 0.4f, 0.6f), Draw(1, 0.5f, 0, triangle)}},
        {"cleared rectangles, then a draw across them",
         {Clear(0.2f, 0.4f, 0.6f, {{5, 5, 40, 30}, {30, 20, 90, 55}, {-10, 50, 200, 300}}),
          Draw(1, 0.5f, 0, triangle)}},
        {"a draw with channels masked keeps the clear's",
         {Clear(0.2f, 0.4f, 0.6f), Draw(1, 0.5f, 0, triangle, D3D12_COLOR_WRITE_ENABLE_RED)}},
        {"two clears with draws between",
         {Clear(0.2f, 0.4f, 0.6f), Draw(1, 0.5f, 0, triangle), Clear(0, 0.8f, 0.1f, {{20, 10, 70, 40}}),
          Draw(0.3f, 0.3f, 1, fence)}},
        {"draws over the whole target",
         {Clear(0.2f, 0.4f, 0.6f), Draw(1, 0.5f, 0, wholeTarget), Draw(0, 0, 1, fence)}},
        {"rows in many runs", {Clear(0.2f, 0.4f, 0.6f), Draw(1, 0.5f, 0, fence)}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::vector<uint8_t> late = Render(scene, false);
        const std::vector<uint8_t> atOnce = Render(scene, true);
        ASSERT_EQ(late.size(), size_t{kWidth} * kHeight * 4);
        size_t differing = 0;
        for (size_t i = 0; i < late.size(); i += 4)
            differing += !std::equal(&late[i], &late[i] + 4, &atOnce[i]);
        EXPECT_EQ(differing, 0u);
    }
    // The scenes show what they are meant to: the clear colour next to drawn pixels.
    const std::vector<uint8_t> first = Render(scenes[0], false);
    const uint8_t clearColour[4] = {51, 102, 153, 255};
    size_t cleared = 0;
    for (size_t i = 0; i < first.size(); i += 4)
        cleared += std::equal(clearColour, clearColour + 4, &first[i]);
    EXPECT_GT(cleared, 0u);
    EXPECT_LT(cleared, size_t{kWidth} * kHeight);
}

}  // namespace
}  // namespace d3d12test
