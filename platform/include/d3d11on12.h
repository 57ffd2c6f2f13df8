// Linux stand-in for <d3d11on12.h>: a Direct3D 11 device that records onto a Direct3D 12 queue and
// wraps Direct3D 12 resources.
#pragma once

#include <d3d11.h>
#include <d3d12.h>

typedef struct D3D11_RESOURCE_FLAGS {
    UINT BindFlags;
    UINT MiscFlags;
    UINT CPUAccessFlags;
    UINT StructureByteStride;
} D3D11_RESOURCE_FLAGS;

MIDL_INTERFACE("85611e73-70a9-490e-9614-a9e302777904")
ID3D11On12Device : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateWrappedResource(
        IUnknown * resource12, const D3D11_RESOURCE_FLAGS* flags11, D3D12_RESOURCE_STATES inState,
        D3D12_RESOURCE_STATES outState, REFIID riid, void** resource11) = 0;
    virtual void STDMETHODCALLTYPE ReleaseWrappedResources(ID3D11Resource* const* resources, UINT count) = 0;
    virtual void STDMETHODCALLTYPE AcquireWrappedResources(ID3D11Resource* const* resources, UINT count) = 0;
};
__CRT_UUID_DECL(ID3D11On12Device, 0x85611e73, 0x70a9, 0x490e, 0x96, 0x14, 0xa9, 0xe3, 0x02, 0x77, 0x79, 0x04)

EXTERN_C const IID IID_ID3D11On12Device;

// Creates a Direct3D 11 device whose work runs on the given Direct3D 12 command queue(s).
EXTERN_C HRESULT WINAPI D3D11On12CreateDevice(IUnknown* device, UINT flags,
                                              const D3D_FEATURE_LEVEL* featureLevels, UINT featureLevelCount,
                                              IUnknown* const* commandQueues, UINT commandQueueCount,
                                              UINT nodeMask, ID3D11Device** ppDevice,
                                              ID3D11DeviceContext** ppImmediateContext,
                                              D3D_FEATURE_LEVEL* chosenFeatureLevel);
