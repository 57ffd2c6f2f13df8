// The exported Direct3D 12 entry points (D3D12GetDebugInterface lives with the debug log).
#include "d3d12/Blob.h"
#include "d3d12/Device.h"
#include "d3d12/RootLayout.h"
#include "d3d12/Validation.h"
#include "dxgi/SwAdapter.h"

namespace {

// Both serializers end here. The out pointers are cleared first, so a failure leaves no stale blob
// behind, and a bad layout is reported before a missing blob pointer: a caller that passes only
// errorBlob still gets the text.
HRESULT Serialize(bool ok, const sw::RootLayout& layout, const std::string& error, ID3DBlob** blob,
                  ID3DBlob** errorBlob) {
    if (blob)
        *blob = nullptr;
    if (errorBlob)
        *errorBlob = nullptr;
    if (!ok) {
        if (errorBlob)
            *errorBlob = sw::Blob::FromText(error);
        sw::DebugMessage("D3D12SerializeRootSignature: %s", error.c_str());
        return E_INVALIDARG;
    }
    if (!blob)
        return E_POINTER;
    *blob = new sw::Blob(sw::SerializeLayout(layout));
    return S_OK;
}

}  // namespace

HRESULT WINAPI D3D12CreateDevice(IUnknown* adapter, D3D_FEATURE_LEVEL minimumFeatureLevel, REFIID riid,
                                 void** device) {
    // Cleared before any check, so each error return below leaves the caller with null.
    if (device)
        *device = nullptr;
    // A null adapter means the default one. The two failures differ: an adapter that does not map
    // to ours is the caller's mistake, while a missing default means there is nothing to run on.
    sw::SwAdapter* ours = adapter ? sw::AdapterFromInterface(adapter) : sw::DefaultAdapter();
    if (!ours) {
        if (adapter)
            return E_INVALIDARG;
        sw::DebugMessage("D3D12CreateDevice: no adapter has been registered");
        return DXGI_ERROR_UNSUPPORTED;
    }
    // Below 11_0 the request itself is invalid; above the adapter's level it is valid but cannot
    // be met, so asking an 11_0 adapter for 12_0 gives DXGI_ERROR_UNSUPPORTED.
    if (minimumFeatureLevel < D3D_FEATURE_LEVEL_11_0)
        return E_INVALIDARG;
    if (minimumFeatureLevel > ours->FeatureLevel())
        return DXGI_ERROR_UNSUPPORTED;
    // Without an out pointer the call only asks whether a device could be created.
    if (!device)
        return S_FALSE;
    sw::Device* created = nullptr;
    const HRESULT hr = sw::Device::Acquire(ours, &created);
    if (FAILED(hr))
        return hr;
    // QueryInterface takes the caller's own reference, so the one from Acquire is dropped whether
    // or not riid is supported.
    const HRESULT query = created->QueryInterface(riid, device);
    created->Release();
    return query;
}

HRESULT WINAPI D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC* desc,
                                           D3D_ROOT_SIGNATURE_VERSION version, ID3DBlob** blob,
                                           ID3DBlob** errorBlob) {
    sw::RootLayout layout;
    std::string error;
    bool ok = false;
    if (!desc) {
        error = "pRootSignature is null.";
    } else if (version != D3D_ROOT_SIGNATURE_VERSION_1_0) {
        error =
            "D3D12SerializeRootSignature only serializes version 1.0; use "
            "D3D12SerializeVersionedRootSignature.";
    } else {
        ok = sw::LayoutFromDesc(*desc, &layout, &error);
    }
    return Serialize(ok, layout, error, blob, errorBlob);
}

HRESULT WINAPI D3D12SerializeVersionedRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* desc,
                                                    ID3DBlob** blob, ID3DBlob** errorBlob) {
    sw::RootLayout layout;
    // Preset for a null desc: the && below then skips LayoutFromDesc, and this is the text that
    // Serialize reports.
    std::string error = "pRootSignature is null.";
    const bool ok = desc && sw::LayoutFromDesc(*desc, &layout, &error);
    return Serialize(ok, layout, error, blob, errorBlob);
}

HRESULT WINAPI D3D12CreateRootSignatureDeserializer(LPCVOID, SIZE_T, REFIID, void** deserializer) {
    if (deserializer)
        *deserializer = nullptr;
    SW_UNIMPLEMENTED("D3D12CreateRootSignatureDeserializer");
    return E_NOTIMPL;
}

HRESULT WINAPI D3D12CreateVersionedRootSignatureDeserializer(LPCVOID, SIZE_T, REFIID, void** deserializer) {
    if (deserializer)
        *deserializer = nullptr;
    SW_UNIMPLEMENTED("D3D12CreateVersionedRootSignatureDeserializer");
    return E_NOTIMPL;
}
