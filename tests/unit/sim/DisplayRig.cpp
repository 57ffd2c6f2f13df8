/*
 * Puts a D3D12 device, queue and command list on the adapter of one simulated display and acquires
 * that display, so that tests can draw and present in a few calls. The constructor does the whole
 * set-up and marks the rig ready only if the acquire succeeds. Surfaces are opened on the device
 * as they are created and kept by handle, which is how a later clear finds its texture. A clear
 * leaves the command list open; submitting closes and runs it, and the GPU must be finished before
 * the next clear. Setting a mode also notes the start time and rate from which vblank times are
 * worked out.
 */
#include "unit/sim/DisplayRig.h"

#include "sim/timing/VblankClock.h"

#include <gtest/gtest.h>

namespace simtest {

json RigConfig(const json& modes, const json& extra) {
    json display = {{"displayId", kDefaultDisplayId}, {"edid", "00ffffffffffff00"}, {"modes", modes}};
    // Keys in `extra` replace those of the same name whole, so a test can override the modes or
    // the EDID as well as add settings.
    display.update(extra);
    return json{{"displays", json::array({display})}};
}

json RigModes() {
    json modes = json::array();
    // Tests pick modes by index: 0 to 4 are these formats at 90 Hz, and 5 is format 21 again at
    // 60000/1001, about 59.94 Hz.
    for (int format : {21, 22, 31, 32, 113}) {
        modes.push_back({{"width", 64}, {"height", 32}, {"refresh", {90, 1}}, {"format", format}});
    }
    modes.push_back({{"width", 64}, {"height", 32}, {"refresh", {60000, 1001}}, {"format", 21}});
    return modes;
}

DisplayRig::DisplayRig(const json& config) : sim(config), m_modes(config["displays"][0]["modes"]) {
    // The clock has to be in place before the first driver() call below, so that the driver runs
    // on the rig's clock.
    sim.clock = clock;
    ZvPhysicalGpuHandle gpu = 0;
    ComPtr<IDXGIAdapter> adapter;
    if (driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu) != 0 ||
        driver().ZvGetGpuAdapter(gpu, &adapter) != 0) {
        ADD_FAILURE() << "no adapter for the display";
        return;
    }
    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    D3D12_DESCRIPTOR_HEAP_DESC heapDesc{};
    heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    heapDesc.NumDescriptors = 1;
    // The chain stops at the first failure, so no later step uses an object that was not created.
    // A new command list starts open; it is closed here so that the first Reset() finds it as
    // later ones do.
    bool created =
        SUCCEEDED(D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device))) &&
        SUCCEEDED(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue))) &&
        SUCCEEDED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator))) &&
        SUCCEEDED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                            IID_PPV_ARGS(&list))) &&
        SUCCEEDED(list->Close()) &&
        SUCCEEDED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_fence))) &&
        SUCCEEDED(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&m_rtvHeap)));
    // An auto-reset event: each successful wait clears it, ready for the next fence value.
    m_fenceEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!created || !m_fenceEvent) {
        ADD_FAILURE() << "cannot set up the device";
        return;
    }
    ZvStatus status = driver().DmAcquireDisplay(kVendor, device.Get(), &display);
    EXPECT_EQ(status, 0) << "dmAcquireDisplay";
    m_ready = status == 0;
}

DisplayRig::~DisplayRig() {
    // Nothing may still run on surfaces the driver gives back; a removed device runs nothing.
    if (queue && device->GetDeviceRemovedReason() == S_OK) {
        FinishGpu();
    }
    if (m_fenceEvent) {
        CloseHandle(m_fenceEvent);
    }
}

// An index out of range throws. The refresh rate must be written as a pair here, since both parts
// are read by position.
ZV_DIRECT_MODE_INFO DisplayRig::ModeRecord(size_t index) const {
    const json& mode = m_modes.at(index);
    ZV_DIRECT_MODE_INFO record{};
    record.version = ZV_DIRECT_MODE_INFO_VER2;
    record.width = mode["width"];
    record.height = mode["height"];
    record.refreshRate1 = mode["refresh"][0];
    record.refreshRate2 = mode["refresh"][1];
    record.format = mode["format"];
    return record;
}

