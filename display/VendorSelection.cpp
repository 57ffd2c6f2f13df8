/*
 * Starts with the compiled-in vendor and replaces it only when the environment lookup yields a
 * complete, non-empty text.
 */
#include "display/VendorSelection.h"

#include <windows.h>

#include <cstdio>

#include "display/NumberConversion.h"

uint32_t g_vendorId = DEFAULT_VENDOR_ID;

void selectVendorId() {
    wchar_t vendorIdString[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"DM_VENDOR_ID", vendorIdString, MAX_PATH);
    // Zero means unset or empty; when the text does not fit, the call returns the size it needs,
    // terminator included, which is at least MAX_PATH.
    if (n > 0 && n < MAX_PATH) {
        g_vendorId = convertUnsigned32(vendorIdString);
        printf("  Using environment vendorId: 0x%x\n", g_vendorId);
    } else {
        printf("  Using default vendorId: 0x%x\n", g_vendorId);
    }
}
