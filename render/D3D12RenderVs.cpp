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

constexpr UINT kTriangleCount = static_cast<UINT>(kVertexCount / 3);

}  // namespace

D3D12RenderVs::D3D12RenderVs(IDXGIAdapter* adapter) : RendererCore(adapter, kNames) {}

bool D3D12RenderVs::Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    // The pipeline needs the targets' format and the size of target 0.
    OpenRenderTargets(count, handles, format);
    LoadPipeline();
    return true;
}

void D3D12RenderVs::LoadPipeline() {
    // No root parameters: the colours come from the vertex shader, by quadrant.
    D3D12_ROOT_SIGNATURE_DESC rootSignatureDesc = {};
    rootSignatureDesc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    CreateRootSignature(rootSignatureDesc);
    SetViewportToTarget0();

    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    CreatePipelineState({g_vertstripe_vs, sizeof(g_vertstripe_vs)},
                        {g_vertstripe_ps, sizeof(g_vertstripe_ps)}, layout, 1);
    CreateVertexBuffer(&kVertices, sizeof(kVertices), sizeof(Vertex));
    CreateCommandAllocator();
    CreateCommandQueue();
    CreateFence();
    CreateCommandList(nullptr);
}

void D3D12RenderVs::Render() {
    const D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle = BeginFrame();
    SetViewportAndScissor();
    TransitionFrameTarget(D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);

    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_commandList->ClearRenderTargetView(rtvHandle, white, 0, nullptr);

    m_commandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_commandList->IASetVertexBuffers(0, 1, &m_vertexBufferView);
    // One draw per triangle.
    for (UINT i = 0; i < kTriangleCount; ++i) m_commandList->DrawInstanced(3, 1, 3 * i, 0);

    TransitionFrameTarget(D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    SubmitFrameAndWait();
}
