// Rasterization against the documented rules, with the expected picture computed here independently:
// pixel centres at +0.5, vertices snapped to 1/256 pixel, the top-left rule on exact integer edge
// tests, culling by winding, viewport and scissor, clipping, and perspective-correct interpolation.
#include <gmock/gmock.h>

#include <set>

#include <cmath>
#include <random>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

// A triangle in pixel coordinates of 1/256 pixel, and the colour it is drawn in.
struct Tri {
    int64_t x[3];
    int64_t y[3];
    uint8_t color[3];
};

// Is the pixel centre (i + 0.5, j + 0.5) inside? Exactly on an edge counts only for a top edge
// (horizontal, the triangle below it) or a left edge (the triangle to its right).
bool Covers(const Tri& t, int i, int j) {
    const int64_t px = int64_t{i} * 256 + 128;
    const int64_t py = int64_t{j} * 256 + 128;
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3, c = (e + 2) % 3;
        const int64_t ex = t.x[b] - t.x[a];
        const int64_t ey = t.y[b] - t.y[a];
        const int64_t side = ex * (t.y[c] - t.y[a]) - ey * (t.x[c] - t.x[a]);
        if (side == 0)
            return false;  // degenerate
        const int64_t value = ex * (py - t.y[a]) - ey * (px - t.x[a]);
        if (value != 0) {
            if ((value > 0) != (side > 0))
                return false;
            continue;
        }
        const bool top = ey == 0 && t.y[c] > t.y[a];
        const bool left = ey != 0 && ey * side < 0;
        if (!top && !left)
            return false;
    }
    return true;
}

// Seen on the target (y down), is the triangle clockwise?
bool Clockwise(const Tri& t) {
    return (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]) > 0;
}

class Rasterization : public testing::Test {
  protected:
    // Draws the triangles (w = 1) in order on a black target and returns its RGBA bytes.
    std::vector<uint8_t> Draw(UINT width, UINT height, const std::vector<Tri>& tris,
                              const PipelineOptions& options) {
        std::vector<float> vertices;
        for (const Tri& t : tris) {
            for (int k = 0; k < 3; ++k) {
                // Pixel position back to clip space; the device's float mapping and snapping lands on
                // the same 1/256 grid point.
                const double ndcX = 2.0 * (t.x[k] / 256.0) / width - 1.0;
                const double ndcY = 1.0 - 2.0 * (t.y[k] / 256.0) / height;
                vertices.insert(vertices.end(), {float(ndcX), float(ndcY), 0.5f, 1.0f, t.color[0] / 255.0f,
                                                 t.color[1] / 255.0f, t.color[2] / 255.0f, 1.0f});
            }
        }
        return DrawVertices(width, height, vertices, options);
    }

    std::vector<uint8_t> DrawVertices(UINT width, UINT height, const std::vector<float>& vertices,
                                      const PipelineOptions& options,
                                      const D3D12_VIEWPORT* viewport = nullptr,
                                      const D3D12_RECT* scissor = nullptr) {
        Target target = CreateTarget(m_device.Get(), width, height, kFormat);
        const Pipeline pipeline = ColorPipeline(m_device.Get(), options);
        auto buffer = VertexBuffer(m_device.Get(), vertices);
        const float black[4] = {0, 0, 0, 1};
        m_gpu.list()->ClearRenderTargetView(target.rtv, black, 0, nullptr);
        RecordDraw(m_gpu.list(), target, width, height, pipeline, buffer.Get(), 8, UINT(vertices.size() / 8));
        if (viewport) {
            // Replace the full-target viewport and scissor and draw again over a fresh clear.
            m_gpu.list()->ClearRenderTargetView(target.rtv, black, 0, nullptr);
            m_gpu.list()->RSSetViewports(1, viewport);
            m_gpu.list()->RSSetScissorRects(1, scissor);
            m_gpu.list()->DrawInstanced(UINT(vertices.size() / 8), 1, 0, 0);
        }
        return ReadRenderTarget(m_gpu, target.texture.Get());
    }

