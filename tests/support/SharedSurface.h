// Textures as the tests and the benchmarks create them, above all the presentable surface the driver
// makes for a renderer. Header-only: only the suites that draw include it.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>

namespace vrdtest {

// GPU-only memory.
inline D3D12_HEAP_PROPERTIES defaultHeapProperties() {
    return {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
}

// A 2D texture of one mip and one slice, not multisampled, its layout left to the device.
inline D3D12_RESOURCE_DESC texture2DDesc(UINT width, UINT height, DXGI_FORMAT format,
                                         D3D12_RESOURCE_FLAGS flags) {
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = width;
    desc.Height = height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    desc.Flags = flags;
    return desc;
}

// A presentable surface as the driver makes one: a render target on a shared heap, in the PRESENT
// state, and the NT handle a renderer opens it by. The first failing call's result; the caller closes
// the handle.
inline HRESULT createSharedSurface(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                   Microsoft::WRL::ComPtr<ID3D12Resource>* resource, HANDLE* handle) {
    const D3D12_HEAP_PROPERTIES heap = defaultHeapProperties();
    const D3D12_RESOURCE_DESC desc =
        texture2DDesc(width, height, format, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    const HRESULT hr =
        device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_SHARED, &desc, D3D12_RESOURCE_STATE_PRESENT,
                                        nullptr, IID_PPV_ARGS(resource->ReleaseAndGetAddressOf()));
    if (FAILED(hr))
        return hr;
    return device->CreateSharedHandle(resource->Get(), nullptr, GENERIC_ALL, nullptr, handle);
}

}  // namespace vrdtest
