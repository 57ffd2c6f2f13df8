/*
 * Implements the device as a factory for the other Direct3D 12 objects, with one device per
 * adapter LUID shared through DeviceRegistry. The supported creation methods follow one order:
 * clear the output pointer, refuse once the device is removed, check the arguments, build the
 * object and pass it to Deliver, which settles its references. Remove records why the device was
 * lost and tells the registered fences. From then on those methods fail with that reason, and the
 * queues skip what is left to execute.
 */
#include "d3d12/Device.h"

#include "d3d12/CommandAllocator.h"
#include "d3d12/CommandList.h"
#include "d3d12/CommandQueue.h"
#include "d3d12/DescriptorHeap.h"
#include "d3d12/DeviceRegistry.h"
#include "d3d12/Fence.h"
#include "d3d12/PipelineState.h"
#include "d3d12/QueryHeap.h"
#include "d3d12/Resource.h"
#include "d3d12/RootSignature.h"
#include "d3d12/Validation.h"
#include "dxgi/SwAdapter.h"

#include <new>

namespace sw {
namespace {

// Hands a new object to the caller as the interface asked for, dropping the creation reference.
template <typename T>
HRESULT Deliver(T* object, REFIID riid, void** out) {
    // Callers pass the result of a non-throwing new straight in, so a null object means that
    // memory ran out.
    if (!object)
        return E_OUTOFMEMORY;
    // With nowhere to put the object, the creation reference is its last one and releasing it
    // destroys the object. S_FALSE tells the caller that creation would have worked.
    if (!out) {
        object->Release();
        return S_FALSE;
    }
    // A successful QueryInterface adds the caller's reference, so the count goes 1, 2, 1. If the
    // interface is not supported, the Release takes it from 1 to 0 and the object is gone.
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace

Device::Device(LUID luid, D3D_FEATURE_LEVEL featureLevel) : m_luid(luid), m_featureLevel(featureLevel) {}

Device::~Device() = default;

HRESULT Device::Acquire(SwAdapter* adapter, Device** device) {
    const LUID luid = adapter->Luid();
    // A second request for the same adapter gets the existing device, so the adapter's feature
    // level counts only at the first creation.
    if (Device* existing = DeviceRegistry::Find(luid)) {
        *device = existing;
        return S_OK;
    }
    auto* created = new (std::nothrow) Device(luid, adapter->FeatureLevel());
    if (!created)
        return E_OUTOFMEMORY;
    // Registered only once it is built, so that later calls with this LUID find it. When
    // allocation fails, neither the registry nor the output is touched.
    DeviceRegistry::Add(created);
    *device = created;
    return S_OK;
}

Device* Device::FromInterface(IUnknown* unknown) {
    return unknown ? dynamic_cast<Device*>(unknown) : nullptr;
}

void Device::OnFinalRelease() {
    // The registry must drop its entry before the delete, or Acquire could find a pointer to a
    // destroyed device.
    DeviceRegistry::Forget(this);
    delete this;
}

void Device::Remove(HRESULT reason) {
    // S_OK stands for "not removed", so the exchange succeeds only for the first removal; later
    // ones keep the first reason and do not notify again. A reason that is not a failure is
    // replaced, so Remove(S_OK) stores DXGI_ERROR_DEVICE_REMOVED.
    HRESULT expected = S_OK;
    if (!m_removedReason.compare_exchange_strong(expected,
                                                 FAILED(reason) ? reason : DXGI_ERROR_DEVICE_REMOVED))
        return;
    // The reason is already stored, so a thread woken through its fence sees the device as
    // removed. The lock keeps fences from leaving the set during the walk; OnDeviceRemoved must
    // therefore not add or remove fences itself.
    std::lock_guard lock(m_fencesMutex);
    for (Fence* fence : m_fences) fence->OnDeviceRemoved();
}

// The set holds plain pointers, so a fence has to be taken out with RemoveFence before it is
// destroyed, or Remove would call into freed memory.
void Device::AddFence(Fence* fence) {
    std::lock_guard lock(m_fencesMutex);
    m_fences.insert(fence);
}

void Device::RemoveFence(Fence* fence) {
    // Waits for a Remove that is walking the set, so a fence cannot disappear while it is being
    // notified.
    std::lock_guard lock(m_fencesMutex);
    m_fences.erase(fence);
}

HRESULT Device::GetDeviceRemovedReason() {
    // S_OK until Remove has stored a reason, which then stays for the life of the device.
    return m_removedReason.load(std::memory_order_acquire);
}

HRESULT Device::GetPrivateData(REFGUID guid, UINT* dataSize, void* data) {
    return m_privateData.Get(guid, dataSize, data);
}
HRESULT Device::SetPrivateData(REFGUID guid, UINT dataSize, const void* data) {
    return m_privateData.Set(guid, dataSize, data);
}
HRESULT Device::SetPrivateDataInterface(REFGUID guid, const IUnknown* data) {
    return m_privateData.SetInterface(guid, data);
}

HRESULT Device::CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid, void** queue) {
    // Cleared before any check, so each failing path leaves the caller with null rather than a
    // stale pointer.
    if (queue)
        *queue = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (!desc)
        return E_INVALIDARG;
    if (desc->Type != D3D12_COMMAND_LIST_TYPE_DIRECT) {
        SW_UNSUPPORTED("command queues other than DIRECT");
        return E_NOTIMPL;
    }
    // A null queue pointer still builds the object, worker thread included, and Deliver then
    // releases it and returns S_FALSE.
    return Deliver(new (std::nothrow) CommandQueue(this, *desc), riid, queue);
}

HRESULT Device::CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid, void** allocator) {
    if (allocator)
        *allocator = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (type != D3D12_COMMAND_LIST_TYPE_DIRECT) {
        SW_UNSUPPORTED("command allocators other than DIRECT");
        return E_NOTIMPL;
    }
    return Deliver(new (std::nothrow) CommandAllocator(this, type), riid, allocator);
}

HRESULT Device::CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID riid,
                                            void** state) {
    if (state)
        *state = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (!desc)
        return E_INVALIDARG;
    PipelineState* created = nullptr;
    // Create's own failure code goes back unchanged, and only a finished object reaches Deliver.
    const HRESULT hr = PipelineState::Create(this, *desc, &created);
    if (FAILED(hr))
        return hr;
    return Deliver(created, riid, state);
}

