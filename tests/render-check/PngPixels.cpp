/*
 * Turns a read-back frame into four 16-bit samples per pixel in R, G, B, A order, whichever
 * channel order the target used. The format picks the bit depth once for the whole frame, then
 * each texel's unpacking.
 */
#include "PngPixels.h"

#include <cstring>

namespace rendercheck {

namespace {

// Repeating the top bits keeps both ends of the range: 0 stays 0 and 1023 becomes 65472 | 63 =
// 65535.
uint16_t Widen10(uint32_t value) {
    return static_cast<uint16_t>(value << 6 | value >> 4);
}

}  // namespace

PngPixels ToPngPixels(const FrameTexels& texels) {
    PngPixels png;
    png.width = texels.width;
    png.height = texels.height;
    const size_t count = size_t(texels.width) * texels.height;
    png.samples.resize(count * 4);
    png.bitDepth =
        texels.format == DXGI_FORMAT_R10G10B10A2_UNORM || texels.format == DXGI_FORMAT_R16G16B16A16_FLOAT ? 16
                                                                                                          : 8;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* texel = texels.bytes.data() + i * texels.bytesPerTexel;
        uint16_t* out = png.samples.data() + i * 4;
        switch (texels.format) {
            case DXGI_FORMAT_B8G8R8A8_UNORM:
            case DXGI_FORMAT_B8G8R8X8_UNORM:
                out[0] = texel[2];
                out[1] = texel[1];
                out[2] = texel[0];
                out[3] = texels.format == DXGI_FORMAT_B8G8R8X8_UNORM ? 255 : texel[3];
                break;
            // Red sits in the lowest ten bits and alpha in the top two. An alpha of 3 gives 3 *
            // 0x5555 = 65535, so the product fits 16 bits.
            case DXGI_FORMAT_R10G10B10A2_UNORM: {
                uint32_t packed;
                memcpy(&packed, texel, 4);
                out[0] = Widen10(packed & 0x3FF);
                out[1] = Widen10(packed >> 10 & 0x3FF);
                out[2] = Widen10(packed >> 20 & 0x3FF);
                out[3] = static_cast<uint16_t>((packed >> 30) * 0x5555);
                break;
            }
            // The bits are copied, not converted, so out-of-range values and NaNs survive.
            case DXGI_FORMAT_R16G16B16A16_FLOAT:
                memcpy(out, texel, 8);
                break;
            default:  // R8G8B8A8_UNORM
                for (int c = 0; c < 4; ++c) out[c] = texel[c];
                break;
        }
    }
    return png;
}

}  // namespace rendercheck
