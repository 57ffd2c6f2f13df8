// Numeric words and DM_VENDOR_ID convert like strtoul with base 0, but always to 32 bits whatever
// width the C library's unsigned long has: a value beyond 32 bits gives 0xFFFFFFFF, and a minus sign
// negates modulo 2^32.
#pragma once

#include <cstdint>

uint32_t convertUnsigned32(const char* text);
uint32_t convertUnsigned32(const wchar_t* text);
