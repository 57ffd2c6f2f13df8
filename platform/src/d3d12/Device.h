// The software GPU's ID3D12Device. Devices are singletons per adapter, as on Windows: creating a
// device on an adapter that already has a live one returns that one.
#pragma once

#include "d3d12/D3D12ComObject.h"
#include "dxgi/PrivateData.h"

#include <d3d12.h>

#include <atomic>
#include <mutex>
#include <set>

namespace sw {

// Forward declarations are enough because this header only handles pointers to both types.
class SwAdapter;
class Fence;

// Children created through DeviceChild hold a Ref to their device, so the device outlives them.
// DeviceRegistry works the other way round: it lists plain pointers without a reference and relies
// on TryAddRef to refuse a device whose count has already reached zero.
class Device final : public ComObject<ID3D12Device, ID3D12Object, IUnknown> {
  public:
    // The live device of the adapter, or a new one (with one reference for the caller).
    static HRESULT Acquire(SwAdapter* adapter, Device** device);
    // Our device behind an interface pointer, or null.
    static Device* FromInterface(IUnknown* unknown);

    // DeviceRegistry matches devices by this value, and OpenSharedHandle compares it with the LUID
    // stored in the shared object.
    LUID AdapterLuid() const { return m_luid; }
    // The ceiling CheckFeatureSupport applies when an application asks which of its feature levels
    // are available.
    D3D_FEATURE_LEVEL FeatureLevel() const { return m_featureLevel; }
    // Anything other than S_OK in m_removedReason counts as removed. DeviceRegistry::Find skips a
    // removed device even while references to it remain, so a later request for the adapter does
    // not get it back.
    bool IsRemoved() const { return m_removedReason.load(std::memory_order_acquire) != S_OK; }
    // Device removal: every later call that reports it returns DXGI_ERROR_DEVICE_REMOVED, fences read
    // UINT64_MAX and their pending events fire.
    void Remove(HRESULT reason);
    // The set keeps a plain pointer and takes no reference, so registering a fence does not keep
    // it alive.
    void AddFence(Fence* fence);
    // Has to happen before the fence is destroyed, or m_fences would be left with a dangling
    // pointer.
    void RemoveFence(Fence* fence);

