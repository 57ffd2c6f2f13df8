#include "display/Zvapi.h"

#include <windows.h>

namespace {

// Every operation the tool calls, in one table: its interface identifier and the slot it loads into.
enum Operation {
    OP_DM_ENABLE,
    OP_DM_DISABLE,
    OP_DM_ENUM_DISPLAYS,
    OP_GET_GPU_FROM_DISPLAY_ID,
    OP_GET_EDID,
    OP_GET_GPU_ADAPTER,
    OP_DM_GET_MODES,
    OP_DM_ACQUIRE_DISPLAY,
    OP_DM_RELEASE_DISPLAY,
    OP_DM_CREATE_SURFACE,
    OP_DM_DESTROY_SURFACE,
    OP_DM_SET_MODE,
    OP_DM_SET_DISPLAY_STATE,
    OP_DM_GET_PRESENT_EVENT,
    OP_DM_GET_VSYNC_EVENT,
    OP_DM_PRESENT_SURFACE,
    OP_DM_QUERY_FRAME_NOTIFY_SUPPORT,
    OP_DM_CREATE_FRAME_NOTIFIER,
    OP_DM_UPDATE_FRAME_NOTIFIER,
    OP_DM_DESTROY_FRAME_NOTIFIER,
    OP_REGISTER_EVENT_CALLBACK,
    OP_UNREGISTER_EVENT_CALLBACK,
    OP_COUNT
};

constexpr uint32_t kInterfaceIds[OP_COUNT] = {
    ZV_ID_DM_ENABLE,
    ZV_ID_DM_DISABLE,
    ZV_ID_DM_ENUM_DISPLAYS,
    ZV_ID_GET_GPU_FROM_DISPLAY_ID,
    ZV_ID_GET_EDID,
    ZV_ID_GET_GPU_ADAPTER,
    ZV_ID_DM_GET_MODES,
    ZV_ID_DM_ACQUIRE_DISPLAY,
    ZV_ID_DM_RELEASE_DISPLAY,
    ZV_ID_DM_CREATE_SURFACE,
    ZV_ID_DM_DESTROY_SURFACE,
    ZV_ID_DM_SET_MODE,
    ZV_ID_DM_SET_DISPLAY_STATE,
    ZV_ID_DM_GET_PRESENT_EVENT,
    ZV_ID_DM_GET_VSYNC_EVENT,
    ZV_ID_DM_PRESENT_SURFACE,
    ZV_ID_DM_QUERY_FRAME_NOTIFY_SUPPORT,
    ZV_ID_DM_CREATE_FRAME_NOTIFIER,
    ZV_ID_DM_UPDATE_FRAME_NOTIFIER,
    ZV_ID_DM_DESTROY_FRAME_NOTIFIER,
    ZV_ID_REGISTER_EVENT_CALLBACK,
    ZV_ID_UNREGISTER_EVENT_CALLBACK,
};

void* g_operations[OP_COUNT] = {};
INIT_ONCE g_loadOnce = INIT_ONCE_STATIC_INIT;

// Loads the library once per process and keeps it loaded; a missing library leaves every slot empty.
BOOL WINAPI loadOperations(PINIT_ONCE, PVOID, PVOID*) {
    HMODULE library = LoadLibraryW(L"zvapi64.dll");
    if (library == nullptr)
        return TRUE;
    // Through void(*)() so that compilers accept the cast between unrelated function types.
    auto queryInterface = reinterpret_cast<PFN_zvapi_QueryInterface>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "zvapi_QueryInterface")));
    if (queryInterface == nullptr)
        return TRUE;
    for (int op = 0; op < OP_COUNT; ++op) g_operations[op] = queryInterface(kInterfaceIds[op]);
    return TRUE;
}

template <typename Function, typename... Args>
ZvStatus call(Operation op, Args... args) {
    InitOnceExecuteOnce(&g_loadOnce, loadOperations, nullptr, nullptr);
    auto function = reinterpret_cast<Function>(g_operations[op]);
    if (function == nullptr)
        return ZV_STATUS_LIBRARY_NOT_FOUND;
    return function(args...);
}

}  // namespace

ZvStatus dmEnable(uint32_t vendorId, uint32_t flags) {
    return call<PFN_dmEnable>(OP_DM_ENABLE, vendorId, flags);
}

ZvStatus dmDisable(uint32_t vendorId, uint32_t flags) {
    return call<PFN_dmDisable>(OP_DM_DISABLE, vendorId, flags);
}

