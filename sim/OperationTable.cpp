#include "OperationTable.h"

#include "Operation.h"
#include "ProcessDriver.h"
#include "Status.h"

#include <array>

namespace sim {
namespace {

template <typename... Params, typename... Args>
ZvStatus Invoke(ZvStatus (Driver::*operation)(Params...), Args... args) {
    std::shared_ptr<Driver> driver = ProcessDriver();
    return driver ? ((*driver).*operation)(args...) : kStatusError;
}

ZvStatus Refuse(Op op) {
    std::shared_ptr<Driver> driver = ProcessDriver();
    return driver ? driver->NotImplemented(op) : kStatusError;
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
            return Invoke(&Driver::DmEnumDisplays, vendorId, count, displays, flags);
        })),
    reinterpret_cast<void*>(PFN_zvGetGpuFromDisplayId([](uint32_t displayId, ZvPhysicalGpuHandle* gpu) {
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
            return Invoke(&Driver::DmGetModes, display, count, modes, which);
        })),
    reinterpret_cast<void*>(PFN_dmAcquireDisplay(
        [](uint32_t, IUnknown*, const DisplayEntry*) { return Refuse(Op::DmAcquireDisplay); })),
    reinterpret_cast<void*>(
        PFN_dmReleaseDisplay([](uint32_t, const DisplayEntry*) { return Refuse(Op::DmReleaseDisplay); })),
    reinterpret_cast<void*>(PFN_dmCreateSurface([](const DisplayEntry*, const void*, ZvSurfaceHandle*,
                                                   HANDLE*) { return Refuse(Op::DmCreateSurface); })),
    reinterpret_cast<void*>(PFN_dmDestroySurface(
        [](const DisplayEntry*, ZvSurfaceHandle) { return Refuse(Op::DmDestroySurface); })),
    reinterpret_cast<void*>(
        PFN_dmSetMode([](const DisplayEntry*, const void*) { return Refuse(Op::DmSetMode); })),
    reinterpret_cast<void*>(
        PFN_dmSetDisplayState([](const DisplayEntry*, uint32_t) { return Refuse(Op::DmSetDisplayState); })),
    reinterpret_cast<void*>(
        PFN_dmGetPresentEvent([](const DisplayEntry*, HANDLE*) { return Refuse(Op::DmGetPresentEvent); })),
    reinterpret_cast<void*>(
        PFN_dmGetVsyncEvent([](const DisplayEntry*, HANDLE*) { return Refuse(Op::DmGetVsyncEvent); })),
    reinterpret_cast<void*>(
        PFN_dmPresentSurface([](const DisplayEntry*, ZvSurfaceHandle, uint32_t, ID3D12CommandQueue*,
                                ID3D12GraphicsCommandList*) { return Refuse(Op::DmPresentSurface); })),
    reinterpret_cast<void*>(PFN_dmQueryFrameNotifySupport(
        [](ZvFrameNotifySupportParams*) { return Refuse(Op::DmQueryFrameNotifySupport); })),
    reinterpret_cast<void*>(PFN_dmCreateFrameNotifier(
        [](ZvFrameNotifierCreateParams*) { return Refuse(Op::DmCreateFrameNotifier); })),
    reinterpret_cast<void*>(PFN_dmUpdateFrameNotifier(
        [](ZvFrameNotifierUpdateParams*) { return Refuse(Op::DmUpdateFrameNotifier); })),
    reinterpret_cast<void*>(PFN_dmDestroyFrameNotifier(
        [](ZvFrameNotifierDestroyParams*) { return Refuse(Op::DmDestroyFrameNotifier); })),
    reinterpret_cast<void*>(
        PFN_zvRegisterEventCallback([](const EventRegistration* registration, uint64_t* handle) {
            return Invoke(&Driver::ZvRegisterEventCallback, registration, handle);
        })),
    reinterpret_cast<void*>(PFN_zvUnregisterEventCallback(
        [](uint64_t handle) { return Invoke(&Driver::ZvUnregisterEventCallback, handle); })),
};

}  // namespace

void* LookupOperation(uint32_t id) {
    std::optional<Op> op = OpFromId(id);
    return op ? kOperations[static_cast<size_t>(*op)] : nullptr;
}

}  // namespace sim
