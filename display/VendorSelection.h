#pragma once

// Sets g_vendorId from DM_VENDOR_ID when it is set, not empty and shorter than 260 characters, and
// prints which identifier is in use.
void selectVendorId();
