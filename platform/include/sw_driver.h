// Driver-side hooks of the software GPU: what a kernel-mode driver could do and an application
// cannot. Used by the simulated display driver only, never by the tool.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>

// Registers a DXGI adapter; returns it with one reference for the caller. The first adapter
// registered is the default one that D3D12CreateDevice(nullptr, ...) uses. Registering a LUID
// again (a driver loaded twice in one process) updates and returns the adapter already there.
EXTERN_C HRESULT SwRegisterAdapter(const wchar_t* description, LUID luid, D3D_FEATURE_LEVEL featureLevel,
                                   UINT vendorId, UINT deviceId, IDXGIAdapter1** adapter);

// Removes every device created on the adapter that owns `device`: from then on the calls that report
// it return DXGI_ERROR_DEVICE_REMOVED and GetDeviceRemovedReason returns `reason`.
EXTERN_C HRESULT SwRemoveDevice(IUnknown* device, HRESULT reason);

// A resource's pixels (subresource 0) for scan-out, valid until SwUnlockPixels. GPU writes to the
// resource wait while it is locked, so the caller must not wait for GPU work in between.
typedef struct SwPixels {
    DXGI_FORMAT format;
    UINT width;
    UINT height;
    UINT rowPitch;
    const void* data;
} SwPixels;
EXTERN_C HRESULT SwLockPixels(ID3D12Resource* resource, SwPixels* pixels);
EXTERN_C void SwUnlockPixels(ID3D12Resource* resource);
