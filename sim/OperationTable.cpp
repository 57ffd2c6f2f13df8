/*
 * Maps an interface identifier to a plain function pointer that the exported entry point can hand
 * out. OpFromId turns the identifier into an Op, whose value picks the entry in kOperations. Each
 * entry is a lambda without captures that forwards its arguments through Invoke to a Driver method
 * on the process-wide instance. The entries must stay in enumerator order, because the position
 * alone links an operation to its function.
 */
#include "OperationTable.h"

#include "Operation.h"
#include "ProcessDriver.h"
#include "Status.h"

#include <array>

namespace sim {
namespace {

// Params come from the member function and Args from the call, deduced separately, so an argument
// may differ from the parameter type as long as it converts.
template <typename... Params, typename... Args>
ZvStatus Invoke(ZvStatus (Driver::*operation)(Params...), Args... args) {
    // Holding a shared_ptr for the whole call keeps the driver alive even if the process lets go
    // of it on another thread meanwhile. With no driver, the call ends in kStatusError and nothing
    // reaches the trace.
    std::shared_ptr<Driver> driver = ProcessDriver();
    return driver ? ((*driver).*operation)(args...) : kStatusError;
}

// Each entry is converted to the operation's pointer type first, so a signature that drifts from
// display/ZvapiTypes.h does not compile.
const std::array<void*, kOpCount> kOperations = {
    reinterpret_cast<void*>(PFN_dmEnable(
        [](uint32_t vendorId, uint32_t flags) { return Invoke(&Driver::DmEnable, vendorId, flags); })),
    reinterpret_cast<void*>(PFN_dmDisable(
        [](uint32_t vendorId, uint32_t flags) { return Invoke(&Driver::DmDisable, vendorId, flags); })),
    reinterpret_cast<void*>(
        PFN_dmEnumDisplays([](uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags) {
            // Pointers pass through as they came, null included; checking them is left to the
            // Driver method, which can then trace the call and apply faults first.
            return Invoke(&Driver::DmEnumDisplays, vendorId, count, displays, flags);
        })),
    reinterpret_cast<void*>(PFN_zvGetGpuFromDisplayId([](uint32_t displayId, ZvPhysicalGpuHandle* gpu) {
        // The driver is looked up on each call and not stored in the entry, so fetching a function
        // pointer neither needs a driver nor ties the caller to one.
        return Invoke(&Driver::ZvGetGpuFromDisplayId, displayId, gpu);
    })),
    reinterpret_cast<void*>(PFN_zvGetEdid([](ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid) {
        return Invoke(&Driver::ZvGetEdid, gpu, displayId, edid);
    })),
    reinterpret_cast<void*>(PFN_zvGetGpuAdapter([](ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter) {
        return Invoke(&Driver::ZvGetGpuAdapter, gpu, adapter);
    })),
    reinterpret_cast<void*>(
        PFN_dmGetModes([](const DisplayEntry* display, uint32_t* count, void* modes, uint32_t which) {
            // `modes` stays untyped here; `which` travels with it to the method.
            return Invoke(&Driver::DmGetModes, display, count, modes, which);
        })),
    reinterpret_cast<void*>(
        PFN_dmAcquireDisplay([](uint32_t vendorId, IUnknown* device, const DisplayEntry* display) {
            return Invoke(&Driver::DmAcquireDisplay, vendorId, device, display);
        })),
    reinterpret_cast<void*>(PFN_dmReleaseDisplay([](uint32_t vendorId, const DisplayEntry* display) {
        return Invoke(&Driver::DmReleaseDisplay, vendorId, display);
    })),
    reinterpret_cast<void*>(PFN_dmCreateSurface(
        [](const DisplayEntry* display, const void* mode, ZvSurfaceHandle* surface, HANDLE* sharedHandle) {
            // Only the pointers are copied on the way, so what the method writes through `surface`
            // and `sharedHandle` lands directly in the caller's variables.
            return Invoke(&Driver::DmCreateSurface, display, mode, surface, sharedHandle);
        })),
    reinterpret_cast<void*>(PFN_dmDestroySurface([](const DisplayEntry* display, ZvSurfaceHandle surface) {
        return Invoke(&Driver::DmDestroySurface, display, surface);
    })),
    reinterpret_cast<void*>(PFN_dmSetMode([](const DisplayEntry* display, const void* mode) {
        return Invoke(&Driver::DmSetMode, display, mode);
    })),
    reinterpret_cast<void*>(PFN_dmSetDisplayState([](const DisplayEntry* display, uint32_t state) {
        return Invoke(&Driver::DmSetDisplayState, display, state);
    })),
    reinterpret_cast<void*>(PFN_dmGetPresentEvent([](const DisplayEntry* display, HANDLE* event) {
        return Invoke(&Driver::DmGetPresentEvent, display, event);
    })),
    reinterpret_cast<void*>(PFN_dmGetVsyncEvent([](const DisplayEntry* display, HANDLE* event) {
        return Invoke(&Driver::DmGetVsyncEvent, display, event);
    })),
    reinterpret_cast<void*>(
        PFN_dmPresentSurface([](const DisplayEntry* display, ZvSurfaceHandle surface, uint32_t presentType,
                                ID3D12CommandQueue* queue, ID3D12GraphicsCommandList* commandList) {
            // The queue and command list are passed as raw pointers, and this layer takes no
            // reference to them.
            return Invoke(&Driver::DmPresentSurface, display, surface, presentType, queue, commandList);
        })),
    reinterpret_cast<void*>(PFN_dmQueryFrameNotifySupport([](ZvFrameNotifySupportParams* params) {
        // A null `params` is a valid call at this level: the method answers it with
        // kStatusInvalidArgument.
        return Invoke(&Driver::DmQueryFrameNotifySupport, params);
    })),
    reinterpret_cast<void*>(PFN_dmCreateFrameNotifier(
        [](ZvFrameNotifierCreateParams* params) { return Invoke(&Driver::DmCreateFrameNotifier, params); })),
    reinterpret_cast<void*>(PFN_dmUpdateFrameNotifier(
        [](ZvFrameNotifierUpdateParams* params) { return Invoke(&Driver::DmUpdateFrameNotifier, params); })),
    reinterpret_cast<void*>(PFN_dmDestroyFrameNotifier([](ZvFrameNotifierDestroyParams* params) {
        return Invoke(&Driver::DmDestroyFrameNotifier, params);
    })),
    reinterpret_cast<void*>(
        PFN_zvRegisterEventCallback([](const EventRegistration* registration, uint64_t* handle) {
            // The handle written here is the value to pass to the unregister entry that follows.
            return Invoke(&Driver::ZvRegisterEventCallback, registration, handle);
        })),
    reinterpret_cast<void*>(PFN_zvUnregisterEventCallback(
        [](uint64_t handle) { return Invoke(&Driver::ZvUnregisterEventCallback, handle); })),
};

}  // namespace

// An unknown identifier gives null, so callers must test the pointer before calling it. A known
// one is indexed by its enumerator: ZV_ID_DM_DISABLE gives Op::DmDisable, value 1, and so the
// second entry. The result must be cast back to the PFN type the entry was built from, since void*
// carries no signature.
void* LookupOperation(uint32_t id) {
    std::optional<Op> op = OpFromId(id);
    return op ? kOperations[static_cast<size_t>(*op)] : nullptr;
}

}  // namespace sim
