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
    return from && to && from->unpack && to->pack;
}

HRESULT RowConverter::Init(const GUID& source, const GUID& destination, std::vector<WICColor> palette) {
    if (!CanConvert(source, destination))
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    same_ = source == destination;
    sourceBits_ = FindPixelFormat(source)->bitsPerPixel;
    destinationBits_ = FindPixelFormat(destination)->bitsPerPixel;
    kernel_ = FindRowKernel(source, destination);
    from_ = FindPixelCodec(source);
    to_ = FindPixelCodec(destination);
    palette_ = std::move(palette);
    floats_.resize(size_t(kChunk) * 4);
    return S_OK;
}

void RowConverter::Convert(const BYTE* source, BYTE* destination, UINT count) {
    if (same_) {
        std::memcpy(destination, source, (uint64_t(count) * sourceBits_ + 7) / 8);
    } else if (kernel_) {
        kernel_(source, destination, count, palette_.data(), static_cast<UINT>(palette_.size()));
    } else {
        ConvertThroughFloat(source, destination, count);
    }
}

void RowConverter::ConvertThroughFloat(const BYTE* source, BYTE* destination, UINT count) {
    // Chunks start on whole bytes on both sides: sub-byte formats only appear as sources, and 1024
    // pixels of any format are a whole number of bytes.
    for (UINT done = 0; done < count; done += kChunk) {
        const UINT n = std::min(kChunk, count - done);
        from_->unpack(source + uint64_t(done) * sourceBits_ / 8, n, palette_.data(),
                      static_cast<UINT>(palette_.size()), floats_.data());
        to_->pack(floats_.data(), n, destination + uint64_t(done) * destinationBits_ / 8);
    }
}

}  // namespace sw::wic
