// IWICBitmapFrameDecode over a codec's FrameSource. Calls are serialised: a frame keeps decoder state.
#pragma once

#include "wic/ByteBlock.h"
#include "wic/FrameSource.h"
#include "com/ComObject.h"

#include <wincodec.h>

#include <memory>
#include <mutex>

namespace sw::wic {

// Exposes one FrameSource as a COM frame object. The frame owns its source outright and shares the
// file's bytes, so the block stays in memory for as long as the frame does, even if the other
// holders let go of it.
class FrameDecode final : public ComObject<IWICBitmapFrameDecode, IWICBitmapSource, IUnknown> {
  public:
    FrameDecode(std::unique_ptr<FrameSource> source, std::shared_ptr<const ByteBlock> bytes)
        : m_source(std::move(source)), m_bytes(std::move(bytes)) {}

    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override;
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override;
    // IWICBitmapFrameDecode
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override;
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext** contexts,
                                               UINT* actual) override;
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override;

  private:
    // Never null in use: the methods call through it without checking.
    std::unique_ptr<FrameSource> m_source;
    // Handed to AfterReading with the result of every row read.
    std::shared_ptr<const ByteBlock> m_bytes;
    // Held by CopyPixels for the whole copy, as it changes both the source's decoding position and
    // m_scratch.
    std::mutex m_mutex;
    // Whole rows decoded for a partial-width copy. It is kept between calls so that its memory is
    // reused.
    std::vector<BYTE> m_scratch;
};

}  // namespace sw::wic
