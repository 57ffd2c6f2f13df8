/*
 * Turns direct mode on or off for the selected vendor, which has to be settled first because both
 * driver calls take g_vendorId.
 */
#include "display/DirectMode.h"

#include <cstdio>

#include "display/VendorSelection.h"
#include "display/Zvapi.h"

bool derudiZivuEnableDisable(bool enable) {
    printf(">>DerudiZivu Enable/Disable<<\n");
    selectVendorId();

    const ZvStatus status = enable ? dmEnable(g_vendorId, 0) : dmDisable(g_vendorId, 0);
    // A pending reboot counts as success: the notice is printed, then the success line, and the
    // result is true.
    if (status == ZV_STATUS_REBOOT_REQUIRED) {
        printf("%s the DerudiZivu requires a reboot to complete the operation\n",
               enable ? "Enabling" : "Disabling");
    } else if (status != ZV_OK) {
        fprintf(stderr, "derudiZivuEnableDisable: Failed to %s DerudiZivu with error=0x%x\n",
                enable ? "enable" : "disable", status);
        return false;
    }
    printf("ZOROVO DerudiZivu VR %s successfully.\n", enable ? "ENABLED" : "DISABLED");
    return true;
}
