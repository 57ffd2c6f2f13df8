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
    m_info = {width, height, format};
    m_rowBytes = static_cast<UINT>(rowBytes);
    return S_OK;
}

HRESULT SequentialFrameSource::ReadRows(UINT first, UINT count, BYTE* out, UINT stride) {
    if (!m_started || first < m_next) {
        m_failure = Restart();
        m_next = 0;
        m_started = true;
    }
    if (FAILED(m_failure))
        return m_failure;
    if (m_next < first && m_skipped.size() < RowBytes()) {
        try {
            m_skipped.resize(RowBytes());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    while (m_next < first) {
        m_failure = DecodeNextRow(m_skipped.data());
        if (FAILED(m_failure))
            return m_failure;
        ++m_next;
    }
    for (UINT i = 0; i < count; ++i) {
        m_failure = DecodeNextRow(out + size_t(i) * stride);
        if (FAILED(m_failure))
            return m_failure;
        ++m_next;
    }
    return S_OK;
}

void CachedFrameSource::Free::operator()(BYTE* p) const {
    std::free(p);
}

HRESULT CachedFrameSource::ReadRows(UINT first, UINT count, BYTE* out, UINT stride) {
    if (m_result == S_FALSE) {
        // Zeroed pages are only made real as the decoder writes them, so a hostile size claim with
        // little data behind it costs address space, not memory. A claim beyond any picture the loader
        // can take (16384 x 16384 at 16 bytes a pixel, with room for scaling down) is refused outright.
        constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 33;
        if (uint64_t(RowBytes()) * Info().height > kMaxDecodedBytes) {
            m_result = E_OUTOFMEMORY;
            return m_result;
        }
        m_pixels.reset(static_cast<BYTE*>(std::calloc(size_t(RowBytes()) * Info().height, 1)));
        m_result = m_pixels ? DecodeAll(m_pixels.get()) : E_OUTOFMEMORY;
        if (FAILED(m_result))
            m_pixels.reset();
    }
    if (FAILED(m_result))
        return m_result;
    for (UINT i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * stride, m_pixels.get() + size_t(first + i) * RowBytes(), RowBytes());
    return S_OK;
}

}  // namespace sw::wic
