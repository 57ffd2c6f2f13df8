// Reads a render target back through a Direct3D 12 copy into a READBACK buffer.
#pragma once

#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <vector>

namespace rendercheck {

// A frame's texels as the target holds them, rows packed without padding.
struct FrameTexels {
    UINT width = 0;
    UINT height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT bytesPerTexel = 0;
    std::vector<uint8_t> bytes;
};

// Copies subresource 0 of `target` (in the PRESENT state, and left in it) on `queue` and waits for the
// copy. False, with a line on standard error, when a call fails.
bool ReadBack(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* target, FrameTexels* texels);

}  // namespace rendercheck
