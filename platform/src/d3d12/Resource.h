// Committed buffers and 2D textures. Memory is one zero-filled block in CPU memory; textures are stored
// row by row, each subresource at its own offset. Buffers get a GPU virtual address that the input
// assembler and root views resolve back to the buffer.
#pragma once

#include "d3d12/DeviceChild.h"
#include "d3d12/ResourceStates.h"

#include <d3d12.h>

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

namespace sw {

struct SubresourceLayout {
    uint64_t offset;
    uint32_t rowPitch;  // bytes between rows of blocks
    uint32_t rowBytes;  // bytes of one row of blocks
    uint32_t width;     // texels
    uint32_t height;    // texels
    uint32_t rows;      // rows of blocks
};

class Resource final : public DeviceChild<ID3D12Resource, ID3D12Pageable> {
  public:
    // Checks the description the way CreateCommittedResource documents; S_OK when it would succeed.
    static HRESULT Validate(const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                            const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES initialState);
    static HRESULT Create(Device* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                          const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES initialState,
                          Resource** resource);
    // Our resource behind an interface pointer, or null.
    static Resource* FromInterface(ID3D12Resource* resource);
    // The live buffer holding a GPU virtual address, with the offset of the address into it.
    static Ref<Resource> FromGpuAddress(D3D12_GPU_VIRTUAL_ADDRESS address, uint64_t* offset);
    // The live resource with this id (descriptors keep ids, not references).
    static Ref<Resource> FromId(uint64_t id);

    uint64_t Id() const { return m_id; }
    // A reference unless the resource is already being destroyed.
    bool TryRetain() { return TryAddRef(); }
    const D3D12_RESOURCE_DESC& Desc() const { return m_desc; }
    bool IsBuffer() const { return m_desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER; }
    D3D12_HEAP_FLAGS HeapFlags() const { return m_heapFlags; }
    uint32_t SubresourceCount() const { return static_cast<uint32_t>(m_layouts.size()); }
    const SubresourceLayout& Layout(uint32_t subresource) const { return m_layouts[subresource]; }
    uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }
    ResourceStates& States() { return m_states; }
    // Held exclusively while the GPU writes the resource, shared while the display driver scans it out.
    std::shared_mutex& ContentLock() { return m_contentLock; }
    // Every GPU write holds this: the content lock, and a new content version when the write starts
    // and again when it ends, so a version read during the write is not the one after it.
    class WriteLock {
      public:
        explicit WriteLock(Resource& resource);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

      private:
        Resource& m_resource;
    };
    // Changes with every write; 0 for memory that may change without a GPU write (the CPU maps UPLOAD
    // and READBACK heaps, another device or the display driver may write a shared resource), where no
    // version can promise that the content is the same.
    uint64_t ContentVersion() const;

    // ID3D12Resource
    HRESULT STDMETHODCALLTYPE Map(UINT subresource, const D3D12_RANGE* readRange, void** data) override;
    void STDMETHODCALLTYPE Unmap(UINT subresource, const D3D12_RANGE* writtenRange) override;
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override { return m_desc; }
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override { return m_gpuAddress; }
    HRESULT STDMETHODCALLTYPE WriteToSubresource(UINT dstSubresource, const D3D12_BOX* dstBox,
                                                 const void* srcData, UINT srcRowPitch,
                                                 UINT srcDepthPitch) override;
    HRESULT STDMETHODCALLTYPE ReadFromSubresource(void* dstData, UINT dstRowPitch, UINT dstDepthPitch,
                                                  UINT srcSubresource, const D3D12_BOX* srcBox) override;
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES* heapProperties,
                                                D3D12_HEAP_FLAGS* heapFlags) override;

  private:
    Resource(Device* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
             const D3D12_RESOURCE_DESC& desc, std::vector<SubresourceLayout> layouts, uint64_t size,
             uint8_t* data, D3D12_RESOURCE_STATES initialState);
    ~Resource() override;
    void OnFinalRelease() override;

    uint64_t m_id = 0;
    D3D12_HEAP_PROPERTIES m_heap;
    const D3D12_HEAP_FLAGS m_heapFlags;
    D3D12_RESOURCE_DESC m_desc;
    const std::vector<SubresourceLayout> m_layouts;
    const uint64_t m_size;
    uint8_t* const m_data;
    D3D12_GPU_VIRTUAL_ADDRESS m_gpuAddress = 0;
    ResourceStates m_states;
    std::shared_mutex m_contentLock;
    std::atomic<int> m_mapCount{0};
    std::atomic<uint64_t> m_contentVersion;
};

// Subresource layouts of a texture or buffer as this device stores it; false when the description is
// not one it can store. `size` receives the bytes needed.
bool ComputeLayouts(const D3D12_RESOURCE_DESC& desc, std::vector<SubresourceLayout>* layouts, uint64_t* size);

}  // namespace sw
