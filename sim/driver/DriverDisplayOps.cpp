// Driver: direct-mode switching and the display-information operations (displays, GPU, EDID,
// adapter, modes).
#include "sim/driver/Driver.h"

#include "sim/driver/CallTrace.h"
#include "sim/driver/ModeRecord.h"
#include "sim/driver/GpuAdapters.h"
#include "sim/driver/Status.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// GPU handles carry a tag so that an arbitrary number is not taken for a GPU.
constexpr uint64_t kGpuHandleTag = 0x7A76'4750'0000'0000ull;

ZvPhysicalGpuHandle GpuHandle(size_t index) {
    return kGpuHandleTag | (index + 1);
}

}  // namespace

std::optional<size_t> Driver::GpuIndex(ZvPhysicalGpuHandle gpu) const {
    uint64_t index = gpu & 0xFFFF'FFFFull;
    if ((gpu & ~0xFFFF'FFFFull) != kGpuHandleTag || index == 0 || index > m_config.gpus.size()) {
        return std::nullopt;
    }
    return size_t(index - 1);
}

ZvStatus Driver::DmEnable(uint32_t vendorId, uint32_t flags) {
    return SetDirectMode(Op::DmEnable, vendorId, flags, true);
}

ZvStatus Driver::DmDisable(uint32_t vendorId, uint32_t flags) {
    return SetDirectMode(Op::DmDisable, vendorId, flags, false);
}

ZvStatus Driver::SetDirectMode(Op op, uint32_t vendorId, uint32_t flags, bool enabled) {
    CallTrace call = Open(op, {{"vendorId", vendorId}, {"flags", flags}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    std::string problem;
    switch (m_directMode->Set(vendorId, enabled, problem)) {
        case DirectModeSetting::Change::Applied:
            return call.Finish(kStatusOk);
        case DirectModeSetting::Change::AfterReboot:
            return call.Finish(kStatusRebootRequired);
        case DirectModeSetting::Change::NotSaved:
            break;
    }
    call.Arg("error", problem);
    m_options.report("zvapi-sim: cannot save the direct-mode setting: " + problem);
    return call.Finish(kStatusError);
}

// `count` is the room in `displays` on the way in and the number of entries written on the way
// out: at most that room, even when more displays are listed (the tool never looks further).
ZvStatus Driver::DmEnumDisplays(uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags) {
    CallTrace call =
        Open(Op::DmEnumDisplays, {{"vendorId", vendorId}, {"flags", flags}, {"capacity", ValueAt(count)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!count || !displays) {
        return call.Finish(kStatusInvalidArgument);
    }
    uint32_t written = 0;
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < m_config.displays.size() && written < *count; ++i) {
        const DisplayConfig& display = m_config.displays[i];
        if (display.vendorId != vendorId || !FindListedDisplay(display.displayId)) {
            continue;
        }
        DisplayEntry entry{};
        entry.displayId = display.displayId;
        // Our own bookkeeping, never read back: the display's and its GPU's index.
        uint32_t cookie[2] = {uint32_t(i), display.gpu};
        std::memcpy(entry.driverData, cookie, sizeof cookie);
        displays[written++] = entry;
        ids.push_back(display.displayId);
    }
    *count = written;
    call.Arg("count", written).Arg("displayIds", ids);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::ZvGetGpuFromDisplayId(uint32_t displayId, ZvPhysicalGpuHandle* gpu) {
    CallTrace call = Open(Op::ZvGetGpuFromDisplayId, {{"displayId", displayId}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!gpu) {
        return call.Finish(kStatusInvalidArgument);
    }
    std::optional<size_t> index = FindDisplay(displayId);
    if (!index) {
        return call.Finish(kStatusInvalidDisplay);
    }
    *gpu = GpuHandle(m_config.displays[*index].gpu);
    call.Arg("gpu", *gpu);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::ZvGetEdid(ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid) {
    CallTrace call = Open(Op::ZvGetEdid, {{"gpu", gpu},
                                          {"displayId", displayId},
                                          {"version", FieldOf(edid, &EdidRecord::version)},
                                          {"offset", FieldOf(edid, &EdidRecord::offset)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!edid) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (edid->version != EDID_RECORD_VERSION) {
        return call.Finish(kStatusVersionNotSupported);
    }
    std::optional<size_t> gpuIndex = GpuIndex(gpu);
    if (!gpuIndex) {
        return call.Finish(kStatusInvalidGpu);
    }
    std::optional<size_t> index = FindDisplay(displayId);
    if (!index || m_config.displays[*index].gpu != *gpuIndex) {
        return call.Finish(kStatusInvalidDisplay);
    }
    const std::vector<uint8_t>& bytes = m_config.displays[*index].edid;
    // An offset at or past the end has nothing to read.
    if (edid->offset >= bytes.size()) {
        return call.Finish(kStatusInvalidArgument);
    }
    size_t n = std::min<size_t>(EDID_RECORD_DATA_SIZE, bytes.size() - edid->offset);
    std::memset(edid->edidData, 0, sizeof edid->edidData);
    std::memcpy(edid->edidData, bytes.data() + edid->offset, n);
    edid->edidSize = uint32_t(bytes.size());
    call.Arg("edidSize", edid->edidSize);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::ZvGetGpuAdapter(ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter) {
    CallTrace call = Open(Op::ZvGetGpuAdapter, {{"gpu", gpu}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!adapter) {
        return call.Finish(kStatusInvalidArgument);
    }
    *adapter = nullptr;
    std::optional<size_t> index = GpuIndex(gpu);
    if (!index) {
        return call.Finish(kStatusInvalidGpu);
    }
    std::lock_guard lock(m_mutex);
    Microsoft::WRL::ComPtr<IDXGIAdapter1>& registered = m_adapters[*index];
    if (!registered) {
        // Registered once per driver, on first need, like a GPU the system found at start-up.
        HRESULT hr = GpuAdapter(m_config.gpus[*index], *index, &registered);
        if (FAILED(hr)) {
            call.Arg("hresult", uint32_t(hr));
            return call.Finish(kStatusError);
        }
    }
    registered.CopyTo(adapter);
    return call.Finish(kStatusOk);
}

// `which` 0 lists every mode, 1 only the current one. Without `modes` only the number is given.
// With room for fewer records than there are modes, the room is filled, `count` says how many
// there are and the status is kStatusBufferTooSmall. The first record's version word decides
// the layout of the whole array.
ZvStatus Driver::DmGetModes(const DisplayEntry* display, uint32_t* count, void* modes, uint32_t which) {
    CallTrace call = Open(Op::DmGetModes, {{"which", which},
                                           {"displayId", FieldOf(display, &DisplayEntry::displayId)},
                                           {"capacity", ValueAt(count)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !count || which > 1) {
        return call.Finish(kStatusInvalidArgument);
    }
    std::optional<size_t> index = FindListedDisplay(display->displayId);
    if (!index) {
        return call.Finish(kStatusInvalidDisplay);
    }
    const DisplayConfig& config = m_config.displays[*index];
    std::vector<ModeConfig> list;
    DscSettings dsc;  // the current mode's, as it was set; listed modes have none
    if (which == 0) {
        list = config.modes;
    } else {
        std::lock_guard lock(m_mutex);
        const DisplayState& state = m_displays[*index];
        if (!state.currentMode) {
            return call.Finish(kStatusModeNotSet);
        }
        list.push_back(config.modes[*state.currentMode]);
        dsc = state.currentDsc;
    }
    uint32_t available = uint32_t(list.size());
    if (!modes) {
        *count = available;
        call.Arg("count", available);
        return call.Finish(kStatusOk);
    }
    uint32_t room = *count;
    if (room > 0) {
        uint32_t versionWord = 0;
        std::memcpy(&versionWord, modes, sizeof versionWord);
        call.Arg("version", versionWord);
        const ModeRecordLayout* layout = FindModeLayout(versionWord, config.modeInfoVersions);
        if (!layout) {
            return call.Finish(kStatusVersionNotSupported);
        }
        for (uint32_t i = 0; i < std::min(room, available); ++i) {
            WriteModeRecord(modes, i, *layout, list[i], dsc);
        }
    }
    *count = available;
    call.Arg("count", available);
    return call.Finish(available > room ? kStatusBufferTooSmall : kStatusOk);
}

}  // namespace sim