    // The picture the rules give: each pixel takes the colour of the last triangle covering it.
    static std::vector<uint8_t> Expected(UINT width, UINT height, const std::vector<Tri>& tris,
                                         const PipelineOptions& options) {
        std::vector<uint8_t> pixels(size_t{width} * height * 4, 0);
        for (size_t p = 0; p < pixels.size(); p += 4) pixels[p + 3] = 255;
        for (const Tri& t : tris) {
            const bool front = Clockwise(t) != options.frontCounterClockwise;
            if ((options.cull == D3D12_CULL_MODE_BACK && !front) ||
                (options.cull == D3D12_CULL_MODE_FRONT && front)) {
                continue;
            }
            for (UINT j = 0; j < height; ++j) {
                for (UINT i = 0; i < width; ++i) {
                    if (!Covers(t, int(i), int(j)))
                        continue;
                    uint8_t* px = &pixels[(size_t{j} * width + i) * 4];
                    px[0] = t.color[0];
                    px[1] = t.color[1];
                    px[2] = t.color[2];
                }
            }
        }
        return pixels;
    }

    static std::string Diff(UINT width, const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
        std::string text;
        int shown = 0;
        for (size_t p = 0; p < want.size() && shown < 8; p += 4) {
            if (std::equal(want.begin() + p, want.begin() + p + 4, got.begin() + p))
                continue;
            text += " (" + std::to_string(p / 4 % width) + "," + std::to_string(p / 4 / width) + ")";
            ++shown;
        }
        return text;
    }

    void ExpectPicture(UINT width, UINT height, const std::vector<Tri>& tris,
                       const PipelineOptions& options) {
        const auto got = Draw(width, height, tris, options);
        const auto want = Expected(width, height, tris, options);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << width << "x" << height << " differs at" << Diff(width, got, want);
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

// The scene triangle: apex (W/2, H/4), base (3W/4, 3H/4) and (W/4, 3H/4), clockwise on the target.
Tri SceneTriangle(UINT w, UINT h) {
    return {{int64_t(w) * 128, int64_t(w) * 192, int64_t(w) * 64},
            {int64_t(h) * 64, int64_t(h) * 192, int64_t(h) * 192},
            {255, 255, 255}};
}

TEST_F(Rasterization, SceneTriangleAtManySizes) {
    const std::pair<UINT, UINT> sizes[] = {{1, 1},   {2, 2},   {7, 5},    {16, 9},
                                           {33, 17}, {64, 64}, {101, 37}, {160, 90}};
    for (auto [w, h] : sizes) ExpectPicture(w, h, {SceneTriangle(w, h)}, {});
}

TEST_F(Rasterization, EdgesThroughPixelCentresFollowTheTopLeftRule) {
    // Vertices on pixel centres, so whole rows and columns of centres lie exactly on edges; two
    // triangles sharing a diagonal, a horizontal and a vertical edge must not overlap or leave gaps.
    auto c = [](int p) { return int64_t{p} * 256 + 128; };
    const std::vector<Tri> quad = {
        {{c(1), c(9), c(9)}, {c(1), c(1), c(7)}, {200, 0, 0}},  // top and right edges
        {{c(1), c(9), c(1)}, {c(1), c(7), c(7)}, {0, 200, 0}},  // left and bottom edges
        {{c(4), c(6), c(4)}, {c(3), c(5), c(5)}, {0, 0, 200}},  // a small one on top
    };
    ExpectPicture(11, 9, quad, {DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_CULL_MODE_NONE});
}

TEST_F(Rasterization, RandomTrianglesOnTheSubPixelGrid) {
    std::mt19937 random(1234);
    for (UINT size : {13u, 40u}) {
        std::uniform_int_distribution<int64_t> coordinate(-256 * 4, int64_t{size} * 256 + 256 * 4);
        std::vector<Tri> tris;
        for (int n = 0; n < 24; ++n) {
            Tri t;
            for (int k = 0; k < 3; ++k) {
                // Half of the vertices on whole or half pixels, where ties between edges and centres happen.
                const bool coarse = n % 2 == 0;
                t.x[k] = coarse ? coordinate(random) / 128 * 128 : coordinate(random);
                t.y[k] = coarse ? coordinate(random) / 128 * 128 : coordinate(random);
            }
            t.color[0] = uint8_t(10 * n + 5);
            t.color[1] = uint8_t(255 - 7 * n);
            t.color[2] = uint8_t(n * 31);
            tris.push_back(t);
        }
        ExpectPicture(size, size, tris, {DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_CULL_MODE_NONE});
    }
}

TEST_F(Rasterization, CullingFollowsWindingAndFrontCounterClockwise) {
    const Tri clockwise = SceneTriangle(20, 20);
    Tri counter = clockwise;
    std::swap(counter.x[1], counter.x[2]);
    std::swap(counter.y[1], counter.y[2]);
    counter.color[1] = 0;
    struct Case {
        D3D12_CULL_MODE cull;
        bool frontCounterClockwise;
    };
    const Case cases[] = {{D3D12_CULL_MODE_BACK, false},
                          {D3D12_CULL_MODE_BACK, true},
                          {D3D12_CULL_MODE_FRONT, false},
                          {D3D12_CULL_MODE_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << " ccw " << c.frontCounterClockwise);
        ExpectPicture(20, 20, {clockwise}, {kFormat, c.cull, c.frontCounterClockwise});
        ExpectPicture(20, 20, {counter}, {kFormat, c.cull, c.frontCounterClockwise});
    }
}

TEST_F(Rasterization, ViewportOffsetAndScissorLimitThePixels) {
    // A triangle pair covering all of clip space fills exactly the pixels whose centres lie in the
    // viewport and the scissor rectangle.
    const std::vector<float> fullScreen = {-1, 1,  0, 1, 1, 1, 1, 1, 1,  1,  0, 1, 1, 1, 1, 1,
                                           1,  -1, 0, 1, 1, 1, 1, 1, -1, 1,  0, 1, 1, 1, 1, 1,
                                           1,  -1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 1, 1, 1, 1, 1};
    const D3D12_VIEWPORT viewport = {3.5f, 2.0f, 10.0f, 6.25f, 0.0f, 1.0f};
    const D3D12_RECT scissor = {5, 1, 20, 7};
    const auto got = DrawVertices(16, 12, fullScreen, {kFormat, D3D12_CULL_MODE_NONE}, &viewport, &scissor);
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 16; ++i) {
            const double cx = i + 0.5, cy = j + 0.5;
            const bool inViewport = cx >= 3.5 && cx < 13.5 && cy >= 2.0 && cy < 8.25;
            const bool inScissor = i >= 5 && i < 20 && j >= 1 && j < 7;
            EXPECT_EQ(got[(size_t(j) * 16 + i) * 4], (inViewport && inScissor) ? 255 : 0) << i << "," << j;
        }
    }
}

