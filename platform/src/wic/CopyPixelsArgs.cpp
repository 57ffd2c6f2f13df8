/*
 * Checks the arguments of a pixel copy and cuts runs of pixels out of packed rows. CheckCopyPixels
 * turns the caller's rectangle, stride and buffer into a CopyRequest, filled in only when
 * everything fits. CopyPixelBits then serves callers that hold a full row and want part of it,
 * even when the part starts in the middle of a byte.
 */
#include "wic/CopyPixelsArgs.h"

#include "wic/PixelFormatTable.h"

#include <cstring>

namespace sw::wic {

HRESULT CheckCopyPixels(UINT width, UINT height, const GUID& format, const WICRect* rect, UINT stride,
                        UINT bufferSize, BYTE* buffer, CopyRequest* request) {
    WICRect whole = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    if (rect) {
        if (rect->X < 0 || rect->Y < 0 || rect->Width <= 0 || rect->Height <= 0)
            return E_INVALIDARG;
        // The sums are made in 64 bits, since two large INT values could overflow when added.
        if (uint64_t(rect->X) + uint64_t(rect->Width) > width ||
            uint64_t(rect->Y) + uint64_t(rect->Height) > height)
            return E_INVALIDARG;
        whole = *rect;
    }
    if (!buffer)
        return E_INVALIDARG;
    const uint64_t rowBytes = RowBytes(format, uint64_t(whole.Width));
    // A zero row size is refused as an unusable format. Passing this test also means rowBytes fits
    // in a UINT, which the cast below relies on.
    if (rowBytes == 0 || rowBytes > stride)
        return E_INVALIDARG;
    // The last row needs no padding: three rows of 10 bytes at stride 16 need 2 * 16 + 10 = 42
    // bytes.
    const uint64_t needed = uint64_t(stride) * uint64_t(whole.Height - 1) + rowBytes;
    if (needed > bufferSize)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    *request = {whole, stride, buffer, static_cast<UINT>(rowBytes)};
    return S_OK;
}

// Spare low bits in the last output byte are not cleared and may hold bits of neighbouring pixels.
void CopyPixelBits(const BYTE* row, UINT first, UINT count, UINT bitsPerPixel, BYTE* out) {
    const uint64_t startBit = uint64_t(first) * bitsPerPixel;
    const uint64_t bits = uint64_t(count) * bitsPerPixel;
    if (startBit % 8 == 0) {
        std::memcpy(out, row + startBit / 8, (bits + 7) / 8);
        return;
    }
    // Each output byte joins the low bits of one source byte to the high bits of the next. At 1
    // bit per pixel from pixel 3, the shift is 3: eight pixels also need the top 3 bits of the
    // next byte, while five pixels end within the first byte and the next is not touched.
    const unsigned shift = startBit % 8;
    const BYTE* in = row + startBit / 8;
    const uint64_t outBytes = (bits + 7) / 8;
    for (uint64_t i = 0; i < outBytes; ++i) {
        // The byte after the last one read may lie past the row: only read it while bits remain.
        const unsigned high = static_cast<BYTE>(in[i] << shift);
        const unsigned low = (i * 8 + (8 - shift) < bits) ? in[i + 1] >> (8 - shift) : 0;
        out[i] = static_cast<BYTE>(high | low);
    }
}

}  // namespace sw::wic
