#include "render/RendererCore.h"

#include <d3dx12.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>

#include <cstring>

#include "render/CheckHResult.h"
#include "render/FrameDump.h"
#include "comcall/ReturnedStruct.h"

using Microsoft::WRL::ComPtr;

RendererCore::RendererCore(IDXGIAdapter* adapter, const RendererNames& names) : m_names(names) {
    CheckHResult(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&m_device)),
                 m_names.constructor, __LINE__);
}

RendererCore::~RendererCore() {
    // Every Render has waited for its own frame, so nothing is left to wait for here.
    if (m_fenceEvent)
        CloseHandle(m_fenceEvent);
}

void RendererCore::OpenSharedTargets(UINT count, const HANDLE* handles) {
    // Rendering alternates from target 1, so fewer than two would draw into a target that does not
    // exist; refused like too many, before any handle is touched.
    if (count < 2 || count > kMaxRenderTargets)
        CheckHResult(E_INVALIDARG, m_names.openRenderTargets, __LINE__);
    if (m_handedInCount != 0 && m_handedInCount != count)
        CheckHResult(E_INVALIDARG, m_names.openRenderTargets, __LINE__);
    for (UINT i = 0; i < count; ++i) {
        // The handles stay the caller's: opening gives the renderer its own reference to the surface.
        if (m_handedInCount != 0)
            m_renderTargets[i] = m_handedInTargets[i];
        else
            CheckHResult(m_device->OpenSharedHandle(handles[i], IID_PPV_ARGS(&m_renderTargets[i])),
                         m_names.openRenderTargets, __LINE__);
        m_renderTargetCount = i + 1;
    }
}

void RendererCore::HandInRenderTargets(UINT count, ID3D12Resource* const* targets) {
    m_handedInCount = count;
    for (UINT i = 0; i < count && i < kMaxRenderTargets; ++i) m_handedInTargets[i] = targets[i];
}

void RendererCore::CreateRtvHeap() {
    D3D12_DESCRIPTOR_HEAP_DESC rtvHeapDesc = {};
    rtvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    rtvHeapDesc.NumDescriptors = m_renderTargetCount;
    rtvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    rtvHeapDesc.NodeMask = 0;
    CheckHResult(m_device->CreateDescriptorHeap(&rtvHeapDesc, IID_PPV_ARGS(&m_rtvHeap)),
                 m_names.openRenderTargets, __LINE__);
}

void RendererCore::CreateRenderTargetViews(DXGI_FORMAT format) {
    // The descriptor size is the device's to choose: view i lies i increments after the heap start.
    const UINT increment = m_device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    CD3DX12_CPU_DESCRIPTOR_HANDLE rtvHandle(
        ReturnedStruct(m_rtvHeap.Get(), &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart));
    D3D12_RENDER_TARGET_VIEW_DESC rtvDesc = {};
    rtvDesc.Format = format;
    rtvDesc.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
    rtvDesc.Texture2D.MipSlice = 0;
    rtvDesc.Texture2D.PlaneSlice = 0;
    for (UINT j = 0; j < m_renderTargetCount; ++j) {
        m_device->CreateRenderTargetView(m_renderTargets[j].Get(), &rtvDesc, rtvHandle);
        rtvHandle.Offset(1, increment);
    }
    m_renderTargetFormat = format;
}

void RendererCore::CreateRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc) {
    ComPtr<ID3DBlob> signature;
    CheckHResult(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &signature, nullptr),
                 m_names.loadPipeline, __LINE__);
    CheckHResult(m_device->CreateRootSignature(0, signature->GetBufferPointer(), signature->GetBufferSize(),
                                               IID_PPV_ARGS(&m_rootSignature)),
                 m_names.loadPipeline, __LINE__);
}

void RendererCore::SetViewportToTarget0() {
    // Every target is taken to be target 0's size; a larger one is drawn only in that area.
    const D3D12_RESOURCE_DESC rtDesc = ReturnedStruct(m_renderTargets[0].Get(), &ID3D12Resource::GetDesc);
    m_viewport = {0.0f, 0.0f, static_cast<float>(rtDesc.Width), static_cast<float>(rtDesc.Height),
                  0.0f, 1.0f};
    m_scissorRect = {0, 0, static_cast<LONG>(rtDesc.Width), static_cast<LONG>(rtDesc.Height)};
}