HRESULT Device::CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC*, REFIID, void** state) {
    if (state)
        *state = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::CreateComputePipelineState");
    return E_NOTIMPL;
}

HRESULT Device::CreateCommandList(UINT, D3D12_COMMAND_LIST_TYPE type, ID3D12CommandAllocator* allocator,
                                  ID3D12PipelineState* initialState, REFIID riid, void** list) {
    if (list)
        *list = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    // The allocator is checked before the type, so a null allocator gives E_INVALIDARG even with
    // an unsupported type.
    CommandAllocator* ours = CommandAllocator::FromInterface(allocator);
    if (!ours)
        return E_INVALIDARG;
    if (type != D3D12_COMMAND_LIST_TYPE_DIRECT) {
        SW_UNSUPPORTED("command lists other than DIRECT");
        return E_NOTIMPL;
    }
    auto* created = new (std::nothrow) CommandList(this, type);
    if (!created)
        return E_OUTOFMEMORY;
    // The new list is opened on the allocator right away, so it reaches the caller already
    // recording and must be closed before a queue accepts it. If opening fails, the creation
    // reference is dropped here, as Deliver is not reached.
    const HRESULT hr = created->Open(ours, initialState);
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    return Deliver(created, riid, list);
}

HRESULT Device::CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid, void** heap) {
    if (heap)
        *heap = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (!desc || desc->NumDescriptors == 0 || desc->Type >= D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES)
        return E_INVALIDARG;
    // Only these two heap types can be bound for shaders to read. Render target and depth views
    // are used through CPU handles, so a shader-visible heap of them is refused.
    const bool canBeVisible = desc->Type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV ||
                              desc->Type == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
    if ((desc->Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) && !canBeVisible) {
        SW_VALIDATION_ERROR("CreateDescriptorHeap: RTV and DSV heaps cannot be shader-visible");
        return E_INVALIDARG;
    }
    return Deliver(new (std::nothrow) DescriptorHeap(this, *desc), riid, heap);
}

UINT Device::GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE) {
    // The same for each heap type, because each slot is a full Descriptor record. Applications
    // step handles by this value, so it must stay equal to the array stride: start + 3 * size is
    // the address of record 3.
    return sizeof(Descriptor);
}

HRESULT Device::CreateRootSignature(UINT, const void* blob, SIZE_T length, REFIID riid,
                                    void** rootSignature) {
    if (rootSignature)
        *rootSignature = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    RootLayout layout;
    // The blob is parsed before any object exists, so a malformed one leaves nothing to release.
    // The signature is given both the parsed layout and the blob.
    if (!ParseLayout(blob, length, &layout)) {
        SW_VALIDATION_ERROR("CreateRootSignature: the blob is not a serialized root signature");
        return E_INVALIDARG;
    }
    return Deliver(new (std::nothrow) RootSignature(this, std::move(layout), blob, length), riid,
                   rootSignature);
}

HRESULT Device::CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heapProperties,
                                        D3D12_HEAP_FLAGS heapFlags, const D3D12_RESOURCE_DESC* desc,
                                        D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE*,
                                        REFIID riid, void** resource) {
    if (resource)
        *resource = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (!heapProperties || !desc)
        return E_INVALIDARG;
    // Validation comes before the test for a null output, so a call that only asks gets the real
    // error for a bad description and S_FALSE for a good one, without a resource being created.
    HRESULT hr = Resource::Validate(*heapProperties, heapFlags, *desc, initialState);
    if (FAILED(hr))
        return hr;
    if (!resource)
        return S_FALSE;  // the documented way to ask whether creation would succeed
    Resource* created = nullptr;
    hr = Resource::Create(this, *heapProperties, heapFlags, *desc, initialState, &created);
    if (FAILED(hr))
        return hr;
    return Deliver(created, riid, resource);
}

