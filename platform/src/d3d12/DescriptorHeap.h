// Descriptor heaps. A CPU handle is the address of a Descriptor record; in shader-visible heaps the GPU
// handle has the same value. Descriptors name resources by id and hold no reference, as on a GPU.
#pragma once

#include "d3d12/DeviceChild.h"

#include <memory>

namespace sw {

struct Descriptor {
    enum class Kind : uint32_t { kEmpty, kRenderTarget, kShaderResource, kConstantBuffer, kSampler, kOther };
    Kind kind = Kind::kEmpty;
    uint64_t resourceId = 0;  // 0: null view
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t mipSlice = 0;  // render target: mip; shader resource: most detailed mip
    uint32_t arraySlice = 0;
    uint32_t componentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    D3D12_SAMPLER_DESC sampler{};
    D3D12_GPU_VIRTUAL_ADDRESS bufferAddress = 0;
    uint32_t bufferSize = 0;
};

class DescriptorHeap final : public DeviceChild<ID3D12DescriptorHeap, ID3D12Pageable> {
  public:
    DescriptorHeap(Device* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc);

    static DescriptorHeap* FromInterface(ID3D12DescriptorHeap* heap) {
        return dynamic_cast<DescriptorHeap*>(heap);
    }
    // The descriptor behind a GPU handle when it lies in this heap, else null.
    const Descriptor* AtGpuHandle(uint64_t handle) const;
    uint32_t Count() const { return m_desc.NumDescriptors; }

    // ID3D12DescriptorHeap
    D3D12_DESCRIPTOR_HEAP_DESC STDMETHODCALLTYPE GetDesc() override { return m_desc; }
    D3D12_CPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetCPUDescriptorHandleForHeapStart() override;
    D3D12_GPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetGPUDescriptorHandleForHeapStart() override;

  private:
    const D3D12_DESCRIPTOR_HEAP_DESC m_desc;
    std::unique_ptr<Descriptor[]> m_descriptors;
};

// The descriptor a CPU handle points at. Handles are addresses; the caller vouches for them as an
// application does on a GPU, but a null handle gives null.
Descriptor* DescriptorAt(D3D12_CPU_DESCRIPTOR_HANDLE handle);

}  // namespace sw
