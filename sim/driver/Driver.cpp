// Driver: start-up, shutdown, the shared lookups, and event callbacks.
#include "sim/driver/Driver.h"

#include "sim/driver/CallTrace.h"
#include "sim/config/ConfigParser.h"
#include "sim/config/DefaultConfig.h"
#include "sim/scanout/ScanoutTraceSink.h"
#include "sim/timing/SteadyClock.h"
#include "sim/driver/Status.h"
#include "sim/driver/GpuHooks.h"

namespace sim {

Driver::Driver(DriverOptions options)
    : m_start(Trace::Clock::now()),
      m_options(std::move(options)),
      m_clock(m_options.clock ? m_options.clock : std::make_shared<SteadyClock>()),
      m_trace(m_options.tracePath, m_start, [this](const std::string& line) { m_options.report(line); }) {
    if (!m_options.report) {
        m_options.report = [](const std::string&) {};
    }
    if (!m_trace.error().empty()) {
        m_options.report("zvapi-sim: " + m_options.tracePath +
                         ": cannot open trace file: " + m_trace.error());
    }
    if (m_options.configPath) {
        try {
            m_config = LoadConfigFile(*m_options.configPath);
        } catch (const ConfigError& error) {
            // As if the library were missing: the tool reports each failing call itself.
            m_options.report(error.Line(*m_options.configPath));
            m_configValid = false;
            m_config = Config{};
        }
    } else {
        m_config = DefaultConfig();
    }
    if (m_configValid) {
        m_directMode = std::make_unique<DirectModeSetting>(
            StateFile(m_options.statePath), m_config.directMode.enabledVendors,
            m_config.directMode.rebootRequired, m_options.report);
    }
    m_faults = std::make_unique<FaultTable>(m_config.faults);
    for (const DisplayConfig& display : m_config.displays) {
        DisplayState state;
        state.connected = display.connected;
        m_displays.push_back(std::move(state));
    }
    m_adapters.resize(m_config.gpus.size());
    // The scan-out thread wakes the timing thread to let go of the pixels it is done with.
    m_scanout = std::make_unique<ScanoutThread>([this] { m_timing->Wake(); });
    if (m_trace.Enabled()) {
        m_scanout->AddSink(std::make_shared<ScanoutTraceSink>(m_trace));
    }
    m_watchers =
        std::make_unique<ScanoutWatchers>(m_options, *m_scanout, [this] { return DisplaySnapshots(); });
    // The timing thread before the dispatcher: scripted events may wake it as soon as it runs.
    m_timing = std::make_unique<TimingThread>(
        *m_clock, [this](Clock::time_point now) { return AdvanceTime(now); }, [this] { FinishScanouts(); });
    m_events = std::make_unique<EventDispatcher>(
        m_config.events, [this](const EventConfig& event) { return ApplyEvent(event); }, m_trace);
}

Driver::~Driver() {
    // A destructor must not throw; a failure to stop (no memory for the leak report, a thread that
    // cannot be joined) is reported rather than ending the host process.
    try {
        Shutdown();
    } catch (const std::exception& error) {
        m_options.report(std::string("zvapi-sim: driver shutdown failed: ") + error.what());
    }
}

void Driver::Shutdown(ShutdownCause cause) {
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown) {
            return;
        }
        m_shutDown = true;
    }
    m_timing->Stop();  // the frames latched so far are through the scan-out sinks
    m_scanout->Stop();
    m_watchers->Stop();  // the last captures are written
    m_events->Stop();

    std::lock_guard lock(m_mutex);
    size_t acquired = 0;
    for (DisplayState& state : m_displays) {
        if (state.device) {
            ++acquired;
            ReleaseAcquisition(state);
        }
    }
    nlohmann::ordered_json held = {{"surfaces", m_surfaces.size()},
                                   {"registrations", m_events->RegistrationCount()},
                                   {"displays", acquired},
                                   {"notifiers", m_notifiers.Count()}};
    nlohmann::ordered_json summary = {{"presents", m_counters.presents},
                                      {"shown", m_counters.shown},
                                      {"dropped", m_counters.dropped},
                                      {"vblanks", m_counters.vblanks}};
    if (cause == ShutdownCause::ProcessExit) {
        summary["leaks"] = {{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}};
        summary["releasedAtExit"] = held;
    } else {
        summary["leaks"] = held;
    }
    m_trace.Write({{"summary", summary}});

    // What the caller never gave back goes now, while the software GPU is still there.
    for (auto& [handle, surface] : m_surfaces) {
        CloseHandle(surface.sharedHandle);
    }
    m_surfaces.clear();
    m_notifiers.Clear();
}

void Driver::AddScanoutSink(std::shared_ptr<ScanoutSink> sink) {
    m_scanout->AddSink(std::move(sink));
}

void Driver::RemoveScanoutSink(const ScanoutSink* sink) {
    m_scanout->RemoveSink(sink);
}

void Driver::WaitForScanouts() {
    m_scanout->WaitIdle();
}

