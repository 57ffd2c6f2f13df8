/*
 * Answers container-level queries from a source that is already open and makes frame objects from
 * it. Counting and opening frames run under one mutex, and their results pass through
 * AfterReading, so a mapped file found shortened gives a read error whatever the source returned.
 * The unsupported queries that would hand out an interface null that output before returning their
 * fixed error.
 */
#include "wic/BitmapDecoder.h"

#include "wic/FrameDecode.h"

#include "debug/Debug.h"

#include <new>

namespace sw::wic {

HRESULT BitmapDecoder::QueryCapability(IStream*, DWORD*) {
    SW_UNIMPLEMENTED("IWICBitmapDecoder::QueryCapability");
    return E_NOTIMPL;
}

HRESULT BitmapDecoder::Initialize(IStream*, WICDecodeOptions) {
    // Decoders come from the factory already initialised on their data.
    return WINCODEC_ERR_WRONGSTATE;
}

HRESULT BitmapDecoder::GetContainerFormat(GUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = m_container->ContainerFormat();
    return S_OK;
}

HRESULT BitmapDecoder::GetDecoderInfo(IWICBitmapDecoderInfo** info) {
    if (info)
        *info = nullptr;
    SW_UNIMPLEMENTED("IWICBitmapDecoder::GetDecoderInfo");
    return E_NOTIMPL;
}

HRESULT BitmapDecoder::CopyPalette(IWICPalette*) {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
}

HRESULT BitmapDecoder::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    // Container-level metadata is not modelled; the loader reads the frame's.
    if (reader)
        *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

HRESULT BitmapDecoder::GetPreview(IWICBitmapSource** preview) {
    if (preview)
        *preview = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

// Success with a count of zero tells the caller there are no profiles to fetch; the contexts array
// is left untouched.
HRESULT BitmapDecoder::GetColorContexts(UINT, IWICColorContext**, UINT* actual) {
    if (!actual)
        return E_INVALIDARG;
    *actual = 0;
    return S_OK;
}

HRESULT BitmapDecoder::GetThumbnail(IWICBitmapSource** thumbnail) {
    if (thumbnail)
        *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
}

HRESULT BitmapDecoder::GetFrameCount(UINT* count) {
    if (!count)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // The argument is evaluated before AfterReading looks at Cut(), so a cut noticed during this
    // very count is caught.
    return AfterReading(*m_bytes, m_container->FrameCount(count));
}

HRESULT BitmapDecoder::GetFrame(UINT index, IWICBitmapFrameDecode** frame) {
    if (!frame)
        return E_INVALIDARG;
    *frame = nullptr;
    std::unique_ptr<FrameSource> source;
    {
        // Counting and opening share one lock; the scope ends before the frame object is
        // allocated.
        std::lock_guard lock(m_mutex);
        UINT count = 0;
        HRESULT hr = AfterReading(*m_bytes, m_container->FrameCount(&count));
        if (FAILED(hr))
            return hr;
        // Indexes start at zero: with 3 frames, index 2 is the last and 3 is missing.
        if (index >= count)
            return WINCODEC_ERR_FRAMEMISSING;
        hr = AfterReading(*m_bytes, m_container->OpenFrame(index, &source));
        if (FAILED(hr))
            return hr;
    }
    *frame = new (std::nothrow) FrameDecode(std::move(source), m_bytes);
    return *frame ? S_OK : E_OUTOFMEMORY;
}

}  // namespace sw::wic
