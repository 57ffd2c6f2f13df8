// The driver's operations: one enumerator per interface identifier, with the name the tool uses
// for it (faults in the configuration and trace lines name operations this way).
#pragma once

#include "display/ZvapiTypes.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace sim {

enum class Op {
    DmEnable,
    DmDisable,
    DmEnumDisplays,
    ZvGetGpuFromDisplayId,
    ZvGetEdid,
    ZvGetGpuAdapter,
    DmGetModes,
    DmAcquireDisplay,
    DmReleaseDisplay,
    DmCreateSurface,
    DmDestroySurface,
    DmSetMode,
    DmSetDisplayState,
    DmGetPresentEvent,
    DmGetVsyncEvent,
    DmPresentSurface,
    DmQueryFrameNotifySupport,
    DmCreateFrameNotifier,
    DmUpdateFrameNotifier,
    DmDestroyFrameNotifier,
    ZvRegisterEventCallback,
    ZvUnregisterEventCallback,
};

constexpr size_t kOpCount = static_cast<size_t>(Op::ZvUnregisterEventCallback) + 1;

struct OpInfo {
    Op op;
    ZvInterfaceId id;
    const char* name;
};

const OpInfo& Describe(Op op);
std::optional<Op> OpFromName(std::string_view name);
std::optional<Op> OpFromId(uint32_t id);

}  // namespace sim