CallTrace Driver::Open(Op op, std::initializer_list<TraceArg> args, const void* modeRecord) {
    CallTrace call(m_trace, op);
    for (const TraceArg& arg : args) {
        if (!arg.second.is_null()) {
            call.Arg(arg.first, arg.second);
        }
    }
    if (modeRecord) {
        TraceModeRecord(call, modeRecord);
    }
    if (!m_configValid) {
        call.Refuse(kStatusInvalidConfiguration);
        return call;
    }
    std::optional<ZvStatus> fault = m_faults->NextCall(op);
    // HDCP is a question only where a display is taken or its mode set; anywhere else the status
    // is a failure like any other.
    bool hdcpApplies = op == Op::DmAcquireDisplay || op == Op::DmSetMode;
    if (fault == kStatusHdcpDisabled && hdcpApplies) {
        call.WarnOnSuccess(*fault);
    } else if (fault) {
        call.Refuse(*fault);
    }
    return call;
}

std::optional<size_t> Driver::KnownDisplay(uint32_t displayId) const {
    for (size_t i = 0; i < m_config.displays.size(); ++i) {
        if (m_config.displays[i].displayId == displayId) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> Driver::FindDisplay(uint32_t displayId) const {
    std::optional<size_t> index = KnownDisplay(displayId);
    std::lock_guard lock(m_mutex);
    return index && m_displays[*index].connected ? index : std::nullopt;
}

std::optional<size_t> Driver::FindListedDisplay(uint32_t displayId) const {
    std::optional<size_t> index = FindDisplay(displayId);
    if (index && m_directMode->IsEnabled(m_config.displays[*index].vendorId)) {
        return index;
    }
    return std::nullopt;
}

ZvStatus Driver::CheckAcquired(const DisplayEntry* display, bool needConnected, size_t& index) const {
    std::optional<size_t> known = KnownDisplay(display->displayId);
    if (!known) {
        return kStatusInvalidDisplay;
    }
    index = *known;
    const DisplayState& state = m_displays[index];
    if (!state.device) {
        return kStatusNotAcquired;
    }
    if (needConnected && !state.connected) {
        return kStatusDisconnected;
    }
    return kStatusOk;
}

ZvStatus Driver::ZvRegisterEventCallback(const EventRegistration* registration, uint64_t* handle) {
    CallTrace call = Open(Op::ZvRegisterEventCallback,
                          {{"eventType", FieldOf(registration, &EventRegistration::eventType)},
                           {"callbackParam", FieldOf(registration, &EventRegistration::callbackParam)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!registration || !handle || !registration->callback) {
        return call.Finish(kStatusInvalidArgument);
    }
    switch (registration->eventType) {
        case ZV_EVENT_TYPE_HOTPLUG_UNPLUG:
        case ZV_EVENT_TYPE_HDCP_LINK_FAILED:
        case ZV_EVENT_TYPE_HDCP_STATUS:
            break;
        default:
            return call.Finish(kStatusInvalidArgument);
    }
    *handle =
        m_events->Register(registration->eventType, registration->callback, registration->callbackParam);
    call.Arg("handle", *handle);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::ZvUnregisterEventCallback(uint64_t handle) {
    CallTrace call = Open(Op::ZvUnregisterEventCallback, {{"handle", handle}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    return call.Finish(m_events->Unregister(handle) ? kStatusOk : kStatusInvalidHandle);
}

// Runs on the event thread.
std::optional<EventDispatcher::Delivery> Driver::ApplyEvent(const EventConfig& event) {
    const DisplayConfig& display = m_config.displays[event.display];
    switch (event.kind) {
        case EventKind::Unplug:
        case EventKind::Plug: {
            bool connected = event.kind == EventKind::Plug;
            {
                std::lock_guard lock(m_mutex);
                DisplayState& state = m_displays[event.display];
                state.connected = connected;
                // Unplugged, the display stops; plugged back in, it starts a fresh vblank clock.
                UpdateVblanks(state, event.display, m_clock->Now());
            }
            m_timing->Wake();
            return EventDispatcher::Delivery{ZV_EVENT_TYPE_HOTPLUG_UNPLUG, display.displayId,
                                             connected ? 1 : 0};
        }
        case EventKind::HdcpLinkFailed:
            return EventDispatcher::Delivery{ZV_EVENT_TYPE_HDCP_LINK_FAILED, display.displayId, event.value};
        case EventKind::HdcpStatus:
            return EventDispatcher::Delivery{ZV_EVENT_TYPE_HDCP_STATUS, display.displayId, event.value};
        case EventKind::DeviceRemoved:
            break;
    }
    // No callback is told of a removed device. The acquirer's device, and with it every device on
    // that GPU, is removed; with the display free there is nothing to remove.
    Microsoft::WRL::ComPtr<ID3D12Device> device;
    {
        std::lock_guard lock(m_mutex);
        device = m_displays[event.display].device;
    }
    int removed = device && SUCCEEDED(RemoveDevices(device.Get(), DXGI_ERROR_DEVICE_REMOVED)) ? 1 : 0;
    nlohmann::ordered_json line;
    line["event"] = {{"type", EventKindName(event.kind)},
                     {"display", event.display},
                     {"displayId", display.displayId},
                     {"devicesRemoved", removed}};
    m_trace.Write(line);
    return std::nullopt;
}

}  // namespace sim