TEST_F(Rasterization, StripsKeepTheirWindingAndInstancesStepTheirData) {
    // A quad as a four-vertex strip: its second triangle is wound the other way in the vertex order, and
    // strips flip it back, so back-face culling keeps both halves.
    constexpr UINT kSize = 8;
    Target target = CreateTarget(m_device.Get(), kSize, kSize, kFormat);
    const Pipeline strip = ColorPipeline(m_device.Get(), {kFormat});
    auto quad = VertexBuffer(m_device.Get(), {-1, 1,  0.5f, 1, 1, 1, 1, 1, 1, 1,  0.5f, 1, 1, 1, 1, 1,
                                              -1, -1, 0.5f, 1, 1, 1, 1, 1, 1, -1, 0.5f, 1, 1, 1, 1, 1});
    const float black[4] = {0, 0, 0, 1};
    m_gpu.list()->ClearRenderTargetView(target.rtv, black, 0, nullptr);
    RecordDraw(m_gpu.list(), target, kSize, kSize, strip, quad.Get(), 8, 0);
    m_gpu.list()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    m_gpu.list()->DrawInstanced(4, 1, 0, 0);
    auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
    for (size_t p = 0; p < bytes.size(); p += 4) ASSERT_EQ(bytes[p], 255) << "pixel " << p / 4;

    // Two instances of one triangle, colour per instance from slot 1 starting at instance 1: the second
    // drawn (instance 2, blue) covers the first.
    PipelineOptions instanced{kFormat};
    instanced.colorPerInstance = true;
    const Pipeline perInstance = ColorPipeline(m_device.Get(), instanced);
    auto colors = VertexBuffer(m_device.Get(), {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_gpu.list()->ClearRenderTargetView(target.rtv, black, 0, nullptr);
    RecordDraw(m_gpu.list(), target, kSize, kSize, perInstance, quad.Get(), 8, 0);
    const D3D12_VERTEX_BUFFER_VIEW colorView = {colors->GetGPUVirtualAddress(), 48, 16};
    m_gpu.list()->IASetVertexBuffers(1, 1, &colorView);
    m_gpu.list()->DrawInstanced(3, 2, 0, 1);
    bytes = ReadRenderTarget(m_gpu, target.texture.Get());
    const uint8_t* topLeft = &bytes[0];
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topLeft[2], 255);
}

// Draws that continue one triangle list run together; the pixels are the ones separate draws give:
// later triangles over earlier ones, and the vertices a draw leaves over never joined to the next
// draw's.
TEST_F(Rasterization, ConsecutiveDrawsGiveWhatSeparateDrawsGive) {
    constexpr UINT kSize = 16;
    std::vector<float> vertices;
    const auto vertex = [&](float x, float y, float r, float g, float b) {
        vertices.insert(vertices.end(), {x, y, 0.5f, 1, r, g, b, 1});
    };
    vertex(-1, 1, 1, 0, 0), vertex(1, 1, 1, 0, 0), vertex(-1, -1, 1, 0, 0);         // 0-2 red
    vertex(-0.5f, 1, 0, 1, 0), vertex(1, -1, 0, 1, 0), vertex(-1, -0.5f, 0, 1, 0);  // 3-5 green
    vertex(0, 1, 0, 0, 1), vertex(1, 0, 0, 0, 1), vertex(-1, -1, 0, 0, 1);          // 6-8 blue
    vertex(1, 1, 1, 1, 1);                                                          // 9 left over
    vertex(1, 1, 1, 1, 0), vertex(1, -1, 1, 1, 0), vertex(-1, -1, 1, 1, 0);         // 10-12 yellow
    auto buffer = VertexBuffer(m_device.Get(), vertices);
    const Pipeline pipeline = ColorPipeline(m_device.Get(), {kFormat});
    const UINT draws[][2] = {{3, 0}, {3, 3}, {4, 6}, {3, 10}};  // vertex count, first vertex

    const auto render = [&](bool separate) {
        Target target = CreateTarget(m_device.Get(), kSize, kSize, kFormat);
        const float black[4] = {0, 0, 0, 1};
        m_gpu.list()->ClearRenderTargetView(target.rtv, black, 0, nullptr);
        RecordDraw(m_gpu.list(), target, kSize, kSize, pipeline, buffer.Get(), 8, 0);
        for (const auto& draw : draws) {
            if (separate)  // a state command between draws keeps them apart
                m_gpu.list()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            m_gpu.list()->DrawInstanced(draw[0], 1, draw[1], 0);
        }
        return ReadRenderTarget(m_gpu, target.texture.Get());
    };
    const std::vector<uint8_t> apart = render(true);
    EXPECT_EQ(render(false), apart);
    std::set<uint32_t> colors;
    for (size_t p = 0; p < apart.size(); p += 4)
        colors.insert(apart[p] | apart[p + 1] << 8 | apart[p + 2] << 16);
    EXPECT_EQ(colors, (std::set<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF}))
        << "red, green, blue and yellow each win somewhere";
}

