// The DXGI adapter each configured GPU is. Linux (GpuAdapters-posix.cpp): one the driver registers
// with the software GPU. Windows (GpuAdapters-win32.cpp): the machine's own, configured GPU i being
// adapter i in DXGI's order.
#pragma once

#include "sim/config/Config.h"

#include <windows.h>
#include <dxgi.h>

#include <cstddef>
#include <cstdint>

namespace sim {

// The DXGI adapter behind configured GPU `index`, with one reference for the caller.
HRESULT GpuAdapter(const GpuConfig& gpu, size_t index, IDXGIAdapter1** adapter);
// The adapter LUID that a device on configured GPU `index` reports.
LUID GpuLuid(const GpuConfig& gpu, size_t index);

}  // namespace sim
