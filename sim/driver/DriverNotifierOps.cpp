// Driver: periodic frame notifiers. Periods are in microseconds.
#include "sim/driver/Driver.h"

#include "sim/driver/CallTrace.h"
#include "sim/driver/Status.h"

namespace sim {

// Answers from the configuration alone. isSupported is written only on the success path; each
// refusal leaves it as the caller had it.
ZvStatus Driver::DmQueryFrameNotifySupport(ZvFrameNotifySupportParams* params) {
    using Params = ZvFrameNotifySupportParams;
    // Opened before the null check, so a call refused for its arguments still has its trace.
    // FieldOf is handed the pointer and the member apart; this function does not dereference
    // params itself until the check below.
    CallTrace call = Open(
        Op::DmQueryFrameNotifySupport,
        {{"version", FieldOf(params, &Params::version)}, {"displayId", FieldOf(params, &Params::displayId)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    // Only this exact version is taken, since the layout of the struct depends on it; the check
    // comes before isSupported is written.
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

// The display only decides whether a notifier may be made: it must be listed and support frame
// notification. The table is then given just the period and the time, so later calls name the
// notifier by handle, without a display. Refusals leave hEvent and hNotifier unwritten.
ZvStatus Driver::DmCreateFrameNotifier(ZvFrameNotifierCreateParams* params) {
    using Params = ZvFrameNotifierCreateParams;
    CallTrace call = Open(Op::DmCreateFrameNotifier, {{"version", FieldOf(params, &Params::version)},
                                                      {"displayId", FieldOf(params, &Params::displayId)},
                                                      {"period", FieldOf(params, &Params::period)},
                                                      {"userValue", FieldOf(params, &Params::userValue)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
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
    if (!m_config.displays[*index].frameNotify) {
        return call.Finish(kStatusNotSupported);
    }
    if (!NotifierTable::ValidPeriod(params->period)) {
        return call.Finish(kStatusInvalidArgument);
    }
    // The current time goes in with the period, read from the driver's own clock, so that ticks
    // follow the same clock as the vblanks.
    std::optional<NotifierTable::Created> created = m_notifiers.Create(params->period, m_clock->Now());
    if (!created) {
        return call.Finish(kStatusError);
    }
    // The event handle travels as an integer in the struct. hNotifier is the value that
    // DmUpdateFrameNotifier and DmDestroyFrameNotifier take.
    params->hEvent = reinterpret_cast<uintptr_t>(created->event);
    params->hNotifier = created->handle;
    // AdvanceTime reports the earliest deadline it knew of, worked out before this notifier
    // existed. Waking the timing thread has it worked out again; otherwise a 4000 microsecond
    // notifier made while the next vblank is 16 ms away could tick late.
    m_timing->Wake();
    call.Arg("hEvent", params->hEvent).Arg("hNotifier", params->hNotifier);
    return call.Finish(kStatusOk);
}

ZvStatus Driver::DmUpdateFrameNotifier(ZvFrameNotifierUpdateParams* params) {
    using Params = ZvFrameNotifierUpdateParams;
    CallTrace call = Open(Op::DmUpdateFrameNotifier, {{"version", FieldOf(params, &Params::version)},
                                                      {"hNotifier", FieldOf(params, &Params::hNotifier)},
                                                      {"period", FieldOf(params, &Params::period)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFIER_UPDATE_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    // The period is checked first, so a bad one never reaches the table and the notifier is left
    // alone. A handle the table refuses gives the same status, so the caller cannot tell the two
    // apart.
    if (!NotifierTable::ValidPeriod(params->period) ||
        !m_notifiers.Update(params->hNotifier, params->period)) {
        return call.Finish(kStatusInvalidArgument);
    }
    return call.Finish(kStatusOk);
}

ZvStatus Driver::DmDestroyFrameNotifier(ZvFrameNotifierDestroyParams* params) {
    using Params = ZvFrameNotifierDestroyParams;
    CallTrace call = Open(Op::DmDestroyFrameNotifier, {{"version", FieldOf(params, &Params::version)},
                                                       {"hNotifier", FieldOf(params, &Params::hNotifier)}});
    if (auto refusal = call.Refusal()) {
        return call.Finish(*refusal);
    }
    if (!params) {
        return call.Finish(kStatusInvalidArgument);
    }
    if (params->version != ZV_FRAME_NOTIFIER_DESTROY_VER) {
        return call.Finish(kStatusVersionNotSupported);
    }
    // The handle is judged by the table alone; a handle it does not accept is reported as an
    // invalid argument.
    return call.Finish(m_notifiers.Destroy(params->hNotifier) ? kStatusOk : kStatusInvalidArgument);
}

}  // namespace sim
