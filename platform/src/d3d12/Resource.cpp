/*
 * Keeps buffers and 2D textures in ordinary CPU memory, with a process-wide registry of the live
 * ones. Create lays out the subresources, allocates one zeroed block for them and passes it to the
 * constructor, which registers the resource for lookup by id and, for buffers, by GPU address.
 * Create repeats only the layout check of Validate, so the other rules hold only if Validate ran
 * first. The registry holds plain pointers, which is why OnFinalRelease unregisters before it
 * deletes. Writers take a WriteLock, which also changes the version that ContentVersion reports.
 */
#include "d3d12/Resource.h"

#include "gpu/Formats.h"
#include "d3d12/Validation.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

namespace sw {
namespace {

constexpr uint64_t kMaxTextureSide = D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION;
constexpr uint64_t kAddressAlignment = 64 * 1024;

// Works for any nonzero alignment, not just powers of two: 20 aligned to 16 gives 35 / 16 * 16 =
// 32, and a value already aligned stays as it is.
uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Live resources by id and buffers by GPU address. Lookups take a reference under the lock, and a
// resource leaves before it is destroyed, so a lookup never returns a dying resource.
class Registry {
  public:
    // Never destroyed: resources may be released from other libraries' threads and exit handlers.
    static Registry& Get() {
        static Registry* registry = new Registry;
        return *registry;
    }
    // A bufferSize of 0 means a texture: it gets an id, but `*address` is left alone and it cannot
    // be found by address.
    uint64_t Add(Resource* resource, uint64_t bufferSize, D3D12_GPU_VIRTUAL_ADDRESS* address) {
        std::lock_guard lock(m_mutex);
        const uint64_t id = m_nextId++;
        m_byId[id] = resource;
        if (bufferSize != 0) {
            *address = m_nextAddress;
            m_byAddress[m_nextAddress] = {resource, bufferSize};
            // Each buffer takes its size rounded up to 64 KiB plus a 64 KiB gap: after a 100-byte
            // buffer at 0x100000000000 the next starts at 0x100000020000. An address slightly past
            // the end therefore hits no other buffer. Addresses only grow, so one kept from a
            // destroyed buffer does not find a newer one.
            m_nextAddress += AlignUp(bufferSize, kAddressAlignment) + kAddressAlignment;
        }
        return id;
    }
    void Remove(uint64_t id, D3D12_GPU_VIRTUAL_ADDRESS address) {
        std::lock_guard lock(m_mutex);
        m_byId.erase(id);
        if (address)
            m_byAddress.erase(address);
    }
    Ref<Resource> FindId(uint64_t id) {
        std::lock_guard lock(m_mutex);
        const auto found = m_byId.find(id);
        return found == m_byId.end() ? Ref<Resource>() : Retain(found->second);
    }
    Ref<Resource> FindAddress(D3D12_GPU_VIRTUAL_ADDRESS address, uint64_t* offset) {
        std::lock_guard lock(m_mutex);
        // upper_bound finds the first buffer that starts after the address, so the one before it
        // is the only candidate. The check below uses the true size, not the rounded one: in a
        // 100-byte buffer offset 99 is found and offset 100 is not.
        auto found = m_byAddress.upper_bound(address);
        if (found == m_byAddress.begin())
            return {};
        --found;
        if (address - found->first >= found->second.size)
            return {};
        *offset = address - found->first;
        return Retain(found->second.resource);
    }

  private:
    struct Buffer {
        Resource* resource;
        uint64_t size;
    };
    // A resource whose last reference is gone may still be listed until it removes itself; it is
    // not handed out again.
    static Ref<Resource> Retain(Resource* resource) {
        return resource->TryRetain() ? Ref<Resource>::Adopt(resource) : Ref<Resource>();
    }