HRESULT Device::CreateFence(UINT64 initialValue, D3D12_FENCE_FLAGS flags, REFIID riid, void** fence) {
    if (fence)
        *fence = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    // There is no description to check, and the initial value is passed on as it is.
    return Deliver(new (std::nothrow) Fence(this, initialValue, flags), riid, fence);
}

D3D12_RESOURCE_ALLOCATION_INFO Device::GetResourceAllocationInfo(UINT, UINT count,
                                                                 const D3D12_RESOURCE_DESC* descs) {
    D3D12_RESOURCE_ALLOCATION_INFO info{0, D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT};
    for (UINT i = 0; i < count; ++i) {
        std::vector<SubresourceLayout> layouts;
        uint64_t size = 0;
        // One description without a valid layout makes the whole answer UINT64_MAX, whatever the
        // others need.
        if (!ComputeLayouts(descs[i], &layouts, &size))
            return {UINT64_MAX, D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT};
        const uint64_t alignment = D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;
        // Each resource starts at the next 64 KB boundary after the one before it. Sizes of 100
        // and 70000 give 100, then 65536 + 70000 = 135536, which is rounded up after the loop to
        // 196608. No descriptions give 0.
        info.SizeInBytes = (info.SizeInBytes + alignment - 1) / alignment * alignment + size;
    }
    info.SizeInBytes = (info.SizeInBytes + info.Alignment - 1) / info.Alignment * info.Alignment;
    return info;
}

D3D12_HEAP_PROPERTIES Device::GetCustomHeapProperties(UINT, D3D12_HEAP_TYPE type) {
    // One memory pool shared with the CPU: upload memory is write-combined, readback write-back.
    D3D12_HEAP_PROPERTIES properties{D3D12_HEAP_TYPE_CUSTOM, D3D12_CPU_PAGE_PROPERTY_NOT_AVAILABLE,
                                     D3D12_MEMORY_POOL_L0, 1, 1};
    // Other types keep the NOT_AVAILABLE page property set above, which tells the application that
    // the CPU cannot map them.
    if (type == D3D12_HEAP_TYPE_UPLOAD)
        properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_COMBINE;
    if (type == D3D12_HEAP_TYPE_READBACK)
        properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_BACK;
    return properties;
}

HRESULT Device::CreateHeap(const D3D12_HEAP_DESC*, REFIID, void** heap) {
    if (heap)
        *heap = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::CreateHeap");
    return E_NOTIMPL;
}

HRESULT Device::CreatePlacedResource(ID3D12Heap*, UINT64, const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                     const D3D12_CLEAR_VALUE*, REFIID, void** resource) {
    if (resource)
        *resource = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::CreatePlacedResource");
    return E_NOTIMPL;
}

HRESULT Device::CreateReservedResource(const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                       const D3D12_CLEAR_VALUE*, REFIID, void** resource) {
    if (resource)
        *resource = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::CreateReservedResource");
    return E_NOTIMPL;
}

HRESULT Device::OpenSharedHandleByName(LPCWSTR, DWORD, HANDLE* handle) {
    if (handle)
        *handle = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::OpenSharedHandleByName");
    return E_NOTIMPL;
}

// Everything stays resident in CPU memory.
HRESULT Device::MakeResident(UINT, ID3D12Pageable* const*) {
    // The objects passed in are not looked at; a removed device is the only cause of failure.
    return RemovedCheck();
}
HRESULT Device::Evict(UINT, ID3D12Pageable* const*) {
    return RemovedCheck();
}

HRESULT Device::CreateQueryHeap(const D3D12_QUERY_HEAP_DESC* desc, REFIID riid, void** heap) {
    if (heap)
        *heap = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    // The count is checked before the type, so an empty heap is an invalid argument even for a
    // type that is not supported.
    if (!desc || desc->Count == 0) {
        SW_VALIDATION_ERROR("CreateQueryHeap: a query heap needs at least one query");
        return E_INVALIDARG;
    }
    if (desc->Type != D3D12_QUERY_HEAP_TYPE_TIMESTAMP) {
        SW_UNIMPLEMENTED("ID3D12Device::CreateQueryHeap (only timestamp heaps)");
        return E_NOTIMPL;
    }
    return Deliver(new (std::nothrow) QueryHeap(this, *desc), riid, heap);
}

HRESULT Device::SetStablePowerState(BOOL) {
    SW_UNIMPLEMENTED("ID3D12Device::SetStablePowerState");
    return E_NOTIMPL;
}

HRESULT Device::CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC*, ID3D12RootSignature*, REFIID,
                                       void** signature) {
    if (signature)
        *signature = nullptr;
    SW_UNIMPLEMENTED("ID3D12Device::CreateCommandSignature");
    return E_NOTIMPL;
}

void Device::GetResourceTiling(ID3D12Resource*, UINT*, D3D12_PACKED_MIP_INFO*, D3D12_TILE_SHAPE*, UINT*, UINT,
                               D3D12_SUBRESOURCE_TILING*) {
    SW_UNIMPLEMENTED("ID3D12Device::GetResourceTiling");
}

}  // namespace sw
