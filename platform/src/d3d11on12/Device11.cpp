/*
 * Runs a small Direct3D 11 device on top of a Direct3D 12 device and queue. Create builds the
 * device and its immediate context, which records the work. A wrapped texture goes through
 * acquire, use and release: acquiring sets its tracked state, and releasing records the transition
 * to the out-state, which reaches the queue with a later flush. Staging textures are buffers in a
 * readback or upload heap. Device and context share one lifetime.
 */
#include "d3d11on12/Device11.h"

#include "d3d11on12/Texture11.h"
#include "gpu/Formats.h"
#include "d3d12/Validation.h"

#include <cstring>
#include <new>

namespace sw {

Device11::Device11(Device* device12, UINT flags, D3D_FEATURE_LEVEL level)
    : m_device12(device12), m_flags(flags), m_level(level) {}

Device11::~Device11() = default;

HRESULT Device11::Create(Device* device12, CommandQueue* queue, UINT flags, D3D_FEATURE_LEVEL level,
                         Device11** device) {
    auto* created = new (std::nothrow) Device11(device12, flags, level);
    if (!created)
        return E_OUTOFMEMORY;
    created->m_context = std::make_unique<Context11>(*created, queue);
    const HRESULT hr = created->m_context->Init();
    if (FAILED(hr)) {
        // Drops the only reference and so runs the normal teardown in Release, FlushWork included,
        // on a context whose Init failed.
        static_cast<ID3D11Device*>(created)->Release();
        return hr;
    }
    *device = created;
    return S_OK;
}

HRESULT Device11::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    // Both bases derive from IUnknown, so a direct cast to it would be ambiguous. Answering
    // IUnknown through ID3D11Device keeps the COM identity pointer the same whichever interface is
    // asked.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11Device)) {
        *object = static_cast<ID3D11Device*>(this);
    } else if (riid == __uuidof(ID3D11On12Device)) {
        *object = static_cast<ID3D11On12Device*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG Device11::Release() {
    // fetch_sub returns the count before the decrement, so 1 - 1 = 0 marks the last reference. The
    // acquire-release order makes other threads' earlier writes visible to the thread that tears
    // down.
    const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // Work recorded but never flushed (a release of wrapped resources, say) still reaches the queue,
        // so the resources end in their out-states.
        m_context->FlushWork();
        m_context.reset();
        delete this;
    }
    return left;
}

void Device11::GetImmediateContext(ID3D11DeviceContext** context) {
    if (!context)
        return;
    *context = m_context.get();
    // The device owns the context, so the reference handed out is counted on the device and keeps
    // both alive.
    AddRef();
}

HRESULT Device11::CreateWrappedResource(IUnknown* resource12, const D3D11_RESOURCE_FLAGS* flags11,
                                        D3D12_RESOURCE_STATES inState, D3D12_RESOURCE_STATES outState,
                                        REFIID riid, void** resource11) {
    if (resource11)
        *resource11 = nullptr;
    if (m_device12->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    Resource* resource = resource12 ? dynamic_cast<Resource*>(resource12) : nullptr;
    if (!resource || !flags11 || !resource11)
        return E_INVALIDARG;
    if (resource->IsBuffer()) {
        SW_UNSUPPORTED("wrapping Direct3D 12 buffers");
        return E_NOTIMPL;
    }
    if (resource->OwnerDevice() != m_device12.Get()) {
        SW_VALIDATION_ERROR("CreateWrappedResource: the resource belongs to another Direct3D 12 device");
        return E_INVALIDARG;
    }
    auto* texture = new (std::nothrow) Texture11(this, resource, *flags11, inState, outState);
    if (!texture)
        return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference and Release drops the one from creation. If riid
    // is not supported, that Release frees the texture.
    const HRESULT hr = texture->QueryInterface(riid, resource11);
    texture->Release();
    return hr;
}

// No barrier is recorded here. The tracked state is just set to the in-state, so the caller's
// Direct3D 12 work must have left the resource there.
void Device11::AcquireWrappedResources(ID3D11Resource* const* resources, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        Texture11* texture = resources ? Texture11::FromInterface(resources[i]) : nullptr;
        if (!texture || texture->IsStaging()) {
            SW_VALIDATION_ERROR("AcquireWrappedResources: resource %u is not a wrapped resource", i);
            continue;
        }
        if (texture->acquired)
            SW_VALIDATION_ERROR("AcquireWrappedResources: resource %u is already acquired", i);
        texture->acquired = true;
        texture->state = texture->inState;
    }
}

void Device11::ReleaseWrappedResources(ID3D11Resource* const* resources, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        Texture11* texture = resources ? Texture11::FromInterface(resources[i]) : nullptr;
        // A resource listed twice is released the first time and reported the second, because
        // acquired is already false.
        if (!texture || texture->IsStaging() || !texture->acquired) {
            SW_VALIDATION_ERROR("ReleaseWrappedResources: resource %u is not an acquired wrapped resource",
                                i);
            continue;
        }
        m_context->TransitionWrapped(*texture, texture->outState);
        texture->acquired = false;
    }
}