ZvStatus dmEnumDisplays(uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags) {
    return call<PFN_dmEnumDisplays>(OP_DM_ENUM_DISPLAYS, vendorId, count, displays, flags);
}

ZvStatus zvGetGpuFromDisplayId(uint32_t displayId, ZvPhysicalGpuHandle* gpu) {
    return call<PFN_zvGetGpuFromDisplayId>(OP_GET_GPU_FROM_DISPLAY_ID, displayId, gpu);
}

ZvStatus zvGetEdid(ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid) {
    return call<PFN_zvGetEdid>(OP_GET_EDID, gpu, displayId, edid);
}

ZvStatus zvGetGpuAdapter(ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter) {
    return call<PFN_zvGetGpuAdapter>(OP_GET_GPU_ADAPTER, gpu, adapter);
}

ZvStatus dmGetModes(const DisplayEntry* display, uint32_t* count, void* modes, uint32_t currentOnly) {
    return call<PFN_dmGetModes>(OP_DM_GET_MODES, display, count, modes, currentOnly);
}

ZvStatus dmAcquireDisplay(uint32_t vendorId, IUnknown* device, const DisplayEntry* display) {
    return call<PFN_dmAcquireDisplay>(OP_DM_ACQUIRE_DISPLAY, vendorId, device, display);
}

ZvStatus dmReleaseDisplay(uint32_t vendorId, const DisplayEntry* display) {
    return call<PFN_dmReleaseDisplay>(OP_DM_RELEASE_DISPLAY, vendorId, display);
}

ZvStatus dmCreateSurface(const DisplayEntry* display, const void* mode, ZvSurfaceHandle* surface,
                         HANDLE* sharedHandle) {
    return call<PFN_dmCreateSurface>(OP_DM_CREATE_SURFACE, display, mode, surface, sharedHandle);
}

ZvStatus dmDestroySurface(const DisplayEntry* display, ZvSurfaceHandle surface) {
    return call<PFN_dmDestroySurface>(OP_DM_DESTROY_SURFACE, display, surface);
}

ZvStatus dmSetMode(const DisplayEntry* display, const void* mode) {
    return call<PFN_dmSetMode>(OP_DM_SET_MODE, display, mode);
}

ZvStatus dmSetDisplayState(const DisplayEntry* display, uint32_t state) {
    return call<PFN_dmSetDisplayState>(OP_DM_SET_DISPLAY_STATE, display, state);
}

ZvStatus dmGetPresentEvent(const DisplayEntry* display, HANDLE* event) {
    return call<PFN_dmGetPresentEvent>(OP_DM_GET_PRESENT_EVENT, display, event);
}

ZvStatus dmGetVsyncEvent(const DisplayEntry* display, HANDLE* event) {
    return call<PFN_dmGetVsyncEvent>(OP_DM_GET_VSYNC_EVENT, display, event);
}

ZvStatus dmPresentSurface(const DisplayEntry* display, ZvSurfaceHandle surface, uint32_t presentType,
                          ID3D12CommandQueue* queue, ID3D12GraphicsCommandList* commandList) {
    return call<PFN_dmPresentSurface>(OP_DM_PRESENT_SURFACE, display, surface, presentType, queue,
                                      commandList);
}

ZvStatus dmQueryFrameNotifySupport(ZvFrameNotifySupportParams* params) {
    return call<PFN_dmQueryFrameNotifySupport>(OP_DM_QUERY_FRAME_NOTIFY_SUPPORT, params);
}

ZvStatus dmCreateFrameNotifier(ZvFrameNotifierCreateParams* params) {
    return call<PFN_dmCreateFrameNotifier>(OP_DM_CREATE_FRAME_NOTIFIER, params);
}

ZvStatus dmUpdateFrameNotifier(ZvFrameNotifierUpdateParams* params) {
    return call<PFN_dmUpdateFrameNotifier>(OP_DM_UPDATE_FRAME_NOTIFIER, params);
}

ZvStatus dmDestroyFrameNotifier(ZvFrameNotifierDestroyParams* params) {
    return call<PFN_dmDestroyFrameNotifier>(OP_DM_DESTROY_FRAME_NOTIFIER, params);
}

ZvStatus zvRegisterEventCallback(const EventRegistration* registration, uint64_t* handle) {
    return call<PFN_zvRegisterEventCallback>(OP_REGISTER_EVENT_CALLBACK, registration, handle);
}

ZvStatus zvUnregisterEventCallback(uint64_t handle) {
    return call<PFN_zvUnregisterEventCallback>(OP_UNREGISTER_EVENT_CALLBACK, handle);
}