// Barycentric coordinates in clip space of the point seen through NDC (X, Y): the solution of
// sum b_k (x_k - X w_k) = 0, sum b_k (y_k - Y w_k) = 0, sum b_k = 1.
struct Homogeneous {
    double b[3];
    double w;
};
Homogeneous Solve(const float (*v)[8], double X, double Y) {
    double m[3][3];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = v[k][0] - X * v[k][3];
        m[1][k] = v[k][1] - Y * v[k][3];
        m[2][k] = 1.0;
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Homogeneous h{};
    // Cramer's rule with right-hand side (0, 0, 1).
    h.b[0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    h.b[1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    h.b[2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    h.w = h.b[0] * v[0][3] + h.b[1] * v[1][3] + h.b[2] * v[2][3];
    return h;
}

TEST_F(Rasterization, ClippingAtWZeroAndTheFarPlane) {
    struct Case {
        const char* name;
        float v[3][8];  // position, then green 1 so drawn pixels show
        bool depthClip;
        bool expectSome;
    };
    const Case cases[] = {
        {"one vertex behind the eye",
         {{0, 0.8f, 0.5f, 1, 0, 1, 0, 1},
          {0.9f, -0.6f, 0.5f, 1, 0, 1, 0, 1},
          {-0.6f, -0.3f, 0.5f, -1, 0, 1, 0, 1}},
         true,
         true},
        {"beyond the far plane",
         {{-0.9f, 0.9f, 0.2f, 1, 0, 1, 0, 1},
          {0.9f, 0.7f, 1.6f, 1, 0, 1, 0, 1},
          {-0.2f, -0.9f, 0.6f, 1, 0, 1, 0, 1}},
         true,
         true},
        {"beyond the far plane, depth clip off",
         {{-0.9f, 0.9f, 0.2f, 1, 0, 1, 0, 1},
          {0.9f, 0.7f, 1.6f, 1, 0, 1, 0, 1},
          {-0.2f, -0.9f, 0.6f, 1, 0, 1, 0, 1}},
         false,
         true},
        {"wholly behind the eye",
         {{0, 0.5f, 0.5f, -1, 0, 1, 0, 1},
          {0.5f, -0.5f, 0.5f, -1, 0, 1, 0, 1},
          {-0.5f, -0.5f, 0.5f, -1, 0, 1, 0, 1}},
         true,
         false},
    };
    constexpr UINT kSize = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> vertices(&c.v[0][0], &c.v[0][0] + 24);
        const auto got =
            DrawVertices(kSize, kSize, vertices,
                         {kFormat, D3D12_CULL_MODE_NONE, false, D3D12_COLOR_WRITE_ENABLE_ALL, c.depthClip});
        int visibleCount = 0;
        for (UINT j = 0; j < kSize; ++j) {
            for (UINT i = 0; i < kSize; ++i) {
                const double X = (i + 0.5) / kSize * 2 - 1, Y = 1 - (j + 0.5) / kSize * 2;
                const Homogeneous h = Solve(c.v, X, Y);
                const double z = h.b[0] * c.v[0][2] + h.b[1] * c.v[1][2] + h.b[2] * c.v[2][2];
                // A point is drawn when it lies in the triangle at positive w (and, with depth clip, z <= w).
                double margin = std::min({h.b[0], h.b[1], h.b[2]});
                if (c.depthClip)
                    margin = std::min(margin, (h.w - z) / std::fabs(h.w));
                const bool visible = h.w > 0 && margin > 0;
                visibleCount += visible;
                // Pixels within a hair of an edge depend on how the clipped vertices snap: skip them.
                if (std::fabs(margin) < 0.02)
                    continue;
                EXPECT_EQ(got[(size_t(j) * kSize + i) * 4 + 1] == 255, visible) << i << "," << j;
            }
        }
        EXPECT_EQ(visibleCount > 0, c.expectSome);
    }
}

TEST_F(Rasterization, AttributesArePerspectiveCorrect) {
    // Red is 1 at the near vertex (w = 1) and 0 at the far ones (w = 4): a linear blend in screen space
    // would be far off.
    const float v[3][8] = {{-0.9f, -0.9f, 0.5f, 1, 1, 0, 0, 1},
                           {3.6f, -3.6f, 0.5f * 4, 4, 0, 0, 0, 1},
                           {-3.6f, 3.6f, 0.5f * 4, 4, 0, 0, 0, 1}};
    constexpr UINT kSize = 32;
    const auto got = DrawVertices(kSize, kSize, std::vector<float>(&v[0][0], &v[0][0] + 24),
                                  {kFormat, D3D12_CULL_MODE_NONE});
    int checked = 0;
    int farFromAffine = 0;
    for (UINT j = 0; j < kSize; ++j) {
        for (UINT i = 0; i < kSize; ++i) {
            const double X = (i + 0.5) / kSize * 2 - 1, Y = 1 - (j + 0.5) / kSize * 2;
            const Homogeneous h = Solve(v, X, Y);
            if (std::min({h.b[0], h.b[1], h.b[2]}) < 0.01)
                continue;
            const double red = h.b[0];
            // The near vertex's weight in screen space, which a linear blend would use.
            const double affine = h.b[0] * v[0][3] / h.w;
            const int got8 = got[(size_t(j) * kSize + i) * 4];
            // One code either way: the 8-bit conversion of a float that interpolation rounds.
            EXPECT_NEAR(got8, red * 255 + 0.5, 1.0) << i << "," << j;
            farFromAffine += std::fabs(affine - red) * 255 > 10;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(farFromAffine, 20);
}

}  // namespace
}  // namespace d3d12test