    // ID3D12Object
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) override;
    // Writing WKPDID_D3DDebugObjectNameW here replaces the name given by SetName, because both end
    // up in m_privateData.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override;
    // The name is kept as private data, so GetPrivateData can read it back; a null name stores
    // zero bytes.
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR name) override;

    // ID3D12Device
    UINT STDMETHODCALLTYPE GetNodeCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid,
                                                 void** queue) override;
    HRESULT STDMETHODCALLTYPE CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid,
                                                     void** allocator) override;
    HRESULT STDMETHODCALLTYPE CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc,
                                                          REFIID riid, void** state) override;
    HRESULT STDMETHODCALLTYPE CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* desc,
                                                         REFIID riid, void** state) override;
    HRESULT STDMETHODCALLTYPE CreateCommandList(UINT nodeMask, D3D12_COMMAND_LIST_TYPE type,
                                                ID3D12CommandAllocator* allocator,
                                                ID3D12PipelineState* initialState, REFIID riid,
                                                void** list) override;
    // The structure behind data is both input and output, and dataSize must equal the size of the
    // structure belonging to the feature exactly.
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT dataSize) override;
    HRESULT STDMETHODCALLTYPE CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid,
                                                   void** heap) override;
    // CopyDescriptors steps from slot to slot by sizeof(Descriptor) for every heap type. The
    // increment given to applications has to match that stride, or their own handle arithmetic
    // would land between slots.
    UINT STDMETHODCALLTYPE GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    HRESULT STDMETHODCALLTYPE CreateRootSignature(UINT nodeMask, const void* blob, SIZE_T length, REFIID riid,
                                                  void** rootSignature) override;
    // Takes no resource: the buffer is described only by the GPU address and size in desc, which
    // are recorded as given.
    void STDMETHODCALLTYPE CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    // A null resource writes a null view. The method returns void, so a refused request shows only
    // in the diagnostics and in a slot that keeps its earlier content.
    void STDMETHODCALLTYPE CreateShaderResourceView(ID3D12Resource* resource,
                                                    const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D12Resource* resource, ID3D12Resource* counter,
                                                     const D3D12_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                     D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    // The resource must have been created with D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET; a null
    // resource writes a null view instead.
    void STDMETHODCALLTYPE CreateRenderTargetView(ID3D12Resource* resource,
                                                  const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void STDMETHODCALLTYPE CreateDepthStencilView(ID3D12Resource* resource,
                                                  const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    // A null desc leaves the destination slot as it was, since there is no null sampler.
    void STDMETHODCALLTYPE CreateSampler(const D3D12_SAMPLER_DESC* desc,
                                         D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    // The source and destination ranges need not be cut the same way; only the running order of
    // descriptors matters. A null size array means that each range on that side holds one
    // descriptor.
    void STDMETHODCALLTYPE CopyDescriptors(UINT destRangeCount, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts,
                                           const UINT* destSizes, UINT srcRangeCount,
                                           const D3D12_CPU_DESCRIPTOR_HANDLE* srcStarts, const UINT* srcSizes,
                                           D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    void STDMETHODCALLTYPE CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE destStart,
                                                 D3D12_CPU_DESCRIPTOR_HANDLE srcStart,
                                                 D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE
    GetResourceAllocationInfo(UINT visibleMask, UINT count, const D3D12_RESOURCE_DESC* descs) override;
    D3D12_HEAP_PROPERTIES STDMETHODCALLTYPE GetCustomHeapProperties(UINT nodeMask,
                                                                    D3D12_HEAP_TYPE type) override;
    // Flags given here decide what the resource can do later: CreateSharedHandle looks for
    // D3D12_HEAP_FLAG_SHARED among the resource's heap flags, and CreateRenderTargetView checks
    // the flags in its description.
    HRESULT STDMETHODCALLTYPE CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heapProperties,
                                                      D3D12_HEAP_FLAGS heapFlags,
                                                      const D3D12_RESOURCE_DESC* desc,
                                                      D3D12_RESOURCE_STATES initialState,
                                                      const D3D12_CLEAR_VALUE* clearValue, REFIID riid,
                                                      void** resource) override;
    HRESULT STDMETHODCALLTYPE CreateHeap(const D3D12_HEAP_DESC* desc, REFIID riid, void** heap) override;
    HRESULT STDMETHODCALLTYPE CreatePlacedResource(ID3D12Heap* heap, UINT64 offset,
                                                   const D3D12_RESOURCE_DESC* desc,
                                                   D3D12_RESOURCE_STATES initialState,
                                                   const D3D12_CLEAR_VALUE* clearValue, REFIID riid,
                                                   void** resource) override;
    HRESULT STDMETHODCALLTYPE CreateReservedResource(const D3D12_RESOURCE_DESC* desc,
                                                     D3D12_RESOURCE_STATES initialState,
                                                     const D3D12_CLEAR_VALUE* clearValue, REFIID riid,
                                                     void** resource) override;
    // Accepts resources and fences that were created shareable. The attributes and access
    // arguments are ignored, and a non-null name gives E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE CreateSharedHandle(ID3D12DeviceChild* object,
                                                 const SECURITY_ATTRIBUTES* attributes, DWORD access,
                                                 LPCWSTR name, HANDLE* handle) override;
    // Passing a null object pointer only tests the handle: S_FALSE means that it is valid for this
    // adapter.
    HRESULT STDMETHODCALLTYPE OpenSharedHandle(HANDLE handle, REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE OpenSharedHandleByName(LPCWSTR name, DWORD access, HANDLE* handle) override;
    HRESULT STDMETHODCALLTYPE MakeResident(UINT count, ID3D12Pageable* const* objects) override;
    HRESULT STDMETHODCALLTYPE Evict(UINT count, ID3D12Pageable* const* objects) override;
    // D3D12_FENCE_FLAG_SHARED must be among the flags if the fence is to be passed to
    // CreateSharedHandle later.
    HRESULT STDMETHODCALLTYPE CreateFence(UINT64 initialValue, D3D12_FENCE_FLAGS flags, REFIID riid,
                                          void** fence) override;
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override;
    void STDMETHODCALLTYPE GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT firstSubresource,
                                                 UINT subresourceCount, UINT64 baseOffset,
                                                 D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rowCounts,
                                                 UINT64* rowSizes, UINT64* totalBytes) override;
    HRESULT STDMETHODCALLTYPE CreateQueryHeap(const D3D12_QUERY_HEAP_DESC* desc, REFIID riid,
                                              void** heap) override;
    HRESULT STDMETHODCALLTYPE SetStablePowerState(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC* desc,
                                                     ID3D12RootSignature* rootSignature, REFIID riid,
                                                     void** signature) override;
    void STDMETHODCALLTYPE GetResourceTiling(ID3D12Resource* resource, UINT* tileCount,
                                             D3D12_PACKED_MIP_INFO* packedMips, D3D12_TILE_SHAPE* tileShape,
                                             UINT* subresourceTilingCount, UINT firstSubresourceTiling,
                                             D3D12_SUBRESOURCE_TILING* subresourceTilings) override;
    LUID STDMETHODCALLTYPE GetAdapterLuid() override { return m_luid; }

  private:
    // Private, so that other code obtains devices through Acquire and the rule of one live device
    // per adapter holds.
    Device(LUID luid, D3D_FEATURE_LEVEL featureLevel);
    // Private as well: a device ends through its reference count, not through a delete by its
    // user.
    ~Device() override;
    // The registry entry has to be dropped with DeviceRegistry::Forget before the memory goes,
    // because Find and RemoveAll read the LUID of every listed device.
    void OnFinalRelease() override;
    // DXGI_ERROR_DEVICE_REMOVED once removed, else S_OK.
    HRESULT RemovedCheck() const { return IsRemoved() ? DXGI_ERROR_DEVICE_REMOVED : S_OK; }

    friend class DeviceRegistry;

    // Const from construction on, so any thread may read it without a lock.
    const LUID m_luid;
    const D3D_FEATURE_LEVEL m_featureLevel;
    // S_OK while the device is live, otherwise the reason for removal. It is atomic because a
    // removal can arrive on one thread while others are inside device calls. RemovedCheck reports
    // DXGI_ERROR_DEVICE_REMOVED whatever the stored reason is.
    std::atomic<HRESULT> m_removedReason{S_OK};
    // ID3D12Device is free-threaded, so fences may come and go on several threads at once.
    std::mutex m_fencesMutex;
    // Ordered by pointer value; adding the same fence twice leaves one entry.
    std::set<Fence*> m_fences;
    // Also holds the debug name, under its well-known GUID.
    PrivateData m_privateData;
};

}  // namespace sw