    std::mutex m_mutex;
    uint64_t m_nextId = 1;
    // Starts above zero, so that 0 can mean "no GPU address" in Remove.
    D3D12_GPU_VIRTUAL_ADDRESS m_nextAddress = 0x100000000000ull;
    std::unordered_map<uint64_t, Resource*> m_byId;
    std::map<D3D12_GPU_VIRTUAL_ADDRESS, Buffer> m_byAddress;
};

bool IsPowerOfTwo(uint64_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Counts levels until both sides are 1, with the shorter side staying at 1 meanwhile: 256x64 has 9
// levels, and 5x3 has 3 (5x3, 2x1, 1x1).
uint32_t FullMipCount(uint64_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace

// Layouts are listed slice by slice with the mips of each slice together, so subresource `mip +
// slice * mips` is the index, as D3D12 numbers them. `*size` is set only on success, while the
// list is cleared in either case.
bool ComputeLayouts(const D3D12_RESOURCE_DESC& desc, std::vector<SubresourceLayout>* layouts,
                    uint64_t* size) {
    layouts->clear();
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
        if (desc.Width == 0 || desc.Width > UINT32_MAX * 16ull)
            return false;
        // A buffer is one subresource at offset 0 with its row fields left at zero; its length is
        // carried by `*size`.
        layouts->push_back({0, 0, 0, 0, 1, 1});
        *size = desc.Width;
        return true;
    }
    if (desc.Dimension != D3D12_RESOURCE_DIMENSION_TEXTURE2D)
        return false;
    const FormatInfo* info = GetFormatInfo(desc.Format);
    if (!info || desc.Width == 0 || desc.Height == 0 || desc.DepthOrArraySize == 0)
        return false;
    if (desc.Width > kMaxTextureSide || desc.Height > kMaxTextureSide)
        return false;
    // MipLevels 0 asks for the full chain. A count longer than that chain is refused.
    const uint32_t mips = desc.MipLevels ? desc.MipLevels : FullMipCount(desc.Width, desc.Height);
    if (mips > FullMipCount(desc.Width, desc.Height))
        return false;
    uint64_t offset = 0;
    for (uint32_t slice = 0; slice < desc.DepthOrArraySize; ++slice) {
        for (uint32_t mip = 0; mip < mips; ++mip) {
            const uint32_t width = std::max<uint32_t>(1, static_cast<uint32_t>(desc.Width >> mip));
            const uint32_t height = std::max<uint32_t>(1, desc.Height >> mip);
            // Sides are rounded up to whole blocks. A 10x10 level in 4x4 blocks of 8 bytes has 3
            // blocks across and 3 rows: 24 bytes per row, a pitch of 32 and 96 bytes in all, so
            // the next subresource starts at 128.
            const uint32_t blocksWide = (width + info->blockSize - 1) / info->blockSize;
            const uint32_t rows = (height + info->blockSize - 1) / info->blockSize;
            const uint32_t rowBytes = blocksWide * info->bytesPerBlock;
            // Rows start 16-byte aligned so spans of 4- and 8-byte texels stay aligned.
            const uint32_t rowPitch = static_cast<uint32_t>(AlignUp(rowBytes, 16));
            layouts->push_back({offset, rowPitch, rowBytes, width, height, rows});
            // The product is taken in 64 bits because a 16384x16384 level of 16-byte texels is 4
            // GiB, which 32 bits cannot hold.
            offset = AlignUp(offset + uint64_t{rowPitch} * rows, 64);
        }
    }
    *size = offset;
    return true;
}

// Returns E_NOTIMPL for requests that D3D12 allows but this device does not support, and
// E_INVALIDARG for descriptions that are wrong in themselves. Each refusal is reported.
HRESULT Resource::Validate(const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                           const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES initialState) {
    if (heap.Type == D3D12_HEAP_TYPE_CUSTOM) {
        SW_UNSUPPORTED("custom heaps");
        return E_NOTIMPL;
    }
    if (heap.Type != D3D12_HEAP_TYPE_DEFAULT && heap.Type != D3D12_HEAP_TYPE_UPLOAD &&
        heap.Type != D3D12_HEAP_TYPE_READBACK) {
        SW_VALIDATION_ERROR("CreateCommittedResource: invalid heap type %d", heap.Type);
        return E_INVALIDARG;
    }
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D ||
        desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D) {
        SW_UNSUPPORTED("1D and 3D textures");
        return E_NOTIMPL;
    }
    if (desc.SampleDesc.Count != 1 || desc.SampleDesc.Quality != 0) {
        SW_UNSUPPORTED("multisampled resources");
        return E_NOTIMPL;
    }
    // Zero leaves the choice to Create, which records the default. The alignment is kept in the
    // description only and does not affect how the memory is allocated.
    if (desc.Alignment != 0 && (!IsPowerOfTwo(desc.Alignment) || desc.Alignment > 4 * 1024 * 1024)) {
        SW_VALIDATION_ERROR("CreateCommittedResource: invalid alignment %llu",
                            static_cast<unsigned long long>(desc.Alignment));
        return E_INVALIDARG;
    }
    const bool buffer = desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
    if (buffer) {
        if (desc.Height != 1 || desc.DepthOrArraySize != 1 || desc.MipLevels != 1 ||
            desc.Format != DXGI_FORMAT_UNKNOWN || desc.Layout != D3D12_TEXTURE_LAYOUT_ROW_MAJOR ||
            (desc.Flags &
             (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL))) {
            SW_VALIDATION_ERROR("CreateCommittedResource: invalid buffer description");
            return E_INVALIDARG;
        }
    } else {
        if (desc.Layout != D3D12_TEXTURE_LAYOUT_UNKNOWN) {
            SW_UNSUPPORTED("texture layouts other than UNKNOWN");
            return E_NOTIMPL;
        }
        // Map refuses DEFAULT heaps, so this rule also means that textures are never mapped.
        if (heap.Type != D3D12_HEAP_TYPE_DEFAULT) {
            SW_VALIDATION_ERROR(
                "CreateCommittedResource: textures with an unknown layout cannot live on %s heaps",
                heap.Type == D3D12_HEAP_TYPE_UPLOAD ? "UPLOAD" : "READBACK");
            return E_INVALIDARG;
        }
        if (desc.Flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) {
            SW_UNSUPPORTED("depth-stencil resources");
            return E_NOTIMPL;
        }
    }
    // Computed only to see whether the description can be laid out; the results are dropped and
    // Create computes them again.
    std::vector<SubresourceLayout> layouts;
    uint64_t size = 0;
    if (!ComputeLayouts(desc, &layouts, &size)) {
        SW_VALIDATION_ERROR(
            "CreateCommittedResource: invalid resource description (dimension %d, %llux%u, format %d)",
            desc.Dimension, static_cast<unsigned long long>(desc.Width), desc.Height, desc.Format);
        return E_INVALIDARG;
    }
    // Resources on UPLOAD and READBACK heaps stay in one state for life, which StateKind expresses
    // as kFixed, so they have to start in it.
    if (heap.Type == D3D12_HEAP_TYPE_UPLOAD && initialState != D3D12_RESOURCE_STATE_GENERIC_READ) {
        SW_VALIDATION_ERROR("CreateCommittedResource: resources on UPLOAD heaps must start in GENERIC_READ");
        return E_INVALIDARG;
    }
    if (heap.Type == D3D12_HEAP_TYPE_READBACK && initialState != D3D12_RESOURCE_STATE_COPY_DEST) {
        SW_VALIDATION_ERROR("CreateCommittedResource: resources on READBACK heaps must start in COPY_DEST");
        return E_INVALIDARG;
    }
    if ((heapFlags & D3D12_HEAP_FLAG_SHARED) && heap.Type != D3D12_HEAP_TYPE_DEFAULT) {
        SW_VALIDATION_ERROR("CreateCommittedResource: only DEFAULT heaps can be shared");
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT Resource::Create(Device* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                         const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES initialState,
                         Resource** resource) {
    std::vector<SubresourceLayout> layouts;
    uint64_t size = 0;
    if (!ComputeLayouts(desc, &layouts, &size))
        return E_INVALIDARG;
    // Committed resources start zero-filled, as documented; calloc gives lazily zeroed pages.
    auto* data = static_cast<uint8_t*>(std::calloc(1, size));
    if (!data)
        return E_OUTOFMEMORY;
    // The stored description carries the real mip count instead of 0. For a 256x256 array of 2
    // slices there are 18 layouts, hence 9 mips. This has to be worked out before `layouts` is
    // moved into the resource.
    D3D12_RESOURCE_DESC actual = desc;
    if (actual.Dimension != D3D12_RESOURCE_DIMENSION_BUFFER && actual.MipLevels == 0) {
        actual.MipLevels = static_cast<UINT16>(layouts.size() / desc.DepthOrArraySize);
    }
    if (actual.Alignment == 0)
        actual.Alignment = D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;
    *resource = new (std::nothrow)
        Resource(device, heap, heapFlags, actual, std::move(layouts), size, data, initialState);
    // No Resource took over the block, so it is freed here; otherwise the destructor frees it.
    if (!*resource) {
        std::free(data);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

namespace {

// Versions are unique in the process: a resource made where a destroyed one was never matches it.
uint64_t NextContentVersion() {
    // Starts at 1 because ContentVersion uses 0 for "not tracked". Relaxed order is enough, as the
    // counter only has to give distinct numbers.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The heap is tested first, so a buffer on an UPLOAD heap is kFixed and not kBuffer. Textures with
// simultaneous access follow the same state rules as buffers.
ResourceStates::Kind StateKind(const D3D12_HEAP_PROPERTIES& heap, const D3D12_RESOURCE_DESC& desc) {
    if (heap.Type == D3D12_HEAP_TYPE_UPLOAD || heap.Type == D3D12_HEAP_TYPE_READBACK) {
        return ResourceStates::Kind::kFixed;
    }
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER ||
        (desc.Flags & D3D12_RESOURCE_FLAG_ALLOW_SIMULTANEOUS_ACCESS)) {
        return ResourceStates::Kind::kBuffer;
    }
    return ResourceStates::Kind::kTexture;
}

}  // namespace

Resource::Resource(Device* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                   const D3D12_RESOURCE_DESC& desc, std::vector<SubresourceLayout> layouts, uint64_t size,
                   uint8_t* data, D3D12_RESOURCE_STATES initialState)
    : DeviceChild(device),
      m_heap(heap),
      m_heapFlags(heapFlags),
      m_desc(desc),
      m_layouts(std::move(layouts)),
      m_size(size),
      m_data(data),
      m_states(static_cast<uint32_t>(m_layouts.size()), initialState, StateKind(heap, desc)),
      m_contentVersion(NextContentVersion()) {
    // Registered last: once listed, the resource can be looked up by other threads, so its members
    // must be ready.
    m_id = Registry::Get().Add(this, IsBuffer() ? desc.Width : 0, &m_gpuAddress);
}

// The version changes both when the lock is taken and when it is let go. The first change outdates
// copies made before the write, the second those made from half-written content while it was going
// on.
Resource::WriteLock::WriteLock(Resource& resource) : m_resource(resource) {
    m_resource.m_contentLock.lock();
    m_resource.m_contentVersion.store(NextContentVersion(), std::memory_order_release);
}

Resource::WriteLock::~WriteLock() {
    m_resource.m_contentVersion.store(NextContentVersion(), std::memory_order_release);
    m_resource.m_contentLock.unlock();
}

// Returns 0 where content can change without a WriteLock: the CPU writes mapped memory directly,
// and shared memory may be written from elsewhere. Two results of 0 therefore do not mean equal
// content.
uint64_t Resource::ContentVersion() const {
    if (m_heap.Type != D3D12_HEAP_TYPE_DEFAULT || (m_heapFlags & D3D12_HEAP_FLAG_SHARED))
        return 0;
    return m_contentVersion.load(std::memory_order_acquire);
}

Resource::~Resource() {
    std::free(m_data);
}

// Remove waits for the registry lock, so a lookup that is just trying to retain this pointer
// finishes before the object is deleted.
void Resource::OnFinalRelease() {
    Registry::Get().Remove(m_id, m_gpuAddress);
    delete this;
}

Resource* Resource::FromInterface(ID3D12Resource* resource) {
    return dynamic_cast<Resource*>(resource);
}

Ref<Resource> Resource::FromGpuAddress(D3D12_GPU_VIRTUAL_ADDRESS address, uint64_t* offset) {
    return Registry::Get().FindAddress(address, offset);
}

Ref<Resource> Resource::FromId(uint64_t id) {
    return Registry::Get().FindId(id);
}

// The read range is ignored, since the pointer leads straight into the resource's own memory and
// nothing is copied. `data` may be null, in which case the call still counts as a mapping.
HRESULT Resource::Map(UINT subresource, const D3D12_RANGE*, void** data) {
    if (data)
        *data = nullptr;
    if (OwnerDevice()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (subresource >= m_layouts.size()) {
        SW_VALIDATION_ERROR("Map: subresource %u out of range for resource '%s'", subresource,
                            Name().c_str());
        return E_INVALIDARG;
    }
    if (m_heap.Type == D3D12_HEAP_TYPE_DEFAULT) {
        SW_VALIDATION_ERROR("Map: resource '%s' is on a DEFAULT heap, which the CPU cannot access",
                            Name().c_str());
        return E_INVALIDARG;
    }
    // One count serves the whole resource, not each subresource.
    m_mapCount.fetch_add(1, std::memory_order_relaxed);
    if (data)
        *data = m_data + m_layouts[subresource].offset;
    return S_OK;
}

void Resource::Unmap(UINT subresource, const D3D12_RANGE*) {
    if (subresource >= m_layouts.size() || m_heap.Type == D3D12_HEAP_TYPE_DEFAULT) {
        SW_VALIDATION_ERROR("Unmap: invalid subresource %u of resource '%s'", subresource, Name().c_str());
        return;
    }
    // Lowers the count only while it is positive, so an unmatched Unmap cannot drive it below
    // zero. A failed exchange reloads `count` and tries again. After a successful one `count`
    // still holds the old value, such as 1, so the check below reports only resources that were
    // not mapped.
    int count = m_mapCount.load(std::memory_order_relaxed);
    while (count > 0 && !m_mapCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
    if (count <= 0)
        SW_VALIDATION_ERROR("Unmap: resource '%s' is not mapped", Name().c_str());
}

HRESULT Resource::WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) {
    SW_UNIMPLEMENTED("ID3D12Resource::WriteToSubresource");
    return E_NOTIMPL;
}

HRESULT Resource::ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) {
    SW_UNIMPLEMENTED("ID3D12Resource::ReadFromSubresource");
    return E_NOTIMPL;
}

HRESULT Resource::GetHeapProperties(D3D12_HEAP_PROPERTIES* heapProperties, D3D12_HEAP_FLAGS* heapFlags) {
    if (heapProperties)
        *heapProperties = m_heap;
    if (heapFlags)
        *heapFlags = m_heapFlags;
    return S_OK;
}

}  // namespace sw
