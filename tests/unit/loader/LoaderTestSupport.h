// What the loader tests share: a software Direct3D 12 device, one call that loads a file and keeps
// every output, and the comparison of decoded pixels with ImageMagick's decode of the same file.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/WICTextureLoader12.h"

namespace loadertest {

using Microsoft::WRL::ComPtr;

ID3D12Device* Device();

struct Loaded {
    HRESULT hr = E_FAIL;
    ComPtr<ID3D12Resource> texture;
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource{};
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT width = 0, height = 0;
};
Loaded Load(const std::string& file, size_t maxsize = 0, unsigned int flags = DirectX::WIC_LOADER_DEFAULT);

// Compares the loaded pixels with ImageMagick's decode of `file`, sample by sample, allowing
// `tolerance` in the format's own units (integer steps, or float values). Reports the first mismatch.
::testing::AssertionResult MatchesMagick(const std::string& file, const Loaded& loaded, double tolerance);

// A fresh temporary folder per test.
std::string TempPath(const std::string& name);

}  // namespace loadertest
