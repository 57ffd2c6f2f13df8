/*
 * Records copies and state transitions into one Direct3D 12 command list and submits them in
 * numbered batches. Record opens the list with an allocator the GPU has finished with, recording
 * calls set m_recorded, and FlushWork closes and executes the list, then signals the fence with
 * the next batch number. Those numbers tie the parts together: an allocator keeps the batch that
 * last used it, a texture keeps the batch that writes it, and Map compares the latter with the
 * fence to decide whether to wait. Init must succeed before anything is recorded.
 */
#include "d3d11on12/Context11.h"

#include "d3d11on12/Device11.h"
#include "d3d11on12/Texture11.h"
#include "d3d12/Validation.h"

namespace sw {

Context11::Context11(Device11& device, CommandQueue* queue) : m_device(device), m_queue(queue) {}

Context11::~Context11() = default;

HRESULT Context11::Init() {
    ID3D12Device* device12 = m_device.Device12();
    // Assigning the raw pointer takes a new reference, while the objects created below arrive with
    // one already and are adopted; wrapping them without Adopt would leave one reference too many.
    m_device12 = device12;
    ID3D12Fence* fence = nullptr;
    HRESULT hr = device12->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence),
                                       reinterpret_cast<void**>(&fence));
    if (FAILED(hr))
        return hr;
    m_fence = Ref<ID3D12Fence>::Adopt(fence);
    ID3D12CommandAllocator* allocator = nullptr;
    hr = device12->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                          reinterpret_cast<void**>(&allocator));
    if (FAILED(hr))
        return hr;
    // Flush number 0 marks an allocator with no submitted work: the fence starts at 0, so the test
    // in Record accepts it at once. This entry is index 0, matching the initial m_current, and the
    // list is created recording into it.
    m_allocators.push_back({Ref<ID3D12CommandAllocator>::Adopt(allocator), 0});
    ID3D12GraphicsCommandList* list = nullptr;
    hr = device12->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr,
                                     __uuidof(ID3D12GraphicsCommandList), reinterpret_cast<void**>(&list));
    if (FAILED(hr))
        return hr;
    m_list = Ref<ID3D12GraphicsCommandList>::Adopt(list);
    m_list->SetName(L"D3D11On12 immediate context");
    m_open = true;  // lists are created recording
    return S_OK;
}

HRESULT Context11::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
        riid == __uuidof(ID3D11DeviceContext)) {
        *object = static_cast<ID3D11DeviceContext*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Context11::AddRef() {
    // References to the context count on the device, so holding either one keeps the device alive.
    return static_cast<ID3D11Device&>(m_device).AddRef();
}
ULONG Context11::Release() {
    return static_cast<ID3D11Device&>(m_device).Release();
}

void Context11::GetDevice(ID3D11Device** device) {
    if (!device)
        return;
    *device = &m_device;
    // This raises the device's count, which is the reference the caller receives.
    AddRef();
}

void Context11::Unimplemented(const char* method) {
    DebugMessage("UNIMPLEMENTED: ID3D11DeviceContext::%s (D3D11On12)", method);
}

bool Context11::Record() {
    if (m_open)
        return true;
    // Reuse the allocator whose last submission has finished, or add one.
    const uint64_t completed = m_fence->GetCompletedValue();
    m_current = m_allocators.size();
    for (size_t i = 0; i < m_allocators.size(); ++i) {
        // With 3 completed, an allocator last used by flush 3 can be reset, but one used by flush
        // 4 may still be in use by the GPU.
        if (m_allocators[i].flush <= completed) {
            m_current = i;
            break;
        }
    }
    if (m_current == m_allocators.size()) {
        ID3D12CommandAllocator* allocator = nullptr;
        if (FAILED(m_device12->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                      __uuidof(ID3D12CommandAllocator),
                                                      reinterpret_cast<void**>(&allocator)))) {
            return false;
        }
        m_allocators.push_back({Ref<ID3D12CommandAllocator>::Adopt(allocator), 0});
    }
    ID3D12CommandAllocator* allocator = m_allocators[m_current].allocator.Get();
    if (FAILED(allocator->Reset()) || FAILED(m_list->Reset(allocator, nullptr)))
        return false;
    m_open = true;
    return true;
}

void Context11::FlushWork() {
    // An open list with nothing recorded stays open, so an empty flush submits nothing and uses up
    // no number.
    if (!m_open || !m_recorded)
        return;
    m_open = false;
    m_recorded = false;
    if (FAILED(m_list->Close()))
        return;
    ID3D12CommandList* lists[] = {m_list.Get()};
    m_queue->ExecuteCommandLists(1, lists);
    m_allocators[m_current].flush = ++m_flushes;
    // Queued after the lists, so the fence reaches this number once their work is done.
    m_queue->Signal(m_fence.Get(), m_flushes);
}

void Context11::Require(Texture11& texture, D3D12_RESOURCE_STATES needed) {
    if (texture.IsStaging())
        return;  // staging memory lives in buffers whose state never changes
    if (!texture.acquired) {
        SW_VALIDATION_ERROR("D3D11On12: a wrapped resource is used without AcquireWrappedResources");
    }
    // The current state may have more bits than needed: GENERIC_READ already contains COPY_SOURCE
    // and needs no barrier. COMMON is 0, which would match any state, so it is excluded and left
    // to the exact comparison in TransitionWrapped.
    if ((texture.state & needed) == needed && needed != 0)
        return;
    TransitionWrapped(texture, needed);
}

