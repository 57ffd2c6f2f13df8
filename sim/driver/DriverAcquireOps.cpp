// Driver: taking a display and giving it back, setting its mode and switching its state.
#include "sim/driver/Driver.h"

#include "sim/config/DisplayStates.h"
#include "sim/driver/CallTrace.h"
#include "sim/driver/GpuAdapters.h"
#include "sim/driver/Status.h"
#include "comcall/ReturnedStruct.h"

#include <cstring>

#include <dxguids/dxguids.h>

namespace sim {

// Checks run from cheap to costly: arguments, a listed display of this vendor, a Direct3D 12
// device, the right GPU, and last, under the mutex, whether the display is still free. Nothing is
// stored until all have passed, so a refused call leaves the display as it was.
ZvStatus Driver::DmAcquireDisplay(uint32_t vendorId, IUnknown* device, const DisplayEntry* display) {
    CallTrace call = Open(Op::DmAcquireDisplay, {{"vendorId", vendorId},
                                                 {"displayId", FieldOf(display, &DisplayEntry::displayId)}});
    // Comes before the argument checks, so an injected fault is answered even when the arguments
    // are null.
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !device) {
        return call.Finish(kStatusInvalidArgument);
    }
    // Called before the lock below because FindDisplay takes m_mutex itself, and a std::mutex
    // cannot be locked twice by one thread.
    std::optional<size_t> index = FindListedDisplay(display->displayId);
    if (!index || m_config.displays[*index].vendorId != vendorId) {
        return call.Finish(kStatusInvalidDisplay);
    }
    Microsoft::WRL::ComPtr<ID3D12Device> d3dDevice;
    if (FAILED(device->QueryInterface(IID_PPV_ARGS(&d3dDevice)))) {
        call.Arg("error", "not a Direct3D 12 device");
        return call.Finish(kStatusInvalidArgument);
    }
    // Surfaces are made on this device, so it must be on the GPU that drives the display.
    const size_t gpuIndex = m_config.displays[*index].gpu;
    const LUID gpuLuid = GpuLuid(m_config.gpus[gpuIndex], gpuIndex);
    const LUID luid = ReturnedStruct(d3dDevice.Get(), &ID3D12Device::GetAdapterLuid);
    // A LUID is one 64-bit value split in two, so both halves must match.
    if (luid.LowPart != gpuLuid.LowPart || luid.HighPart != gpuLuid.HighPart) {
        call.Arg("error", "device on another GPU");
        return call.Finish(kStatusInvalidArgument);
    }
    std::lock_guard lock(m_mutex);
    DisplayState& state = m_displays[*index];
    // Looked at again because the event thread may have unplugged the display between the lookup
    // above and this lock.
    if (!state.connected) {
        return call.Finish(kStatusInvalidDisplay);
    }
    if (state.device) {
        return call.Finish(kStatusDisplayBusy);
    }
    // A non-null device is what marks the display as acquired: CheckAcquired and DmReleaseDisplay
    // test just this. The reference is held until ReleaseAcquisition.
    state.device = d3dDevice;
    return call.Finish(kStatusOk);
}

