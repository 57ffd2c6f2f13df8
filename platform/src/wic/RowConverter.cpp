/*
 * Turns rows of pixels from one format into another by one of three routes: a plain copy when both
 * formats are equal, a direct kernel when one is found, or unpacking to floats and packing again.
 * Init must succeed before rows are converted, since it looks up the codecs, keeps the palette and
 * sizes the float buffer that calls on one object share.
 */
#include "wic/RowConverter.h"

#include "wic/PixelFormatTable.h"

#include <algorithm>
#include <cstring>

namespace sw::wic {
namespace {

// Pixels converted through the float form at once.
constexpr UINT kChunk = 1024;

}  // namespace

bool RowConverter::CanConvert(const GUID& source, const GUID& destination) {
    if (!FindPixelFormat(source) || !FindPixelFormat(destination))
        return false;
    if (source == destination)
        return true;
    const PixelCodec* from = FindPixelCodec(source);
    const PixelCodec* to = FindPixelCodec(destination);
    // Both halves are required even where a kernel exists, so the float path can run for each pair
    // of differing formats.
    return from && to && from->unpack && to->pack;
}

HRESULT RowConverter::Init(const GUID& source, const GUID& destination, std::vector<WICColor> palette) {
    if (!CanConvert(source, destination))
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    m_same = source == destination;
    m_sourceBits = FindPixelFormat(source)->bitsPerPixel;
    m_destinationBits = FindPixelFormat(destination)->bitsPerPixel;
    m_kernel = FindRowKernel(source, destination);
    m_from = FindPixelCodec(source);
    m_to = FindPixelCodec(destination);
    m_palette = std::move(palette);
    m_floats.resize(size_t(kChunk) * 4);
    return S_OK;
}

void RowConverter::Convert(const BYTE* source, BYTE* destination, UINT count) {
    if (m_same) {
        // Rounds up to whole bytes: 5 pixels of 1 bit take (5 + 7) / 8 = 1 byte.
        std::memcpy(destination, source, (uint64_t(count) * m_sourceBits + 7) / 8);
    } else if (m_kernel) {
        m_kernel(source, destination, count, m_palette.data(), static_cast<UINT>(m_palette.size()));
    } else {
        ConvertThroughFloat(source, destination, count);
    }
}

void RowConverter::ConvertThroughFloat(const BYTE* source, BYTE* destination, UINT count) {
    // Chunks start on whole bytes on both sides: sub-byte formats only appear as sources, and 1024
    // pixels of any format are a whole number of bytes.
    for (UINT done = 0; done < count; done += kChunk) {
        const UINT n = std::min(kChunk, count - done);
        m_from->unpack(source + uint64_t(done) * m_sourceBits / 8, n, m_palette.data(),
                       static_cast<UINT>(m_palette.size()), m_floats.data());
        m_to->pack(m_floats.data(), n, destination + uint64_t(done) * m_destinationBits / 8);
    }
}

}  // namespace sw::wic
