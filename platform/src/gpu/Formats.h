// What the software GPU knows about each DXGI format: size, block shape, family (formats that share a
// typeless parent and so can view one another's memory) and what it can be used for.
#pragma once

#include <dxgiformat.h>

#include <cstdint>

namespace sw {

enum FormatUse : uint32_t {
    kUseRenderTarget = 0x1,  // rendered to and cleared
    kUseSample = 0x2,        // read by a shader
    kUseVertex = 0x4,        // vertex element
};

// Component bits present in a format: R, G, B, A.
enum FormatChannels : uint32_t { kChannelR = 0x1, kChannelG = 0x2, kChannelB = 0x4, kChannelA = 0x8 };

struct FormatInfo {
    DXGI_FORMAT format;
    uint32_t bytesPerBlock;  // bytes per pixel when blockSize is 1
    uint32_t blockSize;      // 1, or 4 for block-compressed formats
    DXGI_FORMAT family;      // the typeless parent (the format itself when it has none)
    uint32_t uses;           // FormatUse bits
    uint32_t channels;       // FormatChannels present
    bool srgb;
};

// Null for formats the device does not know.
const FormatInfo* GetFormatInfo(DXGI_FORMAT format);
// True when a view of `view` may look at a resource of `resource` (same format or same family).
bool FormatsCompatible(DXGI_FORMAT resource, DXGI_FORMAT view);
// True when copies may move bytes between the two (same block size and bytes per block).
bool CopyCompatible(DXGI_FORMAT a, DXGI_FORMAT b);

}  // namespace sw
