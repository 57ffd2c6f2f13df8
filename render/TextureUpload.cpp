#include "render/TextureUpload.h"

#include "render/WICTextureLoader12.h"

#include <d3dx12.h>
// Interface ids for IID_PPV_ARGS where the compiler has no __uuidof of its own.
#include <dxguids/dxguids.h>

#include <cwchar>

namespace texture {

UINT CountMips(UINT width, UINT height) {
    UINT count = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++count;
    }
    return count;
}

HRESULT CreateTexture(ID3D12Device* device, const TexturePlan& plan, D3D12_RESOURCE_FLAGS resourceFlags,
                      unsigned int loadFlags, ID3D12Resource** texture) {
    const bool mips = loadFlags & (DirectX::WIC_LOADER_MIP_AUTOGEN | DirectX::WIC_LOADER_MIP_RESERVE);
    const UINT16 mipLevels = static_cast<UINT16>(mips ? CountMips(plan.targetWidth, plan.targetHeight) : 1);
    const CD3DX12_RESOURCE_DESC desc = CD3DX12_RESOURCE_DESC::Tex2D(
        plan.format, plan.targetWidth, plan.targetHeight, 1, mipLevels, 1, 0, resourceFlags);
    const CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_DEFAULT);
    // Created ready for its upload: a Direct3D 12 without implicit promotion from COMMON (Wine's) would
    // otherwise copy into the texture in the wrong layout.
    return device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COPY_DEST,
                                           nullptr, IID_PPV_ARGS(texture));
}

std::wstring TextureDebugName(const wchar_t* fileName) {
    const wchar_t* name = fileName;
    for (const wchar_t* p = fileName; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    }
    return name;
}

}  // namespace texture
