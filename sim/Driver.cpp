/*
 * Builds the driver from its options, runs the event callback operations and carries out the
 * configured events. An operation opens a CallTrace, asks Gate whether the call must end early,
 * checks its arguments and passes its status through Finish. The event thread enters through
 * ApplyEvent while callers come in on their own threads, so connection state and the shutdown flag
 * are used under m_mutex. Shutdown stops that thread before the summary is written.
 */
#include "Driver.h"

#include "CallTrace.h"
#include "ConfigParser.h"
#include "DefaultConfig.h"
#include "Status.h"

namespace sim {

// Members are initialised in declaration order: m_start, m_options, then m_trace. The trace can
// therefore read the path from m_options after the move, and shares the driver's start time.
Driver::Driver(DriverOptions options)
    : m_start(Trace::Clock::now()), m_options(std::move(options)), m_trace(m_options.tracePath, m_start) {
    // With an empty function replaced by one that does nothing, the code below can report without
    // checking first.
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
    // After a rejected configuration m_directMode stays null. FindListedDisplay uses it unchecked
    // once a display is found, so operations must pass Gate first.
    if (m_configValid) {
        m_directMode = std::make_unique<DirectModeSetting>(
            StateFile(m_options.statePath), m_config.directMode.enabledVendors,
            m_config.directMode.rebootRequired, m_options.report);
    }
    m_faults = std::make_unique<FaultTable>(m_config.faults);
    // m_displays runs parallel to m_config.displays: one index serves both, and FindDisplay and
    // ApplyEvent rely on that.
    for (const DisplayConfig& display : m_config.displays) {
        m_displays.push_back({display.connected, std::nullopt});
    }
    m_adapters.resize(m_config.gpus.size());
    // Created last because its thread calls ApplyEvent, which needs m_displays filled and m_trace
    // open.
    m_events = std::make_unique<EventDispatcher>(
        m_config.events, [this](const EventConfig& event) { return ApplyEvent(event); }, m_trace);
}

Driver::~Driver() {
    Shutdown();
}

void Driver::Shutdown() {
    {
        // Only the first caller gets past the flag, so an explicit Shutdown followed by the
        // destructor writes one summary. The lock is released before Stop because ApplyEvent takes
        // the same mutex, and stopping the event thread while holding it could deadlock.
        std::lock_guard lock(m_mutex);
        if (m_shutDown) {
            return;
        }
        m_shutDown = true;
    }
    m_events->Stop();
    // Presents, scan-out, surfaces, acquisitions and notifiers are not modelled yet, so only
    // registrations can be left behind.
    nlohmann::ordered_json leaks = {
        {"surfaces", 0}, {"registrations", m_events->RegistrationCount()}, {"displays", 0}, {"notifiers", 0}};
    nlohmann::ordered_json summary = {{"presents", 0}, {"shown", 0}, {"dropped", 0}, {"vblanks", 0}};
    summary["leaks"] = leaks;
    m_trace.Write({{"summary", summary}});
}

// An empty result means the call may go on. The configuration is checked first, so the fault table
// is not asked about calls that a rejected configuration fails anyway.
std::optional<ZvStatus> Driver::Gate(Op op) {
    if (!m_configValid) {
        return kStatusInvalidConfiguration;
    }
    return m_faults->NextCall(op);
}

// Returns an index into both m_config.displays and m_displays. A matching display that is
// unplugged ends the search with no result, just like an unknown id. It takes m_mutex, which is
// not recursive, so the caller must not hold it, and the display may be unplugged once it has
// returned.
std::optional<size_t> Driver::FindDisplay(uint32_t displayId) const {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_config.displays.size(); ++i) {
        if (m_config.displays[i].displayId == displayId) {
            return m_displays[i].connected ? std::optional<size_t>(i) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<size_t> Driver::FindListedDisplay(uint32_t displayId) const {
    std::optional<size_t> index = FindDisplay(displayId);
    if (index && m_directMode->IsEnabled(m_config.displays[*index].vendorId)) {
        return index;
    }
    return std::nullopt;
}

ZvStatus Driver::NotImplemented(Op op) {
    CallTrace call(m_trace, op);
    // Gate comes before the fixed status, so a fault can be injected even into an operation that
    // is not modelled.
    if (auto status = Gate(op)) {
        return call.Finish(*status);
    }
    return call.Finish(kStatusNotImplemented);
}

ZvStatus Driver::ZvRegisterEventCallback(const EventRegistration* registration, uint64_t* handle) {
    CallTrace call(m_trace, Op::ZvRegisterEventCallback);
    // Arguments are recorded before Gate, so the trace shows them for failing calls too; a null
    // registration has none to record.
    if (registration) {
        call.Arg("eventType", registration->eventType).Arg("callbackParam", registration->callbackParam);
    }
    if (auto status = Gate(Op::ZvRegisterEventCallback)) {
        return call.Finish(*status);
    }
    if (!registration || !handle || !registration->callback) {
        return call.Finish(kStatusInvalidArgument);
    }
    // Only these three event types can be registered; another value is refused before the
    // dispatcher sees it, and *handle is left unwritten.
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
    CallTrace call(m_trace, Op::ZvUnregisterEventCallback);
    call.Arg("handle", handle);
    if (auto status = Gate(Op::ZvUnregisterEventCallback)) {
        return call.Finish(*status);
    }
    return call.Finish(m_events->Unregister(handle) ? kStatusOk : kStatusInvalidHandle);
}

// Runs on the event thread.
std::optional<EventDispatcher::Delivery> Driver::ApplyEvent(const EventConfig& event) {
    // event.display is a position in the configuration, not a displayId; the displayId is what
    // callbacks are given.
    const DisplayConfig& display = m_config.displays[event.display];
    switch (event.kind) {
        case EventKind::Unplug:
        case EventKind::Plug: {
            bool connected = event.kind == EventKind::Plug;
            {
                // The state changes before the delivery is returned, so a callback told of an
                // unplug already finds the display gone through FindDisplay. The lock ends with
                // this block and is not held during delivery.
                std::lock_guard lock(m_mutex);
                m_displays[event.display].connected = connected;
            }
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
    // No callback is told of a removed device; with no display acquired there is no device to remove.
    nlohmann::ordered_json line;
    line["event"] = {{"type", EventKindName(event.kind)},
                     {"display", event.display},
                     {"displayId", display.displayId},
                     {"devicesRemoved", 0}};
    m_trace.Write(line);
    return std::nullopt;
}

}  // namespace sim
