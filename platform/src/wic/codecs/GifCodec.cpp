// GIF through giflib. Every frame is 8bppIndexed at its own image-descriptor size, with the local
// colour table (or the global one) as palette; the transparent index of the frame's graphic control
// extension gets alpha 0. Frames are raw, not composed onto the logical screen. The metadata reader
// exists but holds no colour-space item (GIF has none).
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace sw::wic {
namespace {

HRESULT FromGif(int error) {
    switch (error) {
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            return E_OUTOFMEMORY;
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            return WINCODEC_ERR_STREAMREAD;
        case D_GIF_ERR_DATA_TOO_BIG:
        case D_GIF_ERR_IMAGE_DEFECT:
            return WINCODEC_ERR_BADIMAGE;
        default:
            return WINCODEC_ERR_BADHEADER;
    }
}

struct Reader {
    const ByteBlock* bytes;
    size_t position = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const size_t left = reader->bytes->Size() - reader->position;
    const size_t n = std::min(left, size_t(length > 0 ? length : 0));
    std::memcpy(out, reader->bytes->Data() + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

// An open giflib handle; the reader it reads through lives beside it.
class GifHandle {
  public:
    HRESULT Open(const ByteBlock& bytes) {
        m_reader.bytes = &bytes;
        int error = 0;
        m_gif = DGifOpen(&m_reader, &ReadBytes, &error);
        return m_gif ? S_OK : FromGif(error);
    }
    ~GifHandle() {
        if (m_gif)
            DGifCloseFile(m_gif, nullptr);
    }
    GifFileType* Get() const { return m_gif; }
    HRESULT LastError() const { return FromGif(m_gif->Error); }

  private:
    Reader m_reader;
    GifFileType* m_gif = nullptr;
};

struct GifFrameInfo {
    UINT width = 0;
    UINT height = 0;
    bool interlaced = false;
    std::vector<WICColor> palette;
};

// Walks the records up to the image descriptor of frame `index`, leaving `gif` at its pixel data.
// `found` counts the descriptors passed; reaching the end first is not an error.
HRESULT SeekFrame(GifHandle& handle, UINT index, UINT* found, GifFrameInfo* frame) {
    GifFileType* gif = handle.Get();
    int transparent = -1;
    *found = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return handle.LastError();
        if (type == TERMINATE_RECORD_TYPE)
            return S_FALSE;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return handle.LastError();
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return handle.LastError();
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return handle.LastError();
        if (*found == index) {
            const GifImageDesc& desc = gif->Image;
            if (desc.Width <= 0 || desc.Height <= 0)
                return WINCODEC_ERR_BADHEADER;
            frame->width = UINT(desc.Width);
            frame->height = UINT(desc.Height);
            frame->interlaced = desc.Interlace;
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (map) {
                for (int i = 0; i < map->ColorCount; ++i) {
                    const GifColorType& c = map->Colors[i];
                    const WICColor alpha = i == transparent ? 0 : 0xFF;
                    frame->palette.push_back(alpha << 24 | WICColor(c.Red) << 16 | WICColor(c.Green) << 8 |
                                             c.Blue);
                }
            } else {
                for (WICColor i = 0; i < 256; ++i)
                    frame->palette.push_back((i == WICColor(transparent) ? 0 : 0xFF000000u) | i << 16 |
                                             i << 8 | i);
            }
            return S_OK;
        }
        ++*found;
        transparent = -1;
        // Skip the frame's compressed data without decoding it.
        int codeSize = 0;
        GifByteType* code = nullptr;
        if (DGifGetCode(gif, &codeSize, &code) == GIF_ERROR)
            return handle.LastError();
        while (code) {
            if (DGifGetCodeNext(gif, &code) == GIF_ERROR)
                return handle.LastError();
        }
    }
}

// What both kinds of frame share: the frame's place in the file, its shape, palette and metadata.
template <typename Source>
class GifFrame : public Source {
  public:
    HRESULT Init() { return this->SetInfo(m_frame.width, m_frame.height, GUID_WICPixelFormat8bppIndexed); }
    HRESULT Palette(std::vector<WICColor>* colors) const override {
        *colors = m_frame.palette;
        return S_OK;
    }
    const MetadataTable* Metadata() const override { return &m_metadata; }

  protected:
    GifFrame(std::shared_ptr<const ByteBlock> bytes, UINT index, GifFrameInfo info)
        : m_bytes(std::move(bytes)), m_index(index), m_frame(std::move(info)) {
        m_metadata.container = GUID_ContainerFormatGif;
    }
    // A fresh handle positioned at this frame's pixel data.
    HRESULT Reopen() {
        m_handle = std::make_unique<GifHandle>();
        HRESULT hr = m_handle->Open(*m_bytes);
        if (FAILED(hr))
            return hr;
        UINT found = 0;
        GifFrameInfo ignored;
        hr = SeekFrame(*m_handle, m_index, &found, &ignored);
        return hr == S_FALSE ? WINCODEC_ERR_FRAMEMISSING : hr;
    }
    HRESULT Line(BYTE* row) {
        GifFileType* gif = m_handle->Get();
        return DGifGetLine(gif, row, static_cast<int>(m_frame.width)) == GIF_ERROR ? m_handle->LastError()
                                                                                   : S_OK;
    }

    std::shared_ptr<const ByteBlock> m_bytes;
    UINT m_index;
    GifFrameInfo m_frame;
    MetadataTable m_metadata;
    std::unique_ptr<GifHandle> m_handle;
};

class GifRows final : public GifFrame<SequentialFrameSource> {
  public:
    GifRows(std::shared_ptr<const ByteBlock> bytes, UINT index, GifFrameInfo info)
        : GifFrame(std::move(bytes), index, std::move(info)) {}

  private:
    HRESULT Restart() override { return Reopen(); }
    HRESULT DecodeNextRow(BYTE* row) override { return Line(row); }
};

// Interlaced frames arrive in four passes (every 8th row from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1), so the whole frame is decoded first.
class InterlacedGif final : public GifFrame<CachedFrameSource> {
  public:
    InterlacedGif(std::shared_ptr<const ByteBlock> bytes, UINT index, GifFrameInfo info)
        : GifFrame(std::move(bytes), index, std::move(info)) {}

  private:
    HRESULT DecodeAll(BYTE* pixels) override {
        HRESULT hr = Reopen();
        if (FAILED(hr))
            return hr;
        static constexpr UINT kStart[] = {0, 4, 2, 1};
        static constexpr UINT kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (UINT y = kStart[pass]; y < m_frame.height; y += kStep[pass]) {
                hr = Line(pixels + size_t(y) * RowBytes());
                if (FAILED(hr))
                    return hr;
            }
        }
        return S_OK;
    }
};

class GifContainer final : public ContainerSource {
  public:
    explicit GifContainer(std::shared_ptr<const ByteBlock> bytes) : m_bytes(std::move(bytes)) {}

    const GUID& ContainerFormat() const override { return GUID_ContainerFormatGif; }

    // Counting walks the whole file; a damaged tail ends the count rather than failing it.
    HRESULT FrameCount(UINT* count) override {
        if (m_count == 0) {
            GifHandle handle;
            HRESULT hr = handle.Open(*m_bytes);
            if (FAILED(hr))
                return hr;
            UINT found = 0;
            GifFrameInfo ignored;
            SeekFrame(handle, UINT32_MAX, &found, &ignored);
            m_count = found;
        }
        *count = m_count;
        return S_OK;
    }

    HRESULT OpenFrame(UINT index, std::unique_ptr<FrameSource>* frame) override {
        GifHandle handle;
        HRESULT hr = handle.Open(*m_bytes);
        if (FAILED(hr))
            return hr;
        UINT found = 0;
        GifFrameInfo info;
        hr = SeekFrame(handle, index, &found, &info);
        if (hr == S_FALSE)
            return index == 0 ? WINCODEC_ERR_BADHEADER : WINCODEC_ERR_FRAMEMISSING;
        if (FAILED(hr))
            return hr;
        if (info.interlaced)
            return MakeFrame<InterlacedGif>(frame, m_bytes, index, std::move(info));
        return MakeFrame<GifRows>(frame, m_bytes, index, std::move(info));
    }

  private:
    std::shared_ptr<const ByteBlock> m_bytes;
    UINT m_count = 0;
};

}  // namespace

HRESULT OpenGif(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    auto gif = std::make_unique<GifContainer>(std::move(bytes));
    // The first frame must be there for the decoder to be created.
    std::unique_ptr<FrameSource> first;
    HRESULT hr = gif->OpenFrame(0, &first);
    if (FAILED(hr))
        return hr;
    *container = std::move(gif);
    return S_OK;
}

}  // namespace sw::wic
