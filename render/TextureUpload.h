// Step three of a load: the texture itself, a committed 2D resource on a default heap in the COPY_DEST
// state, ready for its upload, and its debug name.
#pragma once

#include "render/TexturePlan.h"

#include <d3d12.h>

#include <string>

namespace texture {

HRESULT CreateTexture(ID3D12Device* device, const TexturePlan& plan, D3D12_RESOURCE_FLAGS resourceFlags,
                      unsigned int loadFlags, ID3D12Resource** texture);

// The part of a path after its last separator. Windows takes both '\' and '/' as separators, so both
// count here; a path without either is used whole.
std::wstring TextureDebugName(const wchar_t* fileName);

// Mip levels of a full chain down to 1x1.
UINT CountMips(UINT width, UINT height);

}  // namespace texture
