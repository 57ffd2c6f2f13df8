// The driver operations, loaded on first use from zvapi64.dll through zvapi_QueryInterface.
// When the library or an operation is missing, the call returns ZV_STATUS_LIBRARY_NOT_FOUND so that
// each command prints its own failure line.
#pragma once

#include "display/ZvapiTypes.h"

ZvStatus dmEnable(uint32_t vendorId, uint32_t flags);
ZvStatus dmDisable(uint32_t vendorId, uint32_t flags);
ZvStatus dmEnumDisplays(uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags);
ZvStatus zvGetGpuFromDisplayId(uint32_t displayId, ZvPhysicalGpuHandle* gpu);
ZvStatus zvGetEdid(ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid);
ZvStatus zvGetGpuAdapter(ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter);
ZvStatus dmGetModes(const DisplayEntry* display, uint32_t* count, void* modes, uint32_t currentOnly);
ZvStatus dmAcquireDisplay(uint32_t vendorId, IUnknown* device, const DisplayEntry* display);
ZvStatus dmReleaseDisplay(uint32_t vendorId, const DisplayEntry* display);
ZvStatus dmCreateSurface(const DisplayEntry* display, const void* mode, ZvSurfaceHandle* surface,
                         HANDLE* sharedHandle);
ZvStatus dmDestroySurface(const DisplayEntry* display, ZvSurfaceHandle surface);
ZvStatus dmSetMode(const DisplayEntry* display, const void* mode);
ZvStatus dmSetDisplayState(const DisplayEntry* display, uint32_t state);
ZvStatus dmGetPresentEvent(const DisplayEntry* display, HANDLE* event);
ZvStatus dmGetVsyncEvent(const DisplayEntry* display, HANDLE* event);
ZvStatus dmPresentSurface(const DisplayEntry* display, ZvSurfaceHandle surface, uint32_t presentType,
                          ID3D12CommandQueue* queue, ID3D12GraphicsCommandList* commandList);
ZvStatus dmQueryFrameNotifySupport(ZvFrameNotifySupportParams* params);
ZvStatus dmCreateFrameNotifier(ZvFrameNotifierCreateParams* params);
ZvStatus dmUpdateFrameNotifier(ZvFrameNotifierUpdateParams* params);
ZvStatus dmDestroyFrameNotifier(ZvFrameNotifierDestroyParams* params);
ZvStatus zvRegisterEventCallback(const EventRegistration* registration, uint64_t* handle);
ZvStatus zvUnregisterEventCallback(uint64_t handle);
