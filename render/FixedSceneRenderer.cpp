#include "render/FixedSceneRenderer.h"

namespace {

constexpr UINT kVertexStride = 3 * sizeof(float);

}  // namespace

FixedSceneRenderer::FixedSceneRenderer(IDXGIAdapter* adapter, const RendererNames& names,
                                       const FixedScene& scene)
    : RendererCore(adapter, names), m_scene(scene) {}

bool FixedSceneRenderer::Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    // The pipeline needs the targets' format and the size of target 0.
    OpenRenderTargets(count, handles, format);
    LoadPipeline();
    return true;
}

void FixedSceneRenderer::LoadPipeline() {
    // No root parameters: the scene needs nothing but its vertices (the stripes take their colours from
    // the vertex shader, by quadrant).
    D3D12_ROOT_SIGNATURE_DESC rootSignatureDesc = {};
    rootSignatureDesc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    CreateRootSignature(rootSignatureDesc);
    SetViewportToTarget0();

    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    CreatePipelineState(m_scene.vertexShader, m_scene.pixelShader, layout, 1);
    CreateVertexBuffer(m_scene.vertices, m_scene.verticesSize, kVertexStride);
    CreateCommandAllocator();
    CreateCommandQueue();
    CreateFence();
    CreateCommandList(nullptr);
}

void FixedSceneRenderer::RenderScene(const float clearColor[4]) {
    const D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle = BeginFrame();
    SetViewportAndScissor();
    DrawTrianglesAndSubmit(rtvHandle, clearColor, m_scene.verticesSize / (3 * kVertexStride));
}
