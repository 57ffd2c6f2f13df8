// Validation errors of the software GPU's debug layer. Like the real layer they are reported only
// once ID3D12Debug::EnableDebugLayer has been called; they go to the debug log, never to the
// application's output.
#pragma once

#include "debug/Debug.h"

#define SW_VALIDATION_ERROR(...)                             \
    do {                                                     \
        if (::sw::DebugLayerEnabled())                       \
            ::sw::DebugMessage("D3D12 ERROR: " __VA_ARGS__); \
    } while (0)
