#include "render/D3D12RenderVs.h"

#include "vertstripe_ps.h"
#include "vertstripe_vs.h"

namespace {

struct Vertex {
    float x, y, z;
};

struct ClipRect {
    float x0, x1;  // x0 < x1
    float y0, y1;  // y0 < y1 (clip space: y1 is the upper edge)
};

// Left eye: upper left, upper right, lower right, lower left; then the right eye in the same order.
// Each eye's grid is centred 0.055 nearer the middle than its half's centre (x = -0.445 and +0.445).
constexpr ClipRect kRectangles[] = {
    {-0.655f, -0.455f, 0.0f, 0.26f},      {-0.435f, -0.235f, 0.0f, 0.26f},
    {-0.435f, -0.235f, -0.316f, -0.056f}, {-0.655f, -0.455f, -0.316f, -0.056f},
    {0.235f, 0.435f, 0.0f, 0.26f},        {0.455f, 0.655f, 0.0f, 0.26f},
    {0.455f, 0.655f, -0.316f, -0.056f},   {0.235f, 0.435f, -0.316f, -0.056f},
};
constexpr size_t kRectangleCount = sizeof(kRectangles) / sizeof(kRectangles[0]);
constexpr size_t kVertexCount = kRectangleCount * 6;

// Corner order (x0, y1), (x1, y1), (x1, y0), then (x1, y0), (x0, y0), (x0, y1): with y up in clip
// space both triangles run clockwise on the target and survive back-face culling.
struct Vertices {
    Vertex v[kVertexCount];
};
constexpr Vertices MakeVertices() {
    Vertices out = {};
    for (size_t r = 0; r < kRectangleCount; ++r) {
        const ClipRect& q = kRectangles[r];
        const Vertex corners[6] = {{q.x0, q.y1, 0.5f}, {q.x1, q.y1, 0.5f}, {q.x1, q.y0, 0.5f},
                                   {q.x1, q.y0, 0.5f}, {q.x0, q.y0, 0.5f}, {q.x0, q.y1, 0.5f}};
        for (size_t i = 0; i < 6; ++i) out.v[r * 6 + i] = corners[i];
    }
    return out;
}
constexpr Vertices kVertices = MakeVertices();
static_assert(sizeof(kVertices) == 576);

constexpr RendererNames kNames = {
    "D3D12RenderVs::D3D12RenderVs",    "D3D12RenderVs::OpenRenderTargets",
    "D3D12RenderVs::LoadPipeline",     "D3D12RenderVs::Render",
    "D3D12RenderVs::ResetCommandList", "D3D12RenderVs::WriteRenderTargetToBMP",
};

// The colours come from the vertex shader, by quadrant.
constexpr FixedScene kScene = {
    {g_vertstripe_vs, sizeof(g_vertstripe_vs)},
    {g_vertstripe_ps, sizeof(g_vertstripe_ps)},
    &kVertices,
    sizeof(kVertices),
};

}  // namespace

D3D12RenderVs::D3D12RenderVs(IDXGIAdapter* adapter) : FixedSceneRenderer(adapter, kNames, kScene) {}

void D3D12RenderVs::Render() {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    RenderScene(white);
}
