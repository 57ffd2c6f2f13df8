// The vendor whose displays every driver call addresses.
#pragma once

#include <cstdint>

constexpr uint32_t DEFAULT_VENDOR_ID = 0x5A3B;

// Vendor whose displays every driver call addresses; chosen by selectVendorId.
extern uint32_t g_vendorId;

// Sets g_vendorId from DM_VENDOR_ID when it is set, not empty and shorter than 260 characters, and
// prints which identifier is in use.
void selectVendorId();