// Surfaces made for the display stay (they are the caller's to destroy); everything else the
// acquisition held goes.
ZvStatus Driver::DmReleaseDisplay(uint32_t vendorId, const DisplayEntry* display) {
    CallTrace call = Open(Op::DmReleaseDisplay, {{"vendorId", vendorId},
                                                 {"displayId", FieldOf(display, &DisplayEntry::displayId)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display) {
        return call.Finish(kStatusInvalidArgument);
    }
    // KnownDisplay rather than FindListedDisplay: a display unplugged or taken out of direct mode
    // since it was acquired can still be given back.
    std::optional<size_t> index = KnownDisplay(display->displayId);
    if (!index || m_config.displays[*index].vendorId != vendorId) {
        return call.Finish(kStatusInvalidDisplay);
    }
    std::lock_guard lock(m_mutex);
    DisplayState& state = m_displays[*index];
    if (!state.device) {
        return call.Finish(kStatusNotAcquired);
    }
    ReleaseAcquisition(state);
    return call.Finish(kStatusOk);
}

// Needs m_mutex held; Shutdown uses it too, for displays still acquired. The connected flag is
// left alone, since plugging is not the acquirer's doing.
void Driver::ReleaseAcquisition(DisplayState& state) {
    state.vblank.reset();
    // Must come before the events are closed: dropping a waiting frame still sets the present
    // event.
    DiscardPending(state);
    state.currentMode.reset();
    state.currentDsc = {};
    // Back to powered on and unblanked, so a caller that switched the display off does not leave
    // it dark for the next one.
    state.poweredOn = true;
    state.blanked = false;
    // Goes through pointers so that the members themselves are nulled. A stale handle would be
    // closed again at the next release, when its value may belong to another object.
    for (HANDLE* event : {&state.presentEvent, &state.vsyncEvent}) {
        if (*event) {
            CloseHandle(*event);
            *event = nullptr;
        }
    }
    state.fence.Reset();
    state.fenceValue = 0;
    state.device.Reset();
}

// Open calls this ahead of its gate, so the record is traced even for a call that is then refused.
void Driver::TraceModeRecord(CallTrace& call, const void* record) {
    if (!record) {
        return;
    }
    uint32_t versionWord = 0;
    std::memcpy(&versionWord, record, sizeof versionWord);
    call.Arg("version", versionWord);
    bool v2 = versionWord == ZV_DIRECT_MODE_INFO_VER2;
    if (!v2 && versionWord != ZV_DIRECT_MODE_INFO_VER1) {
        return;  // fields of an unknown layout are not read
    }
    // Zeroed first, then filled only as far as the record's version reaches; copying the full size
    // for version 1 would read past the end of the caller's record.
    ZV_DIRECT_MODE_INFO fields{};
    std::memcpy(&fields, record, v2 ? sizeof(ZV_DIRECT_MODE_INFO) : sizeof(ZV_DIRECT_MODE_INFO_V1));
    call.Arg("width", fields.width)
        .Arg("height", fields.height)
        .Arg("refreshRate1", fields.refreshRate1)
        .Arg("refreshRate2", fields.refreshRate2)
        .Arg("format", fields.format);
    if (v2) {
        call.Arg("dscEnabled", fields.dscEnabled)
            .Arg("dscVersion", fields.dscVersion)
            .Arg("dscSliceCount", fields.dscSliceCount)
            .Arg("dscOutputBppX16", fields.dscOutputBppX16);
    }
}

// The record must not be null. Checks go layout, mode, DSC, so a record with both an unknown mode
// and unacceptable DSC settings answers kStatusModeNotFound. The outputs `mode` (an index into the
// display's configured modes) and `dsc` are written only on success.
ZvStatus Driver::CheckModeRecord(size_t display, const void* record, CallTrace& call, size_t& mode,
                                 DscSettings& dsc, bool forSurface) const {
    const DisplayConfig& config = m_config.displays[display];
    uint32_t versionWord = 0;
    std::memcpy(&versionWord, record, sizeof versionWord);
    const ModeRecordLayout* layout = forSurface ? FindSurfaceModeLayout(versionWord, config.modeInfoVersions)
                                                : FindModeLayout(versionWord, config.modeInfoVersions);
    if (!layout) {
        return kStatusVersionNotSupported;
    }
    ModeRequest request = ReadModeRecord(record, *layout);
    std::optional<size_t> match = MatchMode(config.modes, request);
    if (!match) {
        return kStatusModeNotFound;
    }
    if (!DscAccepted(config.dsc, request.dsc)) {
        call.Arg("error", "DSC version or slice count not offered");
        return kStatusInvalidArgument;
    }
    mode = *match;
    dsc = request.dsc;
    return kStatusOk;
}

ZvStatus Driver::DmSetMode(const DisplayEntry* display, const void* mode) {
    CallTrace call = Open(Op::DmSetMode, {{"displayId", FieldOf(display, &DisplayEntry::displayId)}}, mode);
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !mode) {
        return call.Finish(kStatusInvalidArgument);
    }
    {
        std::lock_guard lock(m_mutex);
        size_t index = 0, modeIndex = 0;
        DscSettings dsc;
        // Unlike DmReleaseDisplay, this needs the display plugged in: an acquired but unplugged
        // one answers kStatusDisconnected.
        if (ZvStatus status = CheckAcquired(display, true, index); status != kStatusOk) {
            return call.Finish(status);
        }
        if (ZvStatus status = CheckModeRecord(index, mode, call, modeIndex, dsc, false);
            status != kStatusOk) {
            return call.Finish(status);
        }
        DisplayState& state = m_displays[index];
        state.currentMode = modeIndex;
        state.currentDsc = dsc;
        // The display takes up the new timing from now; a frame waiting for the old one is dropped.
        state.vblank.reset();
        DiscardPending(state);
        // UpdateVblanks starts a clock only where none is running, so without the reset above the
        // display would keep its old timing.
        UpdateVblanks(state, index, m_clock->Now());
        call.Arg("mode", modeIndex);
    }
    // Outside the lock, since the woken thread needs m_mutex to advance time and would otherwise
    // block at once.
    m_timing->Wake();
    return call.Finish(kStatusOk);
}

// Off stops vblanks and scan-out (a frame waiting is dropped); blank keeps them but shows black.
// On and unblank undo one each: the two are independent.
ZvStatus Driver::DmSetDisplayState(const DisplayEntry* display, uint32_t displayState) {
    CallTrace call = Open(Op::DmSetDisplayState, {{"displayId", FieldOf(display, &DisplayEntry::displayId)},
                                                  {"state", displayState}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    // The state values are taken as a range ending at ZV_DISPLAY_STATE_BLANK; anything above it is
    // refused before the display is looked up.
    if (!display || displayState > ZV_DISPLAY_STATE_BLANK) {
        return call.Finish(kStatusInvalidArgument);
    }
    {
        std::lock_guard lock(m_mutex);
        size_t index = 0;
        if (ZvStatus status = CheckAcquired(display, true, index); status != kStatusOk) {
            return call.Finish(status);
        }
        DisplayState& state = m_displays[index];
        // Changes the two flags in place. Blank, then off, then on ends with poweredOn and blanked
        // both true: vblanks run again, but the picture stays black until unblank.
        ApplyDisplayState(displayState, state.poweredOn, state.blanked);
        // Acts on the flags just changed, so it has to follow them under the same lock.
        UpdateVblanks(state, index, m_clock->Now());
    }
    m_timing->Wake();
    return call.Finish(kStatusOk);
}

}  // namespace sim
