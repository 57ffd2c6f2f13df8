// Driver: the surfaces a display shows, made as shared textures on the acquirer's device.
#include "sim/driver/Driver.h"

#include "sim/driver/CallTrace.h"
#include "sim/driver/Status.h"
#include "sim/scanout/SurfaceFormat.h"

#include <dxguids/dxguids.h>

namespace sim {
namespace {

// Surface handles start here, so a small integer is not taken for one.
constexpr ZvSurfaceHandle kSurfaceHandleBase = 0x5346'0000;

// The format comes in separately because the mode holds a format code, which the caller has
// already translated to DXGI.
D3D12_RESOURCE_DESC SurfaceDesc(const ModeConfig& mode, DXGI_FORMAT format) {
    D3D12_RESOURCE_DESC desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = mode.width;
    desc.Height = mode.height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = format;
    // Zero, as left by the initializer, is not a valid sample count; 1 means no multisampling.
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    // Without this flag the caller could not create a render target view on the texture and draw
    // into it.
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    return desc;
}

}  // namespace

// The caller opens `sharedHandle` on its device and never closes it: the driver closes it when the
// surface is destroyed.
ZvStatus Driver::DmCreateSurface(const DisplayEntry* display, const void* mode, ZvSurfaceHandle* surface,
                                 HANDLE* sharedHandle) {
    CallTrace call =
        Open(Op::DmCreateSurface, {{"displayId", FieldOf(display, &DisplayEntry::displayId)}}, mode);
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display || !mode || !surface || !sharedHandle) {
        return call.Finish(kStatusInvalidArgument);
    }
    // Held from the acquisition check until the surface is stored, so the display's state and the
    // surface map stay consistent throughout.
    std::lock_guard lock(m_mutex);
    size_t index = 0, modeIndex = 0;
    DscSettings dsc;
    if (ZvStatus status = CheckAcquired(display, true, index); status != kStatusOk) {
        return call.Finish(status);
    }
    // Turns the caller's mode record into modeIndex. From here on size and format come from the
    // configured mode, not from the caller's memory.
    if (ZvStatus status = CheckModeRecord(index, mode, call, modeIndex, dsc, true); status != kStatusOk) {
        return call.Finish(status);
    }
    const ModeConfig& modeConfig = m_config.displays[index].modes[modeIndex];
    std::optional<SurfaceFormat> format = SurfaceFormatFromCode(modeConfig.format);
    if (!format) {
        call.Arg("error", "the mode's format has no surface format");
        return call.Finish(kStatusInvalidArgument);
    }
    ID3D12Device* device = m_displays[index].device.Get();
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc = SurfaceDesc(modeConfig, format->dxgi);
    Microsoft::WRL::ComPtr<ID3D12Resource> texture;
    // The shared heap flag is what allows CreateSharedHandle below. The present state has the same
    // value as the common state, so the caller's first barrier starts from there.
    HRESULT hr = device->CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_SHARED, &desc, D3D12_RESOURCE_STATE_PRESENT, nullptr, IID_PPV_ARGS(&texture));
    HANDLE shared = nullptr;
    if (SUCCEEDED(hr)) {
        hr = device->CreateSharedHandle(texture.Get(), nullptr, GENERIC_ALL, nullptr, &shared);
    }
    // Covers both steps: if only the shared handle failed, the ComPtr releases the texture on
    // return. Nothing has been stored and neither output written.
    if (FAILED(hr)) {
        call.Arg("hresult", uint32_t(hr));
        return call.Finish(kStatusError);
    }
    // The counter moves only on success and is not lowered by a destroy, so an old handle does not
    // come to name a newer surface. With the counter at 0 the next handle is 0x53460001.
    ZvSurfaceHandle handle = kSurfaceHandleBase + ++m_surfacesCreated;
    // The display and mode indices are kept for DmPresentSurface, which refuses a surface of
    // another display or one whose size or format differs from the current mode. The entry also
    // keeps the texture alive.
    m_surfaces[handle] = {index,        modeIndex,        texture,          shared,
                          format->dxgi, modeConfig.width, modeConfig.height};
    *surface = handle;
    *sharedHandle = shared;
    call.Arg("mode", modeIndex)
        .Arg("surface", handle)
        .Arg("sharedHandle", reinterpret_cast<uintptr_t>(shared));
    return call.Finish(kStatusOk);
}

// Works whether or not the display is still acquired or connected: a surface is always the
// caller's to give back.
ZvStatus Driver::DmDestroySurface(const DisplayEntry* display, ZvSurfaceHandle surface) {
    CallTrace call = Open(Op::DmDestroySurface,
                          {{"displayId", FieldOf(display, &DisplayEntry::displayId)}, {"surface", surface}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!display) {
        return call.Finish(kStatusInvalidArgument);
    }
    std::optional<size_t> index = KnownDisplay(display->displayId);
    if (!index) {
        return call.Finish(kStatusInvalidDisplay);
    }
    std::lock_guard lock(m_mutex);
    auto it = m_surfaces.find(surface);
    // A surface made for another display is refused just like an unknown or already destroyed
    // handle.
    if (it == m_surfaces.end() || it->second.display != *index) {
        return call.Finish(kStatusInvalidArgument);
    }
    DisplayState& state = m_displays[*index];
    // Must come before the erase: Vblank looks up the pending frame's surface with at(), which
    // would throw if the entry were gone. The frame counts as dropped and the present event, if
    // there is one, fires, so a waiting caller is not left hanging.
    if (state.pending && state.pending->surface == surface) {
        DiscardPending(state);
    }
    // Closed while the iterator is still valid; the erase then lets go of the entry's texture
    // reference.
    CloseHandle(it->second.sharedHandle);
    m_surfaces.erase(it);
    return call.Finish(kStatusOk);
}

}  // namespace sim
