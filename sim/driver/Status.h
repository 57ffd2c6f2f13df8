// Every status the simulated driver returns, in one table. The tool names only a few of them
// (zvapi/ZvapiTypes.h); the rest are this driver's own choice. Values are negative like the real
// driver's and never reused for a second meaning.
#pragma once

#include "zvapi/ZvapiTypes.h"

namespace sim {

constexpr ZvStatus kStatusOk = ZV_OK;            // done
constexpr ZvStatus kStatusError = -1;            // failed for a reason no other status names
constexpr ZvStatus kStatusInvalidArgument = -5;  // null pointer, bad value, unknown surface or notifier
constexpr ZvStatus kStatusInvalidDisplay = -6;   // display unknown, unplugged or not in direct mode
constexpr ZvStatus kStatusInvalidGpu = -7;       // GPU handle not issued by this driver
constexpr ZvStatus kStatusVersionNotSupported = ZV_STATUS_VERSION_NOT_SUPPORTED;  // -9: record version
constexpr ZvStatus kStatusBufferTooSmall = -10;         // more results than the caller made room for
constexpr ZvStatus kStatusInvalidHandle = -11;          // registration handle unknown or already gone
constexpr ZvStatus kStatusDisplayBusy = -12;            // display already acquired
constexpr ZvStatus kStatusNotAcquired = -13;            // display not acquired
constexpr ZvStatus kStatusDisconnected = -14;           // the acquired display was unplugged
constexpr ZvStatus kStatusNotSupported = -16;           // event or frame notification not offered
constexpr ZvStatus kStatusModeNotSet = -20;             // current mode or present before any mode was set
constexpr ZvStatus kStatusModeNotFound = -21;           // the mode record matches none of the display's modes
constexpr ZvStatus kStatusInvalidConfiguration = -104;  // ZVAPI_SIM_CONFIG was rejected: every call fails
constexpr ZvStatus kStatusRebootRequired = ZV_STATUS_REBOOT_REQUIRED;  // -124: takes effect after reboot
constexpr ZvStatus kStatusHdcpDisabled = ZV_STATUS_HDCP_DISABLED;      // -208: only ever injected as a fault

}  // namespace sim
