// The process-wide list of adapters the driver registered, and SwRegisterAdapter.
#include "dxgi/SwAdapter.h"

#include <sw_driver.h>

#include <mutex>
#include <vector>

namespace sw {
namespace {

std::mutex g_mutex;
// Raw pointers on purpose: each holds the registry's reference and is never released.
std::vector<SwAdapter*>& Adapters() {
    static std::vector<SwAdapter*>* adapters = new std::vector<SwAdapter*>;
    return *adapters;
}

bool SameLuid(LUID a, LUID b) {
    return a.LowPart == b.LowPart && a.HighPart == b.HighPart;
}

SwAdapter* FindLocked(LUID luid) {
    for (SwAdapter* adapter : Adapters()) {
        if (SameLuid(adapter->Luid(), luid))
            return adapter;
    }
    return nullptr;
}

}  // namespace

SwAdapter* AdapterFromInterface(IUnknown* unknown) {
    if (!unknown)
        return nullptr;
    std::lock_guard lock(g_mutex);
    for (SwAdapter* adapter : Adapters()) {
        if (static_cast<IUnknown*>(adapter) == unknown)
            return adapter;
    }
    return nullptr;
}

SwAdapter* DefaultAdapter() {
    return AdapterAt(0);
}

SwAdapter* AdapterByLuid(LUID luid) {
    std::lock_guard lock(g_mutex);
    return FindLocked(luid);
}

SwAdapter* AdapterAt(UINT index) {
    std::lock_guard lock(g_mutex);
    return index < Adapters().size() ? Adapters()[index] : nullptr;
}

}  // namespace sw

EXTERN_C HRESULT SwRegisterAdapter(const wchar_t* description, LUID luid, D3D_FEATURE_LEVEL featureLevel,
                                   UINT vendorId, UINT deviceId, IDXGIAdapter1** adapter) {
    if (!adapter)
        return E_POINTER;
    *adapter = nullptr;
    if (!description)
        return E_INVALIDARG;
    std::lock_guard lock(sw::g_mutex);
    // The same GPU registered again (a driver loaded twice in one process) stays one adapter.
    sw::SwAdapter* registered = sw::FindLocked(luid);
    if (registered) {
        registered->Update(description, featureLevel, vendorId, deviceId);
    } else {
        registered = new sw::SwAdapter(description, luid, featureLevel, vendorId, deviceId);
        sw::Adapters().push_back(registered);
    }
    registered->AddRef();
    *adapter = registered;
    return S_OK;
}