void Context11::TransitionWrapped(Texture11& texture, D3D12_RESOURCE_STATES state) {
    if (texture.state == state)
        return;
    if (!Record())
        return;
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = texture.Resource12();
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = texture.state;
    barrier.Transition.StateAfter = state;
    m_list->ResourceBarrier(1, &barrier);
    // Tracks the state at the end of the recorded commands, not what the GPU has reached, so the
    // next barrier gets the right StateBefore.
    texture.state = state;
    m_recorded = true;
}

void Context11::CopySubresourceRegion(ID3D11Resource* dst, UINT dstSubresource, UINT dstX, UINT dstY,
                                      UINT dstZ, ID3D11Resource* src, UINT srcSubresource,
                                      const D3D11_BOX* srcBox) {
    Texture11* to = dst ? Texture11::FromInterface(dst) : nullptr;
    Texture11* from = src ? Texture11::FromInterface(src) : nullptr;
    if (!to || !from || to == from || dstSubresource != 0 || srcSubresource != 0 || dstZ != 0) {
        SW_VALIDATION_ERROR("D3D11On12 copy: invalid resources or subresources");
        return;
    }
    // Opened here because Require records nothing for staging textures or for ones already in a
    // suitable state.
    if (!Record())
        return;
    Require(*to, D3D12_RESOURCE_STATE_COPY_DEST);
    Require(*from, D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION dstLocation{};
    dstLocation.pResource = to->Resource12();
    if (to->IsStaging()) {
        dstLocation.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        dstLocation.PlacedFootprint = to->Footprint();
    } else {
        dstLocation.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    }
    D3D12_TEXTURE_COPY_LOCATION srcLocation{};
    srcLocation.pResource = from->Resource12();
    if (from->IsStaging()) {
        srcLocation.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        srcLocation.PlacedFootprint = from->Footprint();
    } else {
        srcLocation.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    }
    D3D12_BOX box12{};
    if (srcBox)
        box12 = {srcBox->left, srcBox->top, srcBox->front, srcBox->right, srcBox->bottom, srcBox->back};
    m_list->CopyTextureRegion(&dstLocation, dstX, dstY, 0, &srcLocation, srcBox ? &box12 : nullptr);
    m_recorded = true;
    // The copy lands with the next flush.
    to->pendingWriteFlush = m_flushes + 1;
}

void Context11::CopyResource(ID3D11Resource* dst, ID3D11Resource* src) {
    CopySubresourceRegion(dst, 0, 0, 0, 0, src, 0, nullptr);
}

HRESULT Context11::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                       D3D11_MAPPED_SUBRESOURCE* mapped) {
    if (mapped)
        *mapped = {};
    Texture11* texture = resource ? Texture11::FromInterface(resource) : nullptr;
    if (!texture || !texture->IsStaging() || subresource != 0 || !mapped)
        return E_INVALIDARG;
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    const bool wantsRead = mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
    // READ needs read access, READ_WRITE needs both kinds, and the other map types need write
    // access.
    if ((wantsRead && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
        (mapType != D3D11_MAP_READ && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))) {
        SW_VALIDATION_ERROR(
            "ID3D11DeviceContext::Map: map type %d does not match the CPU access of the texture", mapType);
        return E_INVALIDARG;
    }
    if (m_device.Device12()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    // A map waits for the GPU work that writes the texture, submitting it first if needed.
    if (texture->pendingWriteFlush > m_flushes)
        FlushWork();
    // If a copy was recorded after flush 4, the texture holds 5; the flush above submits it as 5,
    // and the data is ready once the fence reads 5. With DO_NOT_WAIT the work has still been
    // submitted, so a later retry can succeed.
    if (m_fence->GetCompletedValue() < texture->pendingWriteFlush) {
        if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
            return DXGI_ERROR_WAS_STILL_DRAWING;
        // A null event makes this call block until the fence reaches the value.
        const HRESULT hr = m_fence->SetEventOnCompletion(texture->pendingWriteFlush, nullptr);
        if (FAILED(hr))
            return hr;
    }
    Resource* buffer = texture->Resource12();
    const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint = texture->Footprint();
    // Points straight into the buffer's memory, so Unmap has nothing to copy back. Rows start
    // RowPitch bytes apart: a pitch of 256 and height of 4 give a DepthPitch of 1024.
    mapped->pData = buffer->Data() + footprint.Offset;
    mapped->RowPitch = footprint.Footprint.RowPitch;
    mapped->DepthPitch = footprint.Footprint.RowPitch * footprint.Footprint.Height;
    texture->mapped = true;
    return S_OK;
}

void Context11::Unmap(ID3D11Resource* resource, UINT subresource) {
    Texture11* texture = resource ? Texture11::FromInterface(resource) : nullptr;
    if (!texture || subresource != 0 || !texture->mapped) {
        SW_VALIDATION_ERROR("ID3D11DeviceContext::Unmap: the subresource is not mapped");
        return;
    }
    texture->mapped = false;
}

}  // namespace sw
