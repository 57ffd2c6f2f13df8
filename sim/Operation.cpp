/*
 * Ties each Op to its interface identifier and its name in one constant table. Describe goes from
 * an operation to its row by index, while the two lookups search the rows for a name or an
 * identifier. The index is valid only while the rows follow the enumerators, which is checked at
 * compile time.
 */
#include "Operation.h"

namespace sim {
namespace {

// In enumerator order, so Describe is an index.
constexpr OpInfo kOps[kOpCount] = {
    {Op::DmEnable, ZV_ID_DM_ENABLE, "dmEnable"},
    {Op::DmDisable, ZV_ID_DM_DISABLE, "dmDisable"},
    {Op::DmEnumDisplays, ZV_ID_DM_ENUM_DISPLAYS, "dmEnumDisplays"},
    {Op::ZvGetGpuFromDisplayId, ZV_ID_GET_GPU_FROM_DISPLAY_ID, "zvGetGpuFromDisplayId"},
    {Op::ZvGetEdid, ZV_ID_GET_EDID, "zvGetEdid"},
    {Op::ZvGetGpuAdapter, ZV_ID_GET_GPU_ADAPTER, "zvGetGpuAdapter"},
    {Op::DmGetModes, ZV_ID_DM_GET_MODES, "dmGetModes"},
    {Op::DmAcquireDisplay, ZV_ID_DM_ACQUIRE_DISPLAY, "dmAcquireDisplay"},
    {Op::DmReleaseDisplay, ZV_ID_DM_RELEASE_DISPLAY, "dmReleaseDisplay"},
    {Op::DmCreateSurface, ZV_ID_DM_CREATE_SURFACE, "dmCreateSurface"},
    {Op::DmDestroySurface, ZV_ID_DM_DESTROY_SURFACE, "dmDestroySurface"},
    {Op::DmSetMode, ZV_ID_DM_SET_MODE, "dmSetMode"},
    {Op::DmSetDisplayState, ZV_ID_DM_SET_DISPLAY_STATE, "dmSetDisplayState"},
    {Op::DmGetPresentEvent, ZV_ID_DM_GET_PRESENT_EVENT, "dmGetPresentEvent"},
    {Op::DmGetVsyncEvent, ZV_ID_DM_GET_VSYNC_EVENT, "dmGetVsyncEvent"},
    {Op::DmPresentSurface, ZV_ID_DM_PRESENT_SURFACE, "dmPresentSurface"},
    {Op::DmQueryFrameNotifySupport, ZV_ID_DM_QUERY_FRAME_NOTIFY_SUPPORT, "dmQueryFrameNotifySupport"},
    {Op::DmCreateFrameNotifier, ZV_ID_DM_CREATE_FRAME_NOTIFIER, "dmCreateFrameNotifier"},
    {Op::DmUpdateFrameNotifier, ZV_ID_DM_UPDATE_FRAME_NOTIFIER, "dmUpdateFrameNotifier"},
    {Op::DmDestroyFrameNotifier, ZV_ID_DM_DESTROY_FRAME_NOTIFIER, "dmDestroyFrameNotifier"},
    {Op::ZvRegisterEventCallback, ZV_ID_REGISTER_EVENT_CALLBACK, "zvRegisterEventCallback"},
    {Op::ZvUnregisterEventCallback, ZV_ID_UNREGISTER_EVENT_CALLBACK, "zvUnregisterEventCallback"},
};

// A row left out is caught too: the rows after it move up by one, and the unfilled last row is
// zeroed, so its op reads as DmEnable instead of its own position.
constexpr bool InEnumeratorOrder() {
    for (size_t i = 0; i < kOpCount; ++i) {
        if (static_cast<size_t>(kOps[i].op) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InEnumeratorOrder());

}  // namespace

// The index is not range-checked, so op must be a real enumerator.
const OpInfo& Describe(Op op) {
    return kOps[static_cast<size_t>(op)];
}

// Compares the text exactly, case included: "dmEnable" is found, "DmEnable" is not. An unknown
// name gives an empty result for the caller to handle.
std::optional<Op> OpFromName(std::string_view name) {
    for (const OpInfo& info : kOps) {
        if (name == info.name) {
            return info.op;
        }
    }
    return std::nullopt;
}

// An unknown identifier gives an empty result, which LookupOperation turns into a null pointer.
std::optional<Op> OpFromId(uint32_t id) {
    for (const OpInfo& info : kOps) {
        if (id == info.id) {
            return info.op;
        }
    }
    return std::nullopt;
}

}  // namespace sim
