// What the scaler and the format converter share: the source they read from (one reference held once
// Initialize succeeds), the size and format they report, the source's resolution, no palette of
// their own, the checks their CopyPixels opens with and the reading of an indexed source's palette.
// Before Initialize every accessor answers WINCODEC_ERR_NOTINITIALIZED.
#pragma once

#include <wincodec.h>

#include <new>
#include <vector>

#include "com/ComObject.h"
#include "wic/CopyPixelsArgs.h"
#include "wic/Palette.h"
#include "wic/PixelFormatTable.h"

namespace sw::wic {

template <typename Interface>
class SourceTransform : public ComObject<Interface, IWICBitmapSource, IUnknown> {
  public:
    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        if (!width || !height)
            return E_INVALIDARG;
        if (!m_source)
            return WINCODEC_ERR_NOTINITIALIZED;
        *width = m_width;
        *height = m_height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        if (!format)
            return E_INVALIDARG;
        if (!m_source)
            return WINCODEC_ERR_NOTINITIALIZED;
        *format = m_format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override {
        if (!m_source)
            return WINCODEC_ERR_NOTINITIALIZED;
        return m_source->GetResolution(dpiX, dpiY);
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }

  protected:
    // How every CopyPixels opens: initialised, then the rectangle, stride and buffer checked against
    // the reported size and format.
    HRESULT CheckCopy(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer,
                      CopyRequest* request) const {
        if (!m_source)
            return WINCODEC_ERR_NOTINITIALIZED;
        return CheckCopyPixels(m_width, m_height, m_format, rect, stride, bufferSize, buffer, request);
    }

    // The palette of a `source` in an indexed `format`, read through a palette object of ours; other
    // formats have none and leave `colors` as it is.
    static HRESULT ReadSourcePalette(IWICBitmapSource* source, const GUID& format,
                                     std::vector<WICColor>* colors) {
        const PixelFormatDesc* desc = FindPixelFormat(format);
        if (!desc || desc->numeric != WICPixelFormatNumericRepresentationIndexed)
            return S_OK;
        Palette* palette = new (std::nothrow) Palette;
        if (!palette)
            return E_OUTOFMEMORY;
        const HRESULT hr = source->CopyPalette(palette);
        *colors = palette->Colors();
        palette->Release();
        return hr;
    }

    ~SourceTransform() override {
        if (m_source)
            m_source->Release();
    }

    IWICBitmapSource* m_source = nullptr;
    GUID m_sourceFormat = GUID_WICPixelFormatUndefined;
    GUID m_format = GUID_WICPixelFormatUndefined;  // what this object reports
    UINT m_width = 0;
    UINT m_height = 0;
};

}  // namespace sw::wic
