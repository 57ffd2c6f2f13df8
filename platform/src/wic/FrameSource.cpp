#include "wic/FrameSource.h"

#include "wic/PixelFormatTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace sw::wic {

HRESULT FrameSource::Palette(std::vector<WICColor>*) const {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
}

HRESULT FrameSource::SetInfo(UINT width, UINT height, const GUID& format) {
    if (width == 0 || height == 0)
        return WINCODEC_ERR_BADHEADER;
    const uint64_t rowBytes = wic::RowBytes(format, width);
    if (rowBytes == 0)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (rowBytes > UINT32_MAX)
        return WINCODEC_ERR_VALUEOVERFLOW;
    info_ = {width, height, format};
    rowBytes_ = static_cast<UINT>(rowBytes);
    return S_OK;
}

HRESULT SequentialFrameSource::ReadRows(UINT first, UINT count, BYTE* out, UINT stride) {
    if (!started_ || first < next_) {
        failure_ = Restart();
        next_ = 0;
        started_ = true;
    }
    if (FAILED(failure_))
        return failure_;
    if (next_ < first && skipped_.size() < RowBytes()) {
        try {
            skipped_.resize(RowBytes());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    while (next_ < first) {
        failure_ = DecodeNextRow(skipped_.data());
        if (FAILED(failure_))
            return failure_;
        ++next_;
    }
    for (UINT i = 0; i < count; ++i) {
        failure_ = DecodeNextRow(out + size_t(i) * stride);
        if (FAILED(failure_))
            return failure_;
        ++next_;
    }
    return S_OK;
}

void CachedFrameSource::Free::operator()(BYTE* p) const {
    std::free(p);
}

HRESULT CachedFrameSource::ReadRows(UINT first, UINT count, BYTE* out, UINT stride) {
    if (result_ == S_FALSE) {
        // Zeroed pages are only made real as the decoder writes them, so a hostile size claim with
        // little data behind it costs address space, not memory. A claim beyond any picture the loader
        // can take (16384 x 16384 at 16 bytes a pixel, with room for scaling down) is refused outright.
        constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 33;
        if (uint64_t(RowBytes()) * Info().height > kMaxDecodedBytes) {
            result_ = E_OUTOFMEMORY;
            return result_;
        }
        pixels_.reset(static_cast<BYTE*>(std::calloc(size_t(RowBytes()) * Info().height, 1)));
        result_ = pixels_ ? DecodeAll(pixels_.get()) : E_OUTOFMEMORY;
        if (FAILED(result_))
            pixels_.reset();
    }
    if (FAILED(result_))
        return result_;
    for (UINT i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * stride, pixels_.get() + size_t(first + i) * RowBytes(), RowBytes());
    return S_OK;
}

}  // namespace sw::wic
