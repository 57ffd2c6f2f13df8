// What the three renderers share: a Direct3D 12 device on the display's adapter, up to four render
// targets opened from the driver's shared surfaces, one allocator, queue, command list and fence, the
// accessors, the frame dump, and the steps their Initialize and Render are built from.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <atomic>

#include "render/GpuFrameTimer.h"

// The qualified names a renderer prints in its failure lines.
struct RendererNames {
    const char* constructor;             // "D3D12Renderer::D3D12Renderer"
    const char* openRenderTargets;       // "D3D12Renderer::OpenRenderTargets"
    const char* loadPipeline;            // "D3D12Renderer::LoadPipeline"
    const char* render;                  // "D3D12Renderer::Render"
    const char* resetCommandList;        // "D3D12Renderer::ResetCommandList"
    const char* writeRenderTargetToBMP;  // "D3D12Renderer::WriteRenderTargetToBMP"
};

class RendererCore {
  public:
    static constexpr UINT kMaxRenderTargets = 4;

    RendererCore(const RendererCore&) = delete;
    RendererCore& operator=(const RendererCore&) = delete;

    // Opens `count` (2 to 4) shared surfaces as render targets of `format`, with one RTV each. The
    // image renderer adds its shader-resource heap in a version of its own.
    void OpenRenderTargets(UINT count, const HANDLE* handles, DXGI_FORMAT format);
    // For a caller that created its own targets on GetDevice() (each in the PRESENT state, with
    // render-target use allowed): the next Initialize takes these instead of opening its handles,
    // which may then be null. `count` must be the count Initialize is given.
    void HandInRenderTargets(UINT count, ID3D12Resource* const* targets);
    // Reopens the closed command list on the allocator, for the driver's present to record into. The
    // driver closes and executes it on the queue, so the next frame first waits for that work.
    void ResetCommandList();
    // Writes render target GetPresentIndex() to a 32-bit BMP; false (and the file left empty) on failure.
    bool WriteRenderTargetToBMP(const char* fileName);

    Microsoft::WRL::ComPtr<ID3D12Device> GetDevice() const { return m_device; }
    Microsoft::WRL::ComPtr<ID3D12CommandQueue> GetCommandQueue() const { return m_commandQueue; }
    Microsoft::WRL::ComPtr<ID3D12GraphicsCommandList> GetCommandList() const { return m_commandList; }
    UINT GetPresentIndex() const { return m_presentIndex; }
    // Timestamps around every later frame's commands; false (and frames untimed) when the device has
    // none. LastGpuFrameMicroseconds: the last frame's GPU time, negative when untimed.
    bool EnableGpuFrameTimer() { return m_gpuTimer.Create(m_device.Get(), m_commandQueue.Get()); }
    double LastGpuFrameMicroseconds() const { return m_gpuTimer.LastMicroseconds(); }
    const GpuFrameTimer& GetGpuFrameTimer() const { return m_gpuTimer; }

  protected:
    // Creates the device (feature level 12.0) on `adapter`; `names` must outlive the renderer.
    RendererCore(IDXGIAdapter* adapter, const RendererNames& names);
    // Not virtual: renderers are never destroyed through this class.
    ~RendererCore();

    // OpenRenderTargets, in order: open the handles (2 to 4 of them, else E_INVALIDARG before any is
    // opened) or take the handed-in targets, create one RTV descriptor per target, write the views.
    void OpenSharedTargets(UINT count, const HANDLE* handles);
    void CreateRtvHeap();
    void CreateRenderTargetViews(DXGI_FORMAT format);

    // LoadPipeline steps.
    void CreateRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc);
    void SetViewportToTarget0();
    void CreatePipelineState(D3D12_SHADER_BYTECODE vs, D3D12_SHADER_BYTECODE ps,
                             const D3D12_INPUT_ELEMENT_DESC* layout, UINT layoutCount);
    void CreateVertexBuffer(const void* vertices, UINT size, UINT stride);
    void CreateCommandAllocator();
    void CreateCommandQueue();
    // m_fenceValue = 1, the fence at 0 (so the first frame signals 1) and its auto-reset event.
    void CreateFence();
    // A new list on the allocator: closed at once when `initialState` is null, else left open for an
    // upload to be recorded.
    void CreateCommandList(ID3D12PipelineState* initialState);
    // Signals the queue with m_fenceValue, raises m_fenceValue and returns once the GPU has passed the
    // signal; failures are reported under `functionName`.
    void SignalAndWait(const char* functionName);

    // Render steps. BeginFrame waits for the list a queued present handed over, if any, then resets
    // allocator and list, binds render target m_frameIndex and the root
    // signature, and returns the target's RTV.
    D3D12_CPU_DESCRIPTOR_HANDLE BeginFrame();
    void SetViewportAndScissor();
    void TransitionFrameTarget(D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after);
    // Closes and executes the list, waits for the GPU, then m_presentIndex = m_frameIndex and
    // m_frameIndex moves on to the next target.
    void SubmitFrameAndWait();
    // The end of every renderer's frame, after BeginFrame and its own bindings: moves the target to
    // RENDER_TARGET, clears it to `clearColor`, draws the vertex buffer as `triangleCount` triangles
    // (one draw each), moves the target back to PRESENT, then SubmitFrameAndWait.
    void DrawTrianglesAndSubmit(D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle, const float clearColor[4],
                                UINT triangleCount);

    const RendererNames& m_names;
    UINT m_frameIndex = 1;
    UINT m_presentIndex = 0;
    Microsoft::WRL::ComPtr<ID3D12Device> m_device;
    UINT m_renderTargetCount = 0;
    DXGI_FORMAT m_renderTargetFormat = DXGI_FORMAT_UNKNOWN;
    Microsoft::WRL::ComPtr<ID3D12DescriptorHeap> m_rtvHeap;
    Microsoft::WRL::ComPtr<ID3D12Resource> m_renderTargets[kMaxRenderTargets];
    // Set by HandInRenderTargets; empty for the tool, which opens the driver's surfaces.
    Microsoft::WRL::ComPtr<ID3D12Resource> m_handedInTargets[kMaxRenderTargets];
    UINT m_handedInCount = 0;
    D3D12_VIEWPORT m_viewport = {};
    D3D12_RECT m_scissorRect = {};
    Microsoft::WRL::ComPtr<ID3D12RootSignature> m_rootSignature;
    Microsoft::WRL::ComPtr<ID3D12PipelineState> m_pipelineState;
    Microsoft::WRL::ComPtr<ID3D12Resource> m_vertexBuffer;
    D3D12_VERTEX_BUFFER_VIEW m_vertexBufferView = {};
    Microsoft::WRL::ComPtr<ID3D12CommandAllocator> m_commandAllocator;
    Microsoft::WRL::ComPtr<ID3D12CommandQueue> m_commandQueue;
    Microsoft::WRL::ComPtr<ID3D12GraphicsCommandList> m_commandList;
    Microsoft::WRL::ComPtr<ID3D12Fence> m_fence;
    std::atomic<UINT64> m_fenceValue{0};
    HANDLE m_fenceEvent = nullptr;
    // Set when the list went to the driver since the last frame: the GPU may still run it.
    bool m_listHandedOver = false;
    GpuFrameTimer m_gpuTimer;
};
