// The adapters on Windows. A user-mode DLL cannot make GPUs, so configured GPU i is the machine's DXGI
// adapter i, in the order IDXGIFactory1::EnumAdapters1 lists them; a configured GPU past the last
// adapter has none. The GPU's configured name, LUID and feature level are not used: the adapter's own
// are what the tool sees.
#include "sim/driver/GpuAdapters.h"

#include <wrl/client.h>

namespace sim {

HRESULT GpuAdapter(const GpuConfig&, size_t index, IDXGIAdapter1** adapter) {
    Microsoft::WRL::ComPtr<IDXGIFactory1> factory;
    HRESULT hr =
        CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.GetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }
    return factory->EnumAdapters1(UINT(index), adapter);
}

LUID GpuLuid(const GpuConfig& gpu, size_t index) {
    Microsoft::WRL::ComPtr<IDXGIAdapter1> adapter;
    DXGI_ADAPTER_DESC1 desc{};
    if (FAILED(GpuAdapter(gpu, index, &adapter)) || FAILED(adapter->GetDesc1(&desc))) {
        return LUID{};  // no adapter: no device can be on it
    }
    return desc.AdapterLuid;
}

}  // namespace sim
