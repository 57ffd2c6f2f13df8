#include "render/D3D12Renderer.h"

#include <algorithm>

#include "render/ColorAnimation.h"
#include "triangle_ps.h"
#include "triangle_vs.h"

namespace {

constexpr RendererNames kNames = {
    "D3D12Renderer::D3D12Renderer",    "D3D12Renderer::OpenRenderTargets",
    "D3D12Renderer::LoadPipeline",     "D3D12Renderer::Render",
    "D3D12Renderer::ResetCommandList", "D3D12Renderer::WriteRenderTargetToBMP",
};

// Clip-space positions: on a W x H target the apex lands at (W/2, H/4) and the base corners at
// (3W/4, 3H/4) and (W/4, 3H/4), clockwise on the target.
struct Vertex {
    float x, y, z;
};
constexpr Vertex kTriangle[] = {
    {0.0f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f},
    {-0.5f, -0.5f, 0.5f},
};
static_assert(sizeof(kTriangle) == 36);

constexpr FixedScene kScene = {
    {g_triangle_vs, sizeof(g_triangle_vs)},
    {g_triangle_ps, sizeof(g_triangle_ps)},
    kTriangle,
    sizeof(kTriangle),
};

// Shared by every triangle renderer of the process and never reset: a second present test in the same
// process carries on where the first one left the colour.
ColorAnimation g_animatedColor;

}  // namespace

D3D12Renderer::D3D12Renderer(IDXGIAdapter* adapter) : FixedSceneRenderer(adapter, kNames, kScene) {}

void D3D12Renderer::Render() {
    // The animation moves on every frame, also while the operator's colour hides it.
    float clearColor[4];
    const auto animated = g_animatedColor.Advance();
    if (!m_backgroundColor.Get(clearColor))
        std::copy(animated.begin(), animated.end(), clearColor);
    RenderScene(clearColor);
}

void D3D12Renderer::SetBackgroundColor(float r, float g, float b) {
    m_backgroundColor.Set(r, g, b);
}
