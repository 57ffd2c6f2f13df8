// Views and samplers: the descriptor records the device writes into heaps.
#include "d3d12/DescriptorHeap.h"
#include "d3d12/Device.h"
#include "gpu/Formats.h"
#include "gpu/FormatConvert.h"
#include "d3d12/Resource.h"
#include "d3d12/Validation.h"

namespace sw {
namespace {

// The quotes set a real name apart from the placeholder, even for a resource whose name is the
// text (unnamed).
std::string NameOf(const Resource& resource) {
    const std::string name = resource.Name();
    return name.empty() ? "(unnamed)" : "'" + name + "'";
}

}  // namespace

HRESULT Device::SetName(LPCWSTR name) {
    return SetDebugName(m_privateData, name);
}

// The record is built in a local Descriptor and copied to the slot only after every check has
// passed. A rejected request therefore leaves the earlier descriptor whole instead of half
// overwritten.
void Device::CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                    D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = DescriptorAt(dest);
    if (!slot)
        return;
    Descriptor view;
    // Set before the null test, so that even a null view carries its kind.
    view.kind = Descriptor::Kind::kRenderTarget;
    Resource* ours = Resource::FromInterface(resource);
    if (!ours) {
        *slot = view;  // a null view: draws through it write nothing
        return;
    }
    const D3D12_RESOURCE_DESC& rd = ours->Desc();
    // The flag is fixed when the resource is created, so a view cannot add it afterwards. Buffers
    // are refused whatever their flags are.
    if (ours->IsBuffer() || !(rd.Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET)) {
        SW_VALIDATION_ERROR("CreateRenderTargetView: resource %s was not created with ALLOW_RENDER_TARGET",
                            NameOf(*ours).c_str());
        return;
    }
    view.resourceId = ours->Id();
    // A missing desc or DXGI_FORMAT_UNKNOWN means the resource's own format. Without a desc, the
    // mip and slice keep the defaults of Descriptor.
    view.format = desc && desc->Format != DXGI_FORMAT_UNKNOWN ? desc->Format : rd.Format;
    if (desc) {
        if (desc->ViewDimension == D3D12_RTV_DIMENSION_TEXTURE2D) {
            view.mipSlice = desc->Texture2D.MipSlice;
        } else if (desc->ViewDimension == D3D12_RTV_DIMENSION_TEXTURE2DARRAY) {
            view.mipSlice = desc->Texture2DArray.MipSlice;
            view.arraySlice = desc->Texture2DArray.FirstArraySlice;
        } else {
            SW_UNSUPPORTED("render-target view dimension");
            return;
        }
    }
    // Mips and slices count from zero, so a resource with 4 mip levels accepts mipSlice 3 and
    // refuses 4. The test also runs without a desc, when the format is compared with itself.
    if (!FormatsCompatible(rd.Format, view.format) || view.mipSlice >= rd.MipLevels ||
        view.arraySlice >= rd.DepthOrArraySize) {
        SW_VALIDATION_ERROR(
            "CreateRenderTargetView: view (format %d, mip %u, slice %u) does not fit resource %s",
            view.format, view.mipSlice, view.arraySlice, NameOf(*ours).c_str());
        return;
    }
    // A format can fit the resource and still have no routine that writes its pixels; such a view
    // is turned down here and not at draw time.
    if (!GetSpanStore(view.format)) {
        SW_UNSUPPORTED("render-target view format");
        return;
    }
    *slot = view;
}

// Follows the same order as CreateRenderTargetView: null view first, then the checks, and the slot
// written last. No resource flag is needed for reading.
void Device::CreateShaderResourceView(ID3D12Resource* resource, const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                      D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = DescriptorAt(dest);
    if (!slot)
        return;
    Descriptor view;
    view.kind = Descriptor::Kind::kShaderResource;
    Resource* ours = Resource::FromInterface(resource);
    if (!ours) {
        *slot = view;  // a null view reads zero
        return;
    }
    // Tested after the null case, so a null view can still be written for a shader that expects a
    // buffer.
    if (ours->IsBuffer()) {
        SW_UNSUPPORTED("buffer shader-resource views");
        return;
    }
    const D3D12_RESOURCE_DESC& rd = ours->Desc();
    view.resourceId = ours->Id();
    view.format = desc && desc->Format != DXGI_FORMAT_UNKNOWN ? desc->Format : rd.Format;
    if (desc) {
        // Comes only from desc; without one, the mapping stays at the default of Descriptor.
        view.componentMapping = desc->Shader4ComponentMapping;
        // MostDetailedMip becomes the mip of the view, so a view starting at mip 2 records
        // mipSlice 2 of the resource and not a level relative to the view.
        if (desc->ViewDimension == D3D12_SRV_DIMENSION_TEXTURE2D) {
            view.mipSlice = desc->Texture2D.MostDetailedMip;
        } else if (desc->ViewDimension == D3D12_SRV_DIMENSION_TEXTURE2DARRAY) {
            view.mipSlice = desc->Texture2DArray.MostDetailedMip;
            view.arraySlice = desc->Texture2DArray.FirstArraySlice;
        } else {
            SW_UNSUPPORTED("shader-resource view dimension");
            return;
        }
    }
    if (!FormatsCompatible(rd.Format, view.format) || view.mipSlice >= rd.MipLevels ||
        view.arraySlice >= rd.DepthOrArraySize) {
        SW_VALIDATION_ERROR("CreateShaderResourceView: view (format %d, mip %u) does not fit resource %s",
                            view.format, view.mipSlice, NameOf(*ours).c_str());
        return;
    }
    // Reading needs a texel loader, where a render target needs a span store, so a format may be
    // accepted by one kind of view and refused by the other.
    if (!GetTexelLoad(view.format)) {
        SW_UNSUPPORTED("shader-resource view format");
        return;
    }
    *slot = view;
}