ZvSurfaceHandle DisplayRig::CreateSurface(size_t mode) {
    ZV_DIRECT_MODE_INFO record = ModeRecord(mode);
    ZvSurfaceHandle surface = 0;
    HANDLE shared = nullptr;
    ZvStatus status = driver().DmCreateSurface(&display, &record, &surface, &shared);
    if (status != 0) {
        ADD_FAILURE() << "dmCreateSurface answered " << status;
        return 0;
    }
    ComPtr<ID3D12Resource> texture;
    EXPECT_EQ(device->OpenSharedHandle(shared, IID_PPV_ARGS(&texture)), S_OK);
    // Holding the reference keeps the texture alive for as long as the rig, and RecordClear() can
    // clear only surfaces found in this map.
    m_opened[surface] = texture;
    return surface;
}

bool DisplayRig::SetMode(size_t index) {
    ZV_DIRECT_MODE_INFO record = ModeRecord(index);
    // Start and rate are noted before the call and stay changed even if the driver refuses the
    // mode.
    m_modeStart = clock->Now();
    m_rateNumerator = record.refreshRate1;
    m_rateDenominator = record.refreshRate2;
    ZvStatus status = driver().DmSetMode(&display, &record);
    EXPECT_EQ(status, 0) << "dmSetMode";
    return status == 0;
}

sim::Clock::time_point DisplayRig::Vblank(uint64_t n) const {
    // Meaningful only after SetMode(), which supplies the start and the rate.
    return sim::VblankClock(m_modeStart, m_rateNumerator, m_rateDenominator).Deadline(n);
}

void DisplayRig::RecordClear(ZvSurfaceHandle surface, const std::array<float, 4>& rgba) {
    ID3D12Resource* texture = m_opened.at(surface).Get();
    // D3D12 allows this only once the GPU has finished with everything recorded from the
    // allocator, so call FinishGpu() between a Submit() and the next clear.
    EXPECT_EQ(allocator->Reset(), S_OK);
    EXPECT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = m_rtvHeap->GetCPUDescriptorHandleForHeapStart();
    // The single descriptor is overwritten on every clear. That works because a render target
    // descriptor is read when the command is recorded, not when it runs.
    device->CreateRenderTargetView(texture, nullptr, rtv);
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = texture;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PRESENT;
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
    list->ResourceBarrier(1, &barrier);
    list->ClearRenderTargetView(rtv, rgba.data(), 0, nullptr);
    // Swapping the two states turns the barrier round and returns the texture to PRESENT, the
    // state the next clear expects to start from.
    std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
    list->ResourceBarrier(1, &barrier);
}

void DisplayRig::Submit() {
    EXPECT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
}

void DisplayRig::FinishGpu() {
    // A new value each time, so an earlier signal cannot satisfy this wait. The limit of ten
    // seconds turns a stuck GPU into a test failure instead of a hang.
    ASSERT_EQ(queue->Signal(m_fence.Get(), ++m_fenceValue), S_OK);
    ASSERT_EQ(m_fence->SetEventOnCompletion(m_fenceValue, m_fenceEvent), S_OK);
    ASSERT_EQ(WaitForSingleObject(m_fenceEvent, 10000), WAIT_OBJECT_0);
}

ZvStatus DisplayRig::Present(ZvSurfaceHandle surface, uint32_t type) {
    // The status goes back unchecked, so tests can also present in ways the driver should refuse.
    return driver().DmPresentSurface(&display, surface, type, queue.Get(), list.Get());
}

HANDLE DisplayRig::PresentEvent() {
    HANDLE event = nullptr;
    EXPECT_EQ(driver().DmGetPresentEvent(&display, &event), 0);
    return event;
}

HANDLE DisplayRig::VsyncEvent() {
    HANDLE event = nullptr;
    EXPECT_EQ(driver().DmGetVsyncEvent(&display, &event), 0);
    return event;
}

std::vector<json> DisplayRig::Scanouts() const {
    std::vector<json> scanouts;
    for (const json& line : sim.TraceLines()) {
        if (line.contains("scanout")) {
            scanouts.push_back(line["scanout"]);
        }
    }
    return scanouts;
}

json DisplayRig::Summary() {
    // The driver is shut down before the trace is searched, so this belongs at the end of a test.
    driver().Shutdown();
    for (const json& line : sim.TraceLines()) {
        if (line.contains("summary")) {
            return line["summary"];
        }
    }
    ADD_FAILURE() << "no summary";
    return {};
}

bool IsSignalled(HANDLE handle) {
    // A zero timeout asks without waiting. On an auto-reset event a true answer also uses up the
    // signal, so asking twice can give two different answers.
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

}  // namespace simtest
