// A surface made by dmCreateSurface: a shared texture on the acquirer's device. Guarded by the
// driver's mutex.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>

namespace sim {

struct Surface {
    size_t display = 0;
    size_t mode = 0;  // the display's mode it was made for
    Microsoft::WRL::ComPtr<ID3D12Resource> texture;
    HANDLE sharedHandle = nullptr;  // the driver's; closed when the surface is destroyed
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
};

}  // namespace sim
