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

// Shared by every triangle renderer of the process and never reset: a second present test in the same
// process carries on where the first one left the colour.
ColorAnimation g_animatedColor;

}  // namespace

D3D12Renderer::D3D12Renderer(IDXGIAdapter* adapter) : RendererCore(adapter, kNames) {}

bool D3D12Renderer::Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    // The pipeline needs the targets' format and the size of target 0.
    OpenRenderTargets(count, handles, format);
    LoadPipeline();
    return true;
}

void D3D12Renderer::LoadPipeline() {
    // No root parameters: the triangle needs nothing but its vertices.
    D3D12_ROOT_SIGNATURE_DESC rootSignatureDesc = {};
    rootSignatureDesc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    CreateRootSignature(rootSignatureDesc);
    SetViewportToTarget0();

    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    CreatePipelineState({g_triangle_vs, sizeof(g_triangle_vs)}, {g_triangle_ps, sizeof(g_triangle_ps)},
                        layout, 1);
    CreateVertexBuffer(kTriangle, sizeof(kTriangle), sizeof(Vertex));
    CreateCommandAllocator();
    CreateCommandQueue();
    CreateFence();
    CreateCommandList(nullptr);
}

void D3D12Renderer::Render() {
    const D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle = BeginFrame();
    SetViewportAndScissor();
    TransitionFrameTarget(D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);

    // The animation moves on every frame, also while the operator's colour hides it.
    float clearColor[4];
    const auto animated = g_animatedColor.Advance();
    if (!m_backgroundColor.Get(clearColor))
        std::copy(animated.begin(), animated.end(), clearColor);
    m_commandList->ClearRenderTargetView(rtvHandle, clearColor, 0, nullptr);

    m_commandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_commandList->IASetVertexBuffers(0, 1, &m_vertexBufferView);
    m_commandList->DrawInstanced(3, 1, 0, 0);

    TransitionFrameTarget(D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    SubmitFrameAndWait();
}

void D3D12Renderer::SetBackgroundColor(float r, float g, float b) {
    m_backgroundColor.Set(r, g, b);
}
