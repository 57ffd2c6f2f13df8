/*
 * Registers up to three driver event callbacks for one display, gives them back, and supplies the
 * callbacks themselves. Each event has a constant record with its type, its texts and the handle
 * field it fills, and registering and unregistering both work from these records. A zero handle
 * means there is nothing to give back. The display id is registered as the callback parameter, and
 * each callback drops events whose id differs from it; the hot-plug one also drives the pause
 * flag.
 */
#include "display/DisplayEvents.h"

#include <cstdio>
#include <initializer_list>

#include "display/DisplayPause.h"
#include "display/Zvapi.h"

namespace {

struct CallbackRegistration {
    ZvEventType eventType;
    const char* name;
    // Used directly as a printf format with the status as its only argument, so it must hold
    // exactly one matching conversion.
    const char* failureFormat;
    // Pointer to member: picks the field of the caller's EventRegistrationHandles that belongs to
    // this event, which lets one function serve all three.
    uint64_t EventRegistrationHandles::*handle;
};

constexpr CallbackRegistration kHotplugRegistration = {
    ZV_EVENT_TYPE_HOTPLUG_UNPLUG, "ZV_EVENT_TYPE_HOTPLUG_UNPLUG",
    "derudiZivuRegisterEventCallbacks: Failed to Register Callback for ZV_EVENT_TYPE_HOTPLUG_UNPLUG. Error: "
    "0x%x\n",
    &EventRegistrationHandles::hotplug};
constexpr CallbackRegistration kHdcpLinkFailedRegistration = {
    ZV_EVENT_TYPE_HDCP_LINK_FAILED, "ZV_EVENT_TYPE_HDCP_LINK_FAILED",
    "derudiZivuRegisterEventCallbacks: Failed to Register Callback for  ZV_EVENT_TYPE_HDCP_LINK_FAILED. "
    "Error: "
    "0x%x\n",
    &EventRegistrationHandles::hdcpLinkFailed};
constexpr CallbackRegistration kHdcpStatusRegistration = {
    ZV_EVENT_TYPE_HDCP_STATUS, "ZV_EVENT_TYPE_HDCP_STATUS",
    "derudiZivuRegisterEventCallbacks: Failed to Register Callback for  ZV_EVENT_TYPE_HDCP_STATUS. Error: "
    "0x%x\n",
    &EventRegistrationHandles::hdcpStatus};

// Registers one callback; an absent callback counts as done.
bool registerCallback(const CallbackRegistration& what, uint32_t displayId, ZvEventCallback callback,
                      EventRegistrationHandles& handles) {
    if (callback == nullptr)
        return true;
    EventRegistration eventRegister = {};
    eventRegister.eventType = what.eventType;
    eventRegister.callbackParam = displayId;
    eventRegister.callback = callback;
    const ZvStatus status = zvRegisterEventCallback(&eventRegister, &(handles.*what.handle));
    if (status != ZV_OK) {
        // Wipes whatever the failed call left here, so that derudiZivuUnregisterEventCallbacks
        // skips this entry.
        handles.*what.handle = 0;
        fprintf(stderr, what.failureFormat, status);
        return false;
    }
    return true;
}

bool isForThisDisplay(uint32_t displayId, uint64_t callbackParam) {
    // The id was widened to 64 bits at registration; narrowing the parameter restores it.
    return displayId == static_cast<uint32_t>(callbackParam);
}

}  // namespace

HRESULT derudiZivuRegisterEventCallbacks(uint32_t displayId, EventRegistrationHandles& handles,
                                         ZvEventCallback hotplug, ZvEventCallback hdcpLinkFailed,
                                         ZvEventCallback hdcpStatus) {
    // Handles from an earlier registration are forgotten here, so give them back before calling
    // this again.
    handles = {};
    // With all three callbacks given and the second refused, only the hotplug handle is set, so
    // unregistering with the same struct gives back just that one.
    if (!registerCallback(kHotplugRegistration, displayId, hotplug, handles) ||
        !registerCallback(kHdcpLinkFailedRegistration, displayId, hdcpLinkFailed, handles) ||
        !registerCallback(kHdcpStatusRegistration, displayId, hdcpStatus, handles)) {
        return E_FAIL;
    }
    return S_OK;
}

bool derudiZivuUnregisterEventCallbacks(EventRegistrationHandles& handles) {
    bool ok = true;
    for (const CallbackRegistration* what :
         {&kHotplugRegistration, &kHdcpLinkFailedRegistration, &kHdcpStatusRegistration}) {
        uint64_t& handle = handles.*what->handle;
        if (handle == 0)
            continue;
        const ZvStatus status = zvUnregisterEventCallback(handle);
        if (status != ZV_OK) {
            fprintf(stderr,
                    "derudiZivuUnregisterEventCallbacks: Failed to Unregister Callback for %s. Error: 0x%x\n",
                    what->name, status);
            ok = false;
        }
        // Cleared even after a refusal, so a second call does not try this handle again.
        handle = 0;
    }
    return ok;
}

void hotplugCallback(uint32_t displayId, int32_t connected, uint64_t callbackParam) {
    if (!isForThisDisplay(displayId, callbackParam))
        return;
    printf("\n~~Detected %s on displayId=0x%x~~\n", connected != 0 ? "connection" : "disconnection",
           displayId);
    setDisplayPaused(connected == 0);
}

void hdcpLinkFailedCallback(uint32_t displayId, int32_t error, uint64_t callbackParam) {
    if (!isForThisDisplay(displayId, callbackParam))
        return;
    printf("\n~~HDCP Link Error %d on displayId=0x%x~~\n", error, displayId);
}

void hdcpStatusCallback(uint32_t displayId, int32_t status, uint64_t callbackParam) {
    if (!isForThisDisplay(displayId, callbackParam))
        return;
    printf("\n~~HDCP Status 0x%x on displayId=0x%x~~\n", status, displayId);
}