void RendererCore::CreatePipelineState(D3D12_SHADER_BYTECODE vs, D3D12_SHADER_BYTECODE ps,
                                       const D3D12_INPUT_ELEMENT_DESC* layout, UINT layoutCount) {
    D3D12_GRAPHICS_PIPELINE_STATE_DESC pipelineStateDesc = {};
    pipelineStateDesc.pRootSignature = m_rootSignature.Get();
    pipelineStateDesc.VS = vs;
    pipelineStateDesc.PS = ps;
    // Opaque writes of every channel: no blending, no logic op.
    pipelineStateDesc.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
    pipelineStateDesc.SampleMask = 0xFFFFFFFF;
    // Solid fill with back faces culled; the scenes' triangles run clockwise on the target, which is
    // front-facing while FrontCounterClockwise is false.
    pipelineStateDesc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
    pipelineStateDesc.DepthStencilState.DepthEnable = FALSE;
    pipelineStateDesc.DepthStencilState.StencilEnable = FALSE;
    pipelineStateDesc.InputLayout = {layout, layoutCount};
    pipelineStateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    pipelineStateDesc.NumRenderTargets = 1;
    pipelineStateDesc.RTVFormats[0] = m_renderTargetFormat;
    pipelineStateDesc.DSVFormat = DXGI_FORMAT_UNKNOWN;
    pipelineStateDesc.SampleDesc = {1, 0};
    CheckHResult(m_device->CreateGraphicsPipelineState(&pipelineStateDesc, IID_PPV_ARGS(&m_pipelineState)),
                 m_names.loadPipeline, __LINE__);
}

void RendererCore::CreateVertexBuffer(const void* vertices, UINT size, UINT stride) {
    // A few dozen bytes read once a frame: the GPU reads them straight from the upload heap, no copy to
    // a default heap.
    const D3D12_HEAP_PROPERTIES heapProps = {D3D12_HEAP_TYPE_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                             D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    const D3D12_RESOURCE_DESC resourceDesc = CD3DX12_RESOURCE_DESC::Buffer(size);
    CheckHResult(m_device->CreateCommittedResource(&heapProps, D3D12_HEAP_FLAG_NONE, &resourceDesc,
                                                   D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                   IID_PPV_ARGS(&m_vertexBuffer)),
                 m_names.loadPipeline, __LINE__);

    void* pVertexDataBegin = nullptr;
    CheckHResult(m_vertexBuffer->Map(0, nullptr, &pVertexDataBegin), m_names.loadPipeline, __LINE__);
    memcpy(pVertexDataBegin, vertices, size);
    m_vertexBuffer->Unmap(0, nullptr);

    m_vertexBufferView.BufferLocation = m_vertexBuffer->GetGPUVirtualAddress();
    m_vertexBufferView.SizeInBytes = size;
    m_vertexBufferView.StrideInBytes = stride;
}

void RendererCore::CreateCommandAllocator() {
    CheckHResult(
        m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&m_commandAllocator)),
        m_names.loadPipeline, __LINE__);
}

void RendererCore::CreateCommandQueue() {
    D3D12_COMMAND_QUEUE_DESC commandQueueDesc = {};
    commandQueueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    commandQueueDesc.Priority = D3D12_COMMAND_QUEUE_PRIORITY_NORMAL;
    commandQueueDesc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
    commandQueueDesc.NodeMask = 0;
    CheckHResult(m_device->CreateCommandQueue(&commandQueueDesc, IID_PPV_ARGS(&m_commandQueue)),
                 m_names.loadPipeline, __LINE__);
}

void RendererCore::CreateFence() {
    m_fenceValue = 1;
    CheckHResult(m_device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_fence)),
                 m_names.loadPipeline, __LINE__);
    m_fenceEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_fenceEvent == nullptr)
        CheckHResult(HRESULT_FROM_WIN32(GetLastError()), m_names.loadPipeline, __LINE__);
}

void RendererCore::CreateCommandList(ID3D12PipelineState* initialState) {
    CheckHResult(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, m_commandAllocator.Get(),
                                             initialState, IID_PPV_ARGS(&m_commandList)),
                 m_names.loadPipeline, __LINE__);
    // A list is created open; the first frame resets it, which only a closed list allows.
    if (initialState == nullptr)
        CheckHResult(m_commandList->Close(), m_names.loadPipeline, __LINE__);
}

