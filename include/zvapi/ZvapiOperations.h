// The driver interface's operations, written once. Each entry of ZVAPI_OPERATIONS is
//   X(identifier, value, name, Method, (parameters), (arguments))
// - identifier, value: the interface identifier zvapi_QueryInterface is asked for;
// - name: the operation's exported name, as the tool calls it and as traces and faults name it;
// - Method: the same name capitalised, for the simulated driver's member and enumerator;
// - (parameters): the signature's parameter list; (arguments): its names, to pass them on.
// The tool's operation table (display/Zvapi.*) and the driver's dispatch table (sim/Operation*,
// sim/driver/OperationTable.cpp, sim/driver/Driver.h) are expansions of this list; adding an operation is one
// entry here plus the code that implements and calls it. Every operation returns ZvStatus.
#pragma once

#include "zvapi/ZvapiTypes.h"

#include <cstddef>

// clang-format off
#define ZVAPI_OPERATIONS(X)                                                                              \
    X(ZV_ID_DM_ENABLE, 0x1AC2B1E7, dmEnable, DmEnable,                                                   \
      (uint32_t vendorId, uint32_t flags), (vendorId, flags))                                           \
    X(ZV_ID_DM_DISABLE, 0x7951E57C, dmDisable, DmDisable,                                                \
      (uint32_t vendorId, uint32_t flags), (vendorId, flags))                                           \
    X(ZV_ID_DM_ENUM_DISPLAYS, 0x602F60D8, dmEnumDisplays, DmEnumDisplays,                                \
      (uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags),                     \
      (vendorId, count, displays, flags))                                                               \
    X(ZV_ID_GET_GPU_FROM_DISPLAY_ID, 0x9EA74659, zvGetGpuFromDisplayId, ZvGetGpuFromDisplayId,           \
      (uint32_t displayId, ZvPhysicalGpuHandle* gpu), (displayId, gpu))                                 \
    X(ZV_ID_GET_EDID, 0x37D32E69, zvGetEdid, ZvGetEdid,                                                  \
      (ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid), (gpu, displayId, edid))          \
    X(ZV_ID_GET_GPU_ADAPTER, 0xB7FBDBFA, zvGetGpuAdapter, ZvGetGpuAdapter,                               \
      (ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter), (gpu, adapter))                                \
    X(ZV_ID_DM_GET_MODES, 0x79C3FE22, dmGetModes, DmGetModes,                                            \
      (const DisplayEntry* display, uint32_t* count, void* modes, uint32_t currentOnly),                \
      (display, count, modes, currentOnly))                                                             \
    X(ZV_ID_DM_ACQUIRE_DISPLAY, 0xC4E4EFDA, dmAcquireDisplay, DmAcquireDisplay,                          \
      (uint32_t vendorId, IUnknown* device, const DisplayEntry* display), (vendorId, device, display))  \
    X(ZV_ID_DM_RELEASE_DISPLAY, 0x2523CAB6, dmReleaseDisplay, DmReleaseDisplay,                          \
      (uint32_t vendorId, const DisplayEntry* display), (vendorId, display))                            \
    X(ZV_ID_DM_CREATE_SURFACE, 0x86BDB518, dmCreateSurface, DmCreateSurface,                             \
      (const DisplayEntry* display, const void* mode, ZvSurfaceHandle* surface, HANDLE* sharedHandle),  \
      (display, mode, surface, sharedHandle))                                                           \
    X(ZV_ID_DM_DESTROY_SURFACE, 0xC708C006, dmDestroySurface, DmDestroySurface,                          \
      (const DisplayEntry* display, ZvSurfaceHandle surface), (display, surface))                       \
    X(ZV_ID_DM_SET_MODE, 0x56DF9D51, dmSetMode, DmSetMode,                                               \
      (const DisplayEntry* display, const void* mode), (display, mode))                                 \
    X(ZV_ID_DM_SET_DISPLAY_STATE, 0x2EEBACCC, dmSetDisplayState, DmSetDisplayState,                      \
      (const DisplayEntry* display, uint32_t state), (display, state))                                  \
    X(ZV_ID_DM_GET_PRESENT_EVENT, 0xA3F1F373, dmGetPresentEvent, DmGetPresentEvent,                      \
      (const DisplayEntry* display, HANDLE* event), (display, event))                                   \
    X(ZV_ID_DM_GET_VSYNC_EVENT, 0xF64D320F, dmGetVsyncEvent, DmGetVsyncEvent,                            \
      (const DisplayEntry* display, HANDLE* event), (display, event))                                   \
    X(ZV_ID_DM_PRESENT_SURFACE, 0x5ED18DC4, dmPresentSurface, DmPresentSurface,                          \
      (const DisplayEntry* display, ZvSurfaceHandle surface, uint32_t presentType,                      \
       ID3D12CommandQueue* queue, ID3D12GraphicsCommandList* commandList),                              \
      (display, surface, presentType, queue, commandList))                                              \
    X(ZV_ID_DM_QUERY_FRAME_NOTIFY_SUPPORT, 0xC975C0B1, dmQueryFrameNotifySupport, DmQueryFrameNotifySupport, \
      (ZvFrameNotifySupportParams* params), (params))                                                   \
    X(ZV_ID_DM_CREATE_FRAME_NOTIFIER, 0x396ACCA7, dmCreateFrameNotifier, DmCreateFrameNotifier,          \
      (ZvFrameNotifierCreateParams* params), (params))                                                  \
    X(ZV_ID_DM_UPDATE_FRAME_NOTIFIER, 0x0AFDDCF6, dmUpdateFrameNotifier, DmUpdateFrameNotifier,          \
      (ZvFrameNotifierUpdateParams* params), (params))                                                  \
    X(ZV_ID_DM_DESTROY_FRAME_NOTIFIER, 0x02D67589, dmDestroyFrameNotifier, DmDestroyFrameNotifier,       \
      (ZvFrameNotifierDestroyParams* params), (params))                                                 \
    X(ZV_ID_REGISTER_EVENT_CALLBACK, 0xE6DBEA69, zvRegisterEventCallback, ZvRegisterEventCallback,       \
      (const EventRegistration* registration, uint64_t* handle), (registration, handle))                \
    X(ZV_ID_UNREGISTER_EVENT_CALLBACK, 0xDE1F9B45, zvUnregisterEventCallback, ZvUnregisterEventCallback, \
      (uint64_t handle), (handle))
// clang-format on

// Interface identifiers handed to zvapi_QueryInterface.
enum ZvInterfaceId : uint32_t {
#define ZVAPI_ID(identifier, value, name, Method, parameters, arguments) identifier = value,
    ZVAPI_OPERATIONS(ZVAPI_ID)
#undef ZVAPI_ID
};

// The operations' pointer types, PFN_<name>.
#define ZVAPI_PFN(identifier, value, name, Method, parameters, arguments) \
    typedef ZvStatus(*PFN_##name) parameters;
ZVAPI_OPERATIONS(ZVAPI_PFN)
#undef ZVAPI_PFN

// How many operations the interface has.
#define ZVAPI_ONE(identifier, value, name, Method, parameters, arguments) +1
constexpr size_t ZVAPI_OPERATION_COUNT = 0 ZVAPI_OPERATIONS(ZVAPI_ONE);
#undef ZVAPI_ONE
