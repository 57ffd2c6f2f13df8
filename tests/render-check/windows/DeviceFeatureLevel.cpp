// The renderers ask D3D12CreateDevice for feature level 12_0. Wine 8's Direct3D 12 (vkd3d 1.6) offers
// at most 11_1 on any Vulkan driver, for want of tiled resources, which the renderers never use; the
// render check's own D3D12CreateDevice (the linker takes it before the import library's) asks for
// 11_0 when 12_0 is refused. On a Direct3D 12 with 12_0 the renderers' request passes unchanged.
#include <windows.h>
#include <d3d12.h>

extern "C" HRESULT WINAPI D3D12CreateDevice(IUnknown* adapter, D3D_FEATURE_LEVEL minimumLevel, REFIID riid,
                                            void** device) {
    static const auto system = reinterpret_cast<PFN_D3D12_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"d3d12.dll"), "D3D12CreateDevice")));
    if (system == nullptr)
        return E_NOINTERFACE;
    const HRESULT hr = system(adapter, minimumLevel, riid, device);
    if (hr != E_INVALIDARG || minimumLevel <= D3D_FEATURE_LEVEL_11_0)
        return hr;
    return system(adapter, D3D_FEATURE_LEVEL_11_0, riid, device);
}