HRESULT Device11::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                  ID3D11Texture2D** texture) {
    if (texture)
        *texture = nullptr;
    if (m_device12->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc)
        return E_INVALIDARG;
    if (desc->Usage != D3D11_USAGE_STAGING) {
        SW_UNSUPPORTED("Direct3D 11 textures other than STAGING");
        return E_NOTIMPL;
    }
    const bool read = desc->CPUAccessFlags & D3D11_CPU_ACCESS_READ;
    const bool write = desc->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE;
    if (desc->BindFlags != 0 || (!read && !write) || desc->Width == 0 || desc->Height == 0 ||
        !GetFormatInfo(desc->Format) || desc->SampleDesc.Count != 1) {
        SW_VALIDATION_ERROR("CreateTexture2D: invalid staging texture description");
        return E_INVALIDARG;
    }
    if (desc->MipLevels != 1 || desc->ArraySize != 1) {
        SW_UNSUPPORTED("staging textures with mip levels or array slices");
        return E_NOTIMPL;
    }
    // The texture's memory is a buffer laid out as the copy footprint of its one subresource.
    D3D12_RESOURCE_DESC desc12{};
    desc12.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc12.Width = desc->Width;
    desc12.Height = desc->Height;
    desc12.DepthOrArraySize = 1;
    desc12.MipLevels = 1;
    desc12.Format = desc->Format;
    desc12.SampleDesc = {1, 0};
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    UINT64 total = 0;
    // At 100 x 50 with 4 bytes per texel a row holds 400 bytes, but Direct3D 12 aligns the row
    // pitch to 256, which gives 512.
    m_device12->GetCopyableFootprints(&desc12, 0, 1, 0, &footprint, nullptr, nullptr, &total);
    if (total == UINT64_MAX)
        return E_INVALIDARG;
    D3D12_RESOURCE_DESC bufferDesc{};
    bufferDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    bufferDesc.Width = total;
    bufferDesc.Height = 1;
    bufferDesc.DepthOrArraySize = 1;
    bufferDesc.MipLevels = 1;
    bufferDesc.SampleDesc = {1, 0};
    bufferDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    // Read access decides the heap: a texture with both read and write goes to the readback heap.
    // Direct3D 12 ties the initial state to the heap type, copy destination for readback and
    // generic read for upload.
    const D3D12_HEAP_PROPERTIES heap{read ? D3D12_HEAP_TYPE_READBACK : D3D12_HEAP_TYPE_UPLOAD,
                                     D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    ID3D12Resource* buffer = nullptr;
    HRESULT hr = m_device12->CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
        read ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
        __uuidof(ID3D12Resource), reinterpret_cast<void**>(&buffer));
    if (FAILED(hr))
        return hr;
    Ref<Resource> backing = Ref<Resource>::Adopt(Resource::FromInterface(buffer));
    if (data && data->pSysMem) {
        const FormatInfo& info = *GetFormatInfo(desc->Format);
        // Sizes round up to whole blocks. With 4 x 4 blocks of 8 bytes, 10 x 6 texels give (6 + 3)
        // / 4 = 2 rows of (10 + 3) / 4 = 3 blocks, 24 bytes each.
        const uint32_t rows = (desc->Height + info.blockSize - 1) / info.blockSize;
        const uint64_t rowBytes =
            uint64_t{(desc->Width + info.blockSize - 1) / info.blockSize} * info.bytesPerBlock;
        for (uint32_t r = 0; r < rows; ++r) {
            // Source and destination pitches may differ, so rows are copied one at a time, without
            // touching the padding after rowBytes.
            std::memcpy(backing->Data() + footprint.Offset + uint64_t{r} * footprint.Footprint.RowPitch,
                        static_cast<const uint8_t*>(data->pSysMem) + uint64_t{r} * data->SysMemPitch,
                        rowBytes);
        }
    }
    // With no output pointer the call only checks its arguments, and the buffer is dropped along
    // with backing.
    if (!texture)
        return S_FALSE;
    *texture = new (std::nothrow) Texture11(this, *desc, backing.Get(), footprint);
    return *texture ? S_OK : E_OUTOFMEMORY;
}

HRESULT Device11::CheckFormatSupport(DXGI_FORMAT format, UINT* support) {
    if (!support)
        return E_INVALIDARG;
    *support = 0;
    // The format only has to be known to GetFormatInfo; an unknown one fails with the output
    // already zeroed.
    if (!GetFormatInfo(format))
        return E_FAIL;
    constexpr UINT kTexture2D = 0x20;  // D3D11_FORMAT_SUPPORT_TEXTURE2D
    constexpr UINT kCpuLockable = 0x20000000;
    *support = kTexture2D | kCpuLockable;
    return S_OK;
}

HRESULT Device11::SetExceptionMode(UINT flags) {
    if (flags == 0)
        return S_OK;
    SW_UNSUPPORTED("Direct3D 11 exception modes");
    return E_NOTIMPL;
}

}  // namespace sw