void RendererCore::SignalAndWait(const char* functionName) {
    const UINT64 fence = m_fenceValue;
    CheckHResult(m_commandQueue->Signal(m_fence.Get(), fence), functionName, __LINE__);
    // Wait unconditionally: the event is auto-reset and armed for this value only, so it is set exactly
    // once, whether the GPU finished before or after the call.
    CheckHResult(m_fence->SetEventOnCompletion(fence, m_fenceEvent), functionName, __LINE__);
    WaitForSingleObject(m_fenceEvent, INFINITE);
    m_fenceValue.fetch_add(1);
}

void RendererCore::ResetCommandList() {
    CheckHResult(m_commandList->Reset(m_commandAllocator.Get(), m_pipelineState.Get()),
                 m_names.resetCommandList, __LINE__);
    m_listHandedOver = true;
}

D3D12_CPU_DESCRIPTOR_HANDLE RendererCore::BeginFrame() {
    // One frame in flight: the previous Render waited for its fence. A queued present executes the
    // list once more on the driver's side, after that wait; the allocator is reused only once the
    // renderer's own fence, signalled behind the driver's execution, has passed.
    if (m_listHandedOver) {
        SignalAndWait(m_names.render);
        m_listHandedOver = false;
    }
    CheckHResult(m_commandAllocator->Reset(), m_names.render, __LINE__);
    CheckHResult(m_commandList->Reset(m_commandAllocator.Get(), m_pipelineState.Get()), m_names.render,
                 __LINE__);
    m_gpuTimer.Begin(m_commandList.Get());

    const CD3DX12_CPU_DESCRIPTOR_HANDLE rtvHandle(
        ReturnedStruct(m_rtvHeap.Get(), &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart),
        static_cast<INT>(m_frameIndex),
        m_device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV));
    m_commandList->OMSetRenderTargets(1, &rtvHandle, TRUE, nullptr);
    m_commandList->SetGraphicsRootSignature(m_rootSignature.Get());
    return rtvHandle;
}

void RendererCore::SetViewportAndScissor() {
    m_commandList->RSSetViewports(1, &m_viewport);
    m_commandList->RSSetScissorRects(1, &m_scissorRect);
}

void RendererCore::TransitionFrameTarget(D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    const CD3DX12_RESOURCE_BARRIER resourceBarrier = CD3DX12_RESOURCE_BARRIER::Transition(
        m_renderTargets[m_frameIndex].Get(), before, after, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES);
    m_commandList->ResourceBarrier(1, &resourceBarrier);
}

void RendererCore::SubmitFrameAndWait() {
    m_gpuTimer.End(m_commandList.Get());
    CheckHResult(m_commandList->Close(), m_names.render, __LINE__);
    ID3D12CommandList* ppCommandLists[] = {m_commandList.Get()};
    m_commandQueue->ExecuteCommandLists(1, ppCommandLists);
    SignalAndWait(m_names.render);
    m_gpuTimer.ReadBack();

    m_presentIndex = m_frameIndex;
    m_frameIndex = (m_frameIndex + 1) % m_renderTargetCount;
}

void RendererCore::DrawTrianglesAndSubmit(D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle, const float clearColor[4],
                                          UINT triangleCount) {
    TransitionFrameTarget(D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_commandList->ClearRenderTargetView(rtvHandle, clearColor, 0, nullptr);
    m_commandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_commandList->IASetVertexBuffers(0, 1, &m_vertexBufferView);
    for (UINT i = 0; i < triangleCount; ++i) m_commandList->DrawInstanced(3, 1, 3 * i, 0);
    TransitionFrameTarget(D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    SubmitFrameAndWait();
}

bool RendererCore::WriteRenderTargetToBMP(const char* fileName) {
    return DumpRenderTargetToBMP(m_device.Get(), m_commandQueue.Get(), m_renderTargets[m_presentIndex].Get(),
                                 fileName, m_names.writeRenderTargetToBMP);
}

void RendererCore::OpenRenderTargets(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    OpenSharedTargets(count, handles);
    CreateRtvHeap();
    CreateRenderTargetViews(format);
}
