/*
 * Turns the driver's notifier calls into a tick that a frame loop can wait on. Create stores a
 * driver handle and a Win32 event: waiting and resetting use the event, changing the period and
 * destroying use the handle. Each of those methods first tests the value it needs and does nothing
 * when it is empty, so they can be called even when no notifier came into being.
 */
#include "present/FrameNotifier.h"

#include <cstdio>

#include "display/Zvapi.h"

bool FrameNotifier::Create() {
    bool ok = true;
    ZvFrameNotifySupportParams querySupportParams = {};
    querySupportParams.version = ZV_FRAME_NOTIFY_SUPPORT_VER;
    querySupportParams.displayId = m_displayId;
    ZvStatus status = dmQueryFrameNotifySupport(&querySupportParams);
    if (status != ZV_OK || querySupportParams.isSupported == 0) {
        fprintf(stderr, "%s: Periodic Frame Notification not supported. Status %d\n", m_reporter, status);
        ok = false;
    }

    ZvFrameNotifierCreateParams createNotifier = {};
    createNotifier.version = ZV_FRAME_NOTIFIER_CREATE_VER;
    createNotifier.displayId = m_displayId;
    createNotifier.period = kPeriods[0];
    createNotifier.userValue = kUserValue;
    createNotifier.reserved1 = 0;
    status = dmCreateFrameNotifier(&createNotifier);
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Create notification event failed.\n", m_reporter);
        ok = false;
    }
    // Stored whatever the earlier checks said: Create can return false because support was denied
    // and still leave a live notifier, so Destroy is needed after a false return too.
    m_notifier = createNotifier.hNotifier;
    m_event = reinterpret_cast<HANDLE>(createNotifier.hEvent);
    return ok;
}

void FrameNotifier::WaitForTick() {
    if (m_event == nullptr)
        return;
    if (WaitForSingleObject(m_event, 1000) == WAIT_TIMEOUT) {
        fprintf(stderr, "%s: Timeout waiting for notification event.\n", m_reporter);
    }
}

void FrameNotifier::AdvancePeriod() {
    if (m_notifier == 0)
        return;
    ZvFrameNotifierUpdateParams updateNotifier = {};
    updateNotifier.version = ZV_FRAME_NOTIFIER_UPDATE_VER;
    updateNotifier.hNotifier = m_notifier;
    // Create already used entry 0, so the index starts at 1: successive calls send 35000, 40000,
    // 45000, then (3 + 1) % 4 = 0 brings back 30000. The index moves before the driver answers, so
    // a refused period is skipped, not retried.
    updateNotifier.period = kPeriods[m_periodIndex];
    updateNotifier.reserved1 = 0;
    m_periodIndex = (m_periodIndex + 1) % 4;
    if (dmUpdateFrameNotifier(&updateNotifier) != ZV_OK) {
        fprintf(stderr, "%s: Update notification event failed.\n", m_reporter);
    }
}

void FrameNotifier::ResetTick() {
    if (m_event != nullptr)
        ResetEvent(m_event);
}

bool FrameNotifier::Destroy() {
    if (m_notifier == 0)
        return true;
    ZvFrameNotifierDestroyParams destroyNotifier = {};
    destroyNotifier.version = ZV_FRAME_NOTIFIER_DESTROY_VER;
    destroyNotifier.hNotifier = m_notifier;
    if (dmDestroyFrameNotifier(&destroyNotifier) != ZV_OK) {
        fprintf(stderr, "%s: Destroy notification event failed.\n", m_reporter);
        // The handle is kept on refusal, so a later call tries again; after a success it is 0 and
        // a repeated call just returns true.
        return false;
    }
    m_notifier = 0;
    return true;
}
