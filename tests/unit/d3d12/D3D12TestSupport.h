// What the software-GPU tests share: one adapter, the debug layer and a debug log per process, a
// small command-submission helper, texture read-back, and bytecode for test-only shader programs.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>
#include <dxguids/dxguids.h>
#include <sw_shader.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace d3d12test {

using Microsoft::WRL::ComPtr;

// The adapter of the test process (feature level 12_1) and its device.
IDXGIAdapter1* Adapter();
ComPtr<ID3D12Device> CreateDevice();

// The debug log: everything written since a mark.
size_t LogMark();
std::string LogSince(size_t mark);

// One queue with a list that is open for recording; Submit closes it, executes it, waits for the GPU
// and opens it again.
class Gpu {
  public:
    explicit Gpu(ID3D12Device* device);
    ~Gpu();
    ID3D12Device* device() const { return m_device.Get(); }
    ID3D12CommandQueue* queue() const { return m_queue.Get(); }
    ID3D12GraphicsCommandList* list() const { return m_list.Get(); }
    void Submit();
    // Waits until everything queued so far has run.
    void Finish();

  private:
    ComPtr<ID3D12Device> m_device;
    ComPtr<ID3D12CommandQueue> m_queue;
    ComPtr<ID3D12CommandAllocator> m_allocator;
    ComPtr<ID3D12GraphicsCommandList> m_list;
    ComPtr<ID3D12Fence> m_fence;
    HANDLE m_event = nullptr;
    UINT64 m_value = 0;
};

ComPtr<ID3D12Resource> CreateTexture(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                     D3D12_RESOURCE_STATES state,
                                     D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET,
                                     D3D12_HEAP_FLAGS heapFlags = D3D12_HEAP_FLAG_NONE);
ComPtr<ID3D12Resource> CreateBuffer(ID3D12Device* device, D3D12_HEAP_TYPE heap, UINT64 size,
                                    D3D12_RESOURCE_STATES state);
void Transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                D3D12_RESOURCE_STATES after);

// Rows of subresource 0, tightly packed, copied through a readback buffer. The texture must be in
// COPY_SOURCE or COMMON when called; it is left as it was.
std::vector<uint8_t> ReadTexture(Gpu& gpu, ID3D12Resource* texture);
// A render target's rows as ReadTexture gives them: records its move from RENDER_TARGET to
// COPY_SOURCE on the open list, submits it and reads back; the target is left in COPY_SOURCE.
std::vector<uint8_t> ReadRenderTarget(Gpu& gpu, ID3D12Resource* target);
// Fills subresource 0 from tightly packed rows through an upload buffer; the texture must be in COMMON
// and ends in `finalState`.
void WriteTexture(Gpu& gpu, ID3D12Resource* texture, const std::vector<uint8_t>& rows,
                  D3D12_RESOURCE_STATES finalState);

// Bytecode for a program the test registers itself.
std::vector<uint8_t> Bytecode(const char* name, const SwShaderProgram& program);

// A vertex program for tests: POSITION (float4) and COLOR (float4) pass straight through.
const std::vector<uint8_t>& ColorVertexShader();

// A pipeline: root signature (empty, or one SRV table plus a static sampler) and PSO.
struct Pipeline {
    ComPtr<ID3D12RootSignature> root;
    ComPtr<ID3D12PipelineState> state;
};
struct PipelineOptions {
    DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
    D3D12_CULL_MODE cull = D3D12_CULL_MODE_BACK;
    bool frontCounterClockwise = false;
    UINT8 writeMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    bool depthClip = true;
    // COLOR from slot 1, one float4 per instance, instead of from the vertex.
    bool colorPerInstance = false;
};
// POSITION + COLOR vertices (8 floats) through ColorVertexShader and vertstripe_ps (output = COLOR).
Pipeline ColorPipeline(ID3D12Device* device, const PipelineOptions& options);
// POSITION (float4) + TEXCOORD vertices (6 floats) through image_vs and image_ps, sampler `sampler`.
Pipeline ImagePipeline(ID3D12Device* device, const PipelineOptions& options,
                       const D3D12_STATIC_SAMPLER_DESC& sampler);
D3D12_STATIC_SAMPLER_DESC PointSampler(D3D12_TEXTURE_ADDRESS_MODE mode, D3D12_STATIC_BORDER_COLOR border);

// An upload-heap vertex buffer holding `floats`.
ComPtr<ID3D12Resource> VertexBuffer(ID3D12Device* device, const std::vector<float>& floats);

// A render target with its RTV heap.
struct Target {
    ComPtr<ID3D12Resource> texture;
    ComPtr<ID3D12DescriptorHeap> heap;
    D3D12_CPU_DESCRIPTOR_HANDLE rtv;
};
Target CreateTarget(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format);

// Records a full-target viewport and scissor, the target, the pipeline and a draw of the vertices
// (triangle list) with `stride` floats per vertex; with `srvHeap`, its first descriptor feeds root
// table 0. The target must be in RENDER_TARGET.
void RecordDraw(ID3D12GraphicsCommandList* list, const Target& target, UINT width, UINT height,
                const Pipeline& pipeline, ID3D12Resource* vertices, UINT stride, UINT vertexCount,
                ID3D12DescriptorHeap* srvHeap = nullptr);

}  // namespace d3d12test
