// WebP through libwebp and its demuxer. Every frame decodes to 32bppBGRA (the built-in decoder's
// output format is not documented; BGRA carries both lossy and lossless files with or without
// alpha). Animated files give their frames raw, at each frame's own size. An EXIF chunk's ColorSpace
// is reported as System.Image.ColorSpace.
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"
#include "wic/ColorSpaceTags.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

namespace sw::wic {
namespace {

// OpenWebp wraps the shared bytes in a container, has Open check the headers and create the
// demuxer, then opens frame 0 as a trial before handing the container out. OpenFrame finds a frame
// through the demuxer and returns a WebpFrame that points into the same bytes and holds its own
// copy of the metadata, so a frame can outlive its container. Pixels are decoded only when
// DecodeAll runs. Open must succeed before FrameCount or OpenFrame is called, as both use the
// demuxer.
HRESULT FromVp8(VP8StatusCode status, HRESULT otherwise) {
    switch (status) {
        case VP8_STATUS_OK:
            return S_OK;
        case VP8_STATUS_OUT_OF_MEMORY:
            return E_OUTOFMEMORY;
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return WINCODEC_ERR_STREAMREAD;
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        default:  // bitstream errors and the rest: the failing stage's own code
            return otherwise;
    }
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

class WebpFrame final : public CachedFrameSource {
  public:
    WebpFrame(std::shared_ptr<const ByteBlock> bytes, const BYTE* payload, size_t size,
              MetadataTable metadata)
        : m_bytes(std::move(bytes)), m_payload(payload), m_size(size), m_metadata(std::move(metadata)) {}
    HRESULT Init(int width, int height) {
        // Tested while still signed: cast to UINT, a width of -1 would pass as 4294967295.
        if (width <= 0 || height <= 0)
            return WINCODEC_ERR_BADHEADER;
        return SetInfo(UINT(width), UINT(height), GUID_WICPixelFormat32bppBGRA);
    }
    const MetadataTable* Metadata() const override { return &m_metadata; }

  private:
    HRESULT DecodeAll(BYTE* pixels) override {
        const size_t total = size_t(RowBytes()) * Info().height;
        if (WebPDecodeBGRAInto(m_payload, m_size, pixels, total, static_cast<int>(RowBytes())))
            return S_OK;
        // The decoder says only that it failed; the bitstream check tells truncation from damage.
        WebPBitstreamFeatures features;
        const HRESULT hr = FromVp8(WebPGetFeatures(m_payload, m_size, &features), WINCODEC_ERR_BADIMAGE);
        // WebPGetFeatures reads only the headers, so it can succeed although the pixel data failed
        // to decode. That S_OK must not reach the caller, whose buffer holds no complete image.
        return FAILED(hr) ? hr : WINCODEC_ERR_BADIMAGE;
    }

    std::shared_ptr<const ByteBlock> m_bytes;  // keeps m_payload alive
    const BYTE* m_payload;
    size_t m_size;
    MetadataTable m_metadata;
};

class WebpContainer final : public ContainerSource {
  public:
    explicit WebpContainer(std::shared_ptr<const ByteBlock> bytes) : m_bytes(std::move(bytes)) {}

    HRESULT Open() {
        WebPBitstreamFeatures features;
        const VP8StatusCode status = WebPGetFeatures(m_bytes->Data(), m_bytes->Size(), &features);
        if (status != VP8_STATUS_OK)
            return FromVp8(status, WINCODEC_ERR_BADHEADER);
        // WebPData only borrows the bytes, and the demuxer keeps pointing into them, so m_bytes
        // must stay alive as long as m_demux.
        WebPData data = {m_bytes->Data(), m_bytes->Size()};
        m_demux.reset(WebPDemux(&data));
        if (!m_demux)
            return WINCODEC_ERR_STREAMREAD;
        m_metadata.container = GUID_ContainerFormatWebp;
        WebPChunkIterator chunk;
        // Chunk numbers start at 1. A file without EXIF skips this block and still opens, with no
        // color space entry.
        if (WebPDemuxGetChunk(m_demux.get(), "EXIF", 1, &chunk)) {
            const BYTE* exif = chunk.chunk.bytes;
            // With the prefix, a 100-byte chunk is passed on as the 94 bytes after it.
            size_t size = chunk.chunk.size;
            // Some writers keep JPEG's "Exif\0\0" prefix.
            if (size > 6 && std::memcmp(exif, "Exif\0\0", 6) == 0)
                exif += 6, size -= 6;
            // 40961 is 0xA001, EXIF's ColorSpace tag.
            AddColorSpace(&m_metadata, L"/exif/{ushort=40961}", ExifColorSpace(exif, size), std::nullopt);
            WebPDemuxReleaseChunkIterator(&chunk);
        }
        return S_OK;
    }

    const GUID& ContainerFormat() const override { return GUID_ContainerFormatWebp; }
    HRESULT FrameCount(UINT* count) override {
        *count = WebPDemuxGetI(m_demux.get(), WEBP_FF_FRAME_COUNT);
        return S_OK;
    }
    HRESULT OpenFrame(UINT index, std::unique_ptr<FrameSource>* frame) override {
        WebPIterator iter;
        // libwebp counts frames from 1 and takes 0 to mean the last one. In a three-frame file,
        // index 0 asks for frame 1, and index 3 asks for frame 4 and fails.
        if (!WebPDemuxGetFrame(m_demux.get(), static_cast<int>(index) + 1, &iter))
            return WINCODEC_ERR_FRAMEMISSING;
        auto made = std::make_unique<WebpFrame>(m_bytes, iter.fragment.bytes, iter.fragment.size, m_metadata);
        const HRESULT hr = made->Init(iter.width, iter.height);
        // Released before hr is tested so that both outcomes free the iterator. The payload
        // pointer stays valid because it points into m_bytes.
        WebPDemuxReleaseIterator(&iter);
        if (FAILED(hr))
            return hr;
        *frame = std::move(made);
        return S_OK;
    }

  private:
    // Declared before m_demux, so it is destroyed after the demuxer that reads from it.
    std::shared_ptr<const ByteBlock> m_bytes;
    Demuxer m_demux;
    MetadataTable m_metadata;
};

}  // namespace

HRESULT OpenWebp(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    auto webp = std::make_unique<WebpContainer>(std::move(bytes));
    HRESULT hr = webp->Open();
    if (FAILED(hr))
        return hr;
    std::unique_ptr<FrameSource> first;
    // A file whose first frame is missing or has bad dimensions fails here, leaving *container
    // untouched. No pixels are decoded, so damaged image data shows up only later.
    hr = webp->OpenFrame(0, &first);
    if (FAILED(hr))
        return hr;
    *container = std::move(webp);
    return S_OK;
}

}  // namespace sw::wic
