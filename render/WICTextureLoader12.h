// Loads an image file into a Direct3D 12 texture through the Windows Imaging Component: the public
// WIC texture loader for Direct3D 12, with one addition, the DXGI format it chose. The texture is
// created on a default heap in the COPY_DEST state with one subresource; the decoded pixels come back
// for the caller to upload.
#pragma once

#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <memory>

namespace DirectX {

enum WIC_LOADER_FLAGS : uint32_t {
    WIC_LOADER_DEFAULT = 0,
    WIC_LOADER_FORCE_SRGB = 0x1,
    WIC_LOADER_IGNORE_SRGB = 0x2,
    WIC_LOADER_SRGB_DEFAULT = 0x4,
    WIC_LOADER_MIP_AUTOGEN = 0x8,
    WIC_LOADER_MIP_RESERVE = 0x10,
    WIC_LOADER_FIT_POW2 = 0x20,
    WIC_LOADER_MAKE_SQUARE = 0x40,
    WIC_LOADER_FORCE_RGBA32 = 0x80,
};

// The general entry points. `maxsize` 0 means 16384; `format` (may be null) receives the texture's
// format on success only. On failure `*texture` is null and the other outputs are left as they were.
HRESULT LoadWICTextureFromFileEx(ID3D12Device* device, const wchar_t* fileName, size_t maxsize,
                                 D3D12_RESOURCE_FLAGS resourceFlags, unsigned int loadFlags,
                                 ID3D12Resource** texture, std::unique_ptr<uint8_t[]>& decodedData,
                                 D3D12_SUBRESOURCE_DATA& subresource, DXGI_FORMAT* format = nullptr);
HRESULT LoadWICTextureFromMemoryEx(ID3D12Device* device, const uint8_t* wicData, size_t wicDataSize,
                                   size_t maxsize, D3D12_RESOURCE_FLAGS resourceFlags, unsigned int loadFlags,
                                   ID3D12Resource** texture, std::unique_ptr<uint8_t[]>& decodedData,
                                   D3D12_SUBRESOURCE_DATA& subresource, DXGI_FORMAT* format = nullptr);

// What the image renderer calls: default flags, no resource flags.
HRESULT LoadTextureFromFile(ID3D12Device* device, const wchar_t* fileName, ID3D12Resource** texture,
                            std::unique_ptr<uint8_t[]>& decodedData, D3D12_SUBRESOURCE_DATA& subresource,
                            DXGI_FORMAT* format, size_t maxsize = 0);

}  // namespace DirectX
