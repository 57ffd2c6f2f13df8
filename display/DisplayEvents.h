// The hot-plug and HDCP event callbacks of a present test.
#pragma once

#include "zvapi/ZvapiTypes.h"

// The handle of every registration made, so that all of them can be given back.
struct EventRegistrationHandles {
    uint64_t hotplug;
    uint64_t hdcpLinkFailed;
    uint64_t hdcpStatus;
};

// Registers each given callback for `displayId`; a null callback is skipped. Stops at the first
// failing registration and returns E_FAIL; the ones made before it stay registered.
HRESULT derudiZivuRegisterEventCallbacks(uint32_t displayId, EventRegistrationHandles& handles,
                                         ZvEventCallback hotplug, ZvEventCallback hdcpLinkFailed,
                                         ZvEventCallback hdcpStatus);
// Gives back every registration in `handles` and clears them; each refusal is reported and the
// others are still given back. False when one was refused.
bool derudiZivuUnregisterEventCallbacks(EventRegistrationHandles& handles);

void hotplugCallback(uint32_t displayId, int32_t connected, uint64_t callbackParam);
void hdcpLinkFailedCallback(uint32_t displayId, int32_t error, uint64_t callbackParam);
void hdcpStatusCallback(uint32_t displayId, int32_t status, uint64_t callbackParam);
