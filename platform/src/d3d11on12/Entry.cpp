// D3D11On12CreateDevice.
#include "d3d11on12/Device11.h"
#include "d3d12/Validation.h"

HRESULT WINAPI D3D11On12CreateDevice(IUnknown* device, UINT flags, const D3D_FEATURE_LEVEL* featureLevels,
                                     UINT featureLevelCount, IUnknown* const* commandQueues,
                                     UINT commandQueueCount, UINT, ID3D11Device** ppDevice,
                                     ID3D11DeviceContext** ppImmediateContext,
                                     D3D_FEATURE_LEVEL* chosenFeatureLevel) {
    // Cleared before the checks, so the failure paths leave null outputs.
    if (ppDevice)
        *ppDevice = nullptr;
    if (ppImmediateContext)
        *ppImmediateContext = nullptr;
    sw::Device* device12 = sw::Device::FromInterface(device);
    if (!device12 || !commandQueues || commandQueueCount == 0)
        return E_INVALIDARG;
    sw::CommandQueue* queue = sw::CommandQueue::FromInterface(commandQueues[0]);
    // The queue must come from the same Direct3D 12 device, since the context's work runs on it.
    if (!queue || queue->OwnerDevice() != device12)
        return E_INVALIDARG;
    if (commandQueueCount > 1)
        SW_UNSUPPORTED("more than one command queue for D3D11On12 (the first is used)");
    if (device12->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;

    // Direct3D 11 goes up to 12.1; the default list asks for the highest the device has.
    const D3D_FEATURE_LEVEL highest = std::min(device12->FeatureLevel(), D3D_FEATURE_LEVEL_12_1);
    D3D_FEATURE_LEVEL level = highest;
    if (featureLevels && featureLevelCount) {
        bool found = false;
        // The caller's order decides, not the height: the first entry at or below highest wins.
        // With highest at 11.1, the list {12.1, 11.0, 11.1} gives 11.0.
        for (UINT i = 0; i < featureLevelCount && !found; ++i) {
            if (featureLevels[i] <= highest) {
                level = featureLevels[i];
                found = true;
            }
        }
        if (!found)
            return E_INVALIDARG;
    }
    if (chosenFeatureLevel)
        *chosenFeatureLevel = level;
    // Neither object was asked for, so nothing is created; the chosen level has been reported by
    // now.
    if (!ppDevice && !ppImmediateContext)
        return S_FALSE;

    sw::Device11* created = nullptr;
    const HRESULT hr = sw::Device11::Create(device12, queue, flags, level, &created);
    if (FAILED(hr))
        return hr;
    // The context's reference is counted on the device, so it must be taken before the Release
    // below. If only the context is wanted, the count runs 1, 2, 1; the other order would destroy
    // the device first.
    if (ppImmediateContext)
        created->GetImmediateContext(ppImmediateContext);
    if (ppDevice) {
        *ppDevice = created;
    } else {
        static_cast<ID3D11Device*>(created)->Release();
    }
    return S_OK;
}
