// What the driver needs from the system under it. Linux (Port-posix.cpp): the software GPU, whose
// driver hooks register an adapter for each configured GPU. Windows (Port-win32.cpp): the machine's
// own DXGI adapters, configured GPU i being adapter i in DXGI's order.
#pragma once

#include "sim/config/Config.h"
#include "sim/driver/DriverOptions.h"

#include <windows.h>
#include <dxgi.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// The DXGI adapter behind configured GPU `index`, with one reference for the caller.
HRESULT PortGpuAdapter(const GpuConfig& gpu, size_t index, IDXGIAdapter1** adapter);
// The adapter LUID that a device on configured GPU `index` reports.
LUID PortGpuLuid(const GpuConfig& gpu, size_t index);
// Where the direct-mode setting is kept when ZVAPI_SIM_STATE does not say; empty: not kept.
// Linux: $XDG_STATE_HOME/zvapi-sim/state.json (absolute paths only, as the XDG rules say), else
// $HOME/.local/state/zvapi-sim/state.json. Windows: %LOCALAPPDATA%\zvapi-sim\state.json.
std::string PortDefaultStatePath(const DriverOptions::Env& env);

}  // namespace sim
