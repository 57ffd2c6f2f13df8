// IWICBitmapDecoder over an opened ContainerSource: container format, frame count, frames.
#pragma once

#include "wic/ByteBlock.h"
#include "wic/ContainerSource.h"
#include "com/ComObject.h"

#include <wincodec.h>

#include <memory>
#include <mutex>

namespace sw::wic {

// Owns the container alone and shares the bytes with others, both fixed at construction. Neither
// may be null, since the methods dereference them unchecked. GetFrame passes the same bytes on to
// each frame it makes, so a frame can notice a shortened file as the decoder does.
class BitmapDecoder final : public ComObject<IWICBitmapDecoder, IUnknown> {
  public:
    BitmapDecoder(std::unique_ptr<ContainerSource> container, std::shared_ptr<const ByteBlock> bytes)
        : m_container(std::move(container)), m_bytes(std::move(bytes)) {}

    HRESULT STDMETHODCALLTYPE QueryCapability(IStream* stream, DWORD* capability) override;
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, WICDecodeOptions options) override;
    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** info) override;
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override;
    HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override;
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext** contexts,
                                               UINT* actual) override;
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override;
    HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override;

  private:
    std::unique_ptr<ContainerSource> m_container;
    std::shared_ptr<const ByteBlock> m_bytes;  // what the container reads, to tell a shortened file
    // Held while the container counts or opens frames, so two callers cannot drive it at once.
    // GetContainerFormat reads the format without it, and the constant answers need no lock.
    std::mutex m_mutex;
};

}  // namespace sw::wic