// With a null desc the slot still receives a constant-buffer record, with address and size at
// their defaults. This replaces whatever descriptor was there before.
void Device::CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc,
                                      D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = DescriptorAt(dest);
    if (!slot)
        return;
    Descriptor view;
    view.kind = Descriptor::Kind::kConstantBuffer;
    if (desc) {
        view.bufferAddress = desc->BufferLocation;
        view.bufferSize = desc->SizeInBytes;
    }
    *slot = view;
}

void Device::CreateSampler(const D3D12_SAMPLER_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = DescriptorAt(dest);
    if (!slot || !desc)
        return;
    Descriptor view;
    view.kind = Descriptor::Kind::kSampler;
    // The whole description is copied, so the caller's structure need not outlive the call.
    view.sampler = *desc;
    *slot = view;
}

void Device::CreateUnorderedAccessView(ID3D12Resource*, ID3D12Resource*,
                                       const D3D12_UNORDERED_ACCESS_VIEW_DESC*, D3D12_CPU_DESCRIPTOR_HANDLE) {
    SW_UNIMPLEMENTED("ID3D12Device::CreateUnorderedAccessView");
}

void Device::CreateDepthStencilView(ID3D12Resource*, const D3D12_DEPTH_STENCIL_VIEW_DESC*,
                                    D3D12_CPU_DESCRIPTOR_HANDLE) {
    SW_UNIMPLEMENTED("ID3D12Device::CreateDepthStencilView");
}

// With destination sizes 3, 1 and source sizes 2, 2, the first destination range takes both
// descriptors of the first source range and one of the second, and the last destination slot takes
// the remaining one.
void Device::CopyDescriptors(UINT destRangeCount, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts,
                             const UINT* destSizes, UINT srcRangeCount,
                             const D3D12_CPU_DESCRIPTOR_HANDLE* srcStarts, const UINT* srcSizes,
                             D3D12_DESCRIPTOR_HEAP_TYPE) {
    // Walks both lists of ranges in step, one descriptor at a time.
    UINT d = 0, di = 0, s = 0, si = 0;
    // Stops as soon as either side runs out, so with 4 destination slots and 2 source descriptors
    // only 2 are copied.
    while (d < destRangeCount && s < srcRangeCount) {
        // A null size array is legal in D3D12 and stands for ranges of one descriptor each.
        const UINT destSize = destSizes ? destSizes[d] : 1;
        const UINT srcSize = srcSizes ? srcSizes[s] : 1;
        // Checked before copying, so an empty range is stepped over without touching its handle.
        // The continue goes back through the loop condition, which keeps the next index within the
        // range arrays.
        if (di >= destSize) {
            ++d;
            di = 0;
            continue;
        }
        if (si >= srcSize) {
            ++s;
            si = 0;
            continue;
        }
        // CPU handles are plain addresses here, with neighbouring slots sizeof(Descriptor) bytes
        // apart.
        Descriptor* to = DescriptorAt({destStarts[d].ptr + di * sizeof(Descriptor)});
        const Descriptor* from = DescriptorAt({srcStarts[s].ptr + si * sizeof(Descriptor)});
        *to = *from;
        ++di;
        ++si;
    }
}

void Device::CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE destStart,
                                   D3D12_CPU_DESCRIPTOR_HANDLE srcStart, D3D12_DESCRIPTOR_HEAP_TYPE type) {
    // One range on each side, both with the same count. The addresses of the by-value parameters
    // serve as one-element arrays, which is fine because they live until the call returns.
    CopyDescriptors(1, &destStart, &count, 1, &srcStart, &count, type);
}

}  // namespace sw
