// Driver: the present and vsync events, and presenting a surface.
#include "sim/driver/Driver.h"

#include "sim/driver/CallTrace.h"
#include "sim/driver/Status.h"

#include <dxguids/dxguids.h>

namespace sim {

ZvStatus Driver::DmGetPresentEvent(const DisplayEntry* display, HANDLE* event) {
    return GetDisplayEvent(Op::DmGetPresentEvent, display, event);
}

ZvStatus Driver::DmGetVsyncEvent(const DisplayEntry* display, HANDLE* event) {
    return GetDisplayEvent(Op::DmGetVsyncEvent, display, event);
}

// Both events are auto-reset, so each wait takes one latch (or one vblank). Every call for the same
// acquisition gives the same event; the driver closes it when the display is released.
ZvStatus Driver::GetDisplayEvent(Op op, const DisplayEntry* display, HANDLE* event) {
    CallTrace call = Open(op, {{"displayId", FieldOf(display, &DisplayEntry::displayId)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !event) {
        return call.Finish(kStatusInvalidArgument);
    }
    std::lock_guard lock(m_mutex);
    size_t index = 0;
    if (ZvStatus status = CheckAcquired(display, false, index); status != kStatusOk) {
        return call.Finish(status);
    }
    const DisplayConfig& config = m_config.displays[index];
    bool present = op == Op::DmGetPresentEvent;
    if (!(present ? config.presentEvent : config.vsyncEvent)) {
        return call.Finish(kStatusNotSupported);
    }
    DisplayState& state = m_displays[index];
    HANDLE& slot = present ? state.presentEvent : state.vsyncEvent;
    if (!slot) {
        slot = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!slot) {
            return call.Finish(kStatusError);
        }
    }
    *event = slot;
    call.Arg("event", reinterpret_cast<uintptr_t>(slot));
    return call.Finish(kStatusOk);
}

// The frame latches at the first vblank at which the driver's fence, signalled on `queue` behind the
// frame's work, has been reached; the caller is never held up waiting for the GPU. A queued present
// (type 2) hands over an open list: the driver records nothing into it, closes it and executes it
// before the fence. The list is closed whenever the present fails too, an injected fault included,
// so the caller can always reset it.
ZvStatus Driver::DmPresentSurface(const DisplayEntry* display, ZvSurfaceHandle surface, uint32_t presentType,
                                  ID3D12CommandQueue* queue, ID3D12GraphicsCommandList* commandList) {
    bool queued = presentType == ZV_PRESENT_TYPE_QUEUED;
    // Closed before anything else can fail, an injected fault included, so no failure leaves the
    // caller a list it cannot reset. With a rejected configuration the library acts as if absent: it
    // touches none of its arguments, and the gate refuses the call.
    HRESULT closed = m_configValid && queued && commandList ? commandList->Close() : S_OK;
    CallTrace call = Open(Op::DmPresentSurface, {{"displayId", FieldOf(display, &DisplayEntry::displayId)},
                                                 {"surface", surface},
                                                 {"type", presentType}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !queue || (presentType != ZV_PRESENT_TYPE_EVENT && !queued) || (queued && !commandList)) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (FAILED(closed)) {
        call.Arg("error", "the command list was not open").Arg("hresult", uint32_t(closed));
        return call.Finish(kStatusInvalidArgument);
    }
    uint64_t total = 0;
    ZvStatus finished = kStatusOk;
    {
        std::lock_guard lock(m_mutex);
        size_t index = 0;
        if (ZvStatus status = CheckAcquired(display, true, index); status != kStatusOk) {
            return call.Finish(status);
        }
        DisplayState& state = m_displays[index];
        if (!state.poweredOn) {
            // A switched-off panel takes the frame and shows nothing: it is dropped at once and the
            // present event fires, so a caller that raced the switch-off keeps its pace without an error.
            ++m_counters.presents;
            ++m_counters.dropped;
            if (state.presentEvent) {
                SetEvent(state.presentEvent);
            }
            call.Arg("dropped", true);
            return call.Finish(kStatusOk);
        }
        if (!state.currentMode) {
            return call.Finish(kStatusModeNotSet);
        }
        const ModeConfig& mode = m_config.displays[index].modes[*state.currentMode];
        auto it = m_surfaces.find(surface);
        if (it == m_surfaces.end() || it->second.display != index) {
            return call.Finish(kStatusInvalidArgument);
        }
        const ModeConfig& made = m_config.displays[index].modes[it->second.mode];
        if (made.width != mode.width || made.height != mode.height || made.format != mode.format) {
            call.Arg("error", "the surface does not fit the current mode");
            return call.Finish(kStatusInvalidArgument);
        }
        HRESULT hr = S_OK;
        if (!state.fence) {
            hr = state.device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&state.fence));
        }
        if (SUCCEEDED(hr) && queued) {
            ID3D12CommandList* lists[] = {commandList};
            queue->ExecuteCommandLists(1, lists);
        }
        if (SUCCEEDED(hr)) {
            hr = queue->Signal(state.fence.Get(), state.fenceValue + 1);
        }
        if (FAILED(hr)) {
            call.Arg("hresult", uint32_t(hr));
            return call.Finish(kStatusError);
        }
        ReplacePending(state);
        state.pending = PendingPresent{surface, ++state.fenceValue, ++state.presents};
        total = ++m_counters.presents;
        call.Arg("seq", state.presents);
        // Written before the lock is let go: the line then always comes before the scan-out line of
        // the vblank that latches this frame, and its time before that vblank's.
        finished = call.Finish(kStatusOk);
    }
    m_events->PresentsCounted(total);
    return finished;
}

}  // namespace sim
