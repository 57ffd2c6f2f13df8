// Driver: periodic frame notifiers. Periods are in microseconds.
#include "Driver.h"

#include "CallTrace.h"
#include "Status.h"

namespace sim {

// Reports through isSupported whether the display's configuration allows frame notifiers. The
// field is written only on success; a display that is unknown, unplugged or not in direct mode
// gives kStatusInvalidDisplay rather than a 0.
ZvStatus Driver::DmQueryFrameNotifySupport(ZvFrameNotifySupportParams* params) {
    CallTrace call(m_trace, Op::DmQueryFrameNotifySupport);
    if (params) {
        call.Arg("version", params->version).Arg("displayId", params->displayId);
    }
    // Gate runs before the null check, so an injected fault or a rejected configuration decides
    // the status even when params is null.
    if (auto status = Gate(call)) {
        return call.Finish(*status);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFY_SUPPORT_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    std::optional<size_t> index = FindListedDisplay(params->displayId);
    if (!index) {
        return call.Finish(kStatusInvalidDisplay);
    }
    params->isSupported = m_config.displays[*index].frameNotify ? 1 : 0;
    call.Arg("isSupported", params->isSupported);
    return call.Finish(kStatusOk);
}

// Creates a notifier and hands back its event and handle in params. Both output fields stay
// untouched unless every check passes and the table creates the notifier.
ZvStatus Driver::DmCreateFrameNotifier(ZvFrameNotifierCreateParams* params) {
    CallTrace call(m_trace, Op::DmCreateFrameNotifier);
    if (params) {
        call.Arg("version", params->version)
            .Arg("displayId", params->displayId)
            .Arg("period", params->period)
            .Arg("userValue", params->userValue);
    }
    if (auto status = Gate(call)) {
        return call.Finish(*status);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFIER_CREATE_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    std::optional<size_t> index = FindListedDisplay(params->displayId);
    if (!index) {
        return call.Finish(kStatusInvalidDisplay);
    }
    // The same flag that DmQueryFrameNotifySupport reports, so a caller that skips the query is
    // still refused here.
    if (!m_config.displays[*index].frameNotify) {
        return call.Finish(kStatusNotSupported);
    }
    if (!NotifierTable::ValidPeriod(params->period)) {
        return call.Finish(kStatusInvalidArgument);
    }
    // The current time goes in with the period, giving the table a starting point for the ticks.
    std::optional<NotifierTable::Created> created = m_notifiers.Create(params->period, m_clock->Now());
    if (!created) {
        return call.Finish(kStatusError);
    }
    params->hEvent = reinterpret_cast<uintptr_t>(created->event);
    params->hNotifier = created->handle;
    // The deadline AdvanceTime last returned was worked out without this notifier. Waking the
    // timing thread lets it take the new one into account.
    m_timing->Wake();
    call.Arg("hEvent", params->hEvent).Arg("hNotifier", params->hNotifier);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::DmUpdateFrameNotifier(ZvFrameNotifierUpdateParams* params) {
    CallTrace call(m_trace, Op::DmUpdateFrameNotifier);
    if (params) {
        call.Arg("version", params->version)
            .Arg("hNotifier", params->hNotifier)
            .Arg("period", params->period);
    }
    if (auto status = Gate(call)) {
        return call.Finish(*status);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFIER_UPDATE_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    // An invalid period short-circuits the test, so the notifier is not touched. A handle that
    // Update refuses ends with the same status as a bad period.
    if (!NotifierTable::ValidPeriod(params->period) ||
        !m_notifiers.Update(params->hNotifier, params->period)) {
        return call.Finish(kStatusInvalidArgument);
    }
    return call.Finish(kStatusOk);
}

ZvStatus Driver::DmDestroyFrameNotifier(ZvFrameNotifierDestroyParams* params) {
    CallTrace call(m_trace, Op::DmDestroyFrameNotifier);
    if (params) {
        call.Arg("version", params->version).Arg("hNotifier", params->hNotifier);
    }
    if (auto status = Gate(call)) {
        return call.Finish(*status);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFIER_DESTROY_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    // A handle the table does not accept gives kStatusInvalidArgument, unlike
    // ZvUnregisterEventCallback, which answers kStatusInvalidHandle.
    return call.Finish(m_notifiers.Destroy(params->hNotifier) ? kStatusOk : kStatusInvalidArgument);
}

}  // namespace sim
