// PNG through libspng. Rows are decoded in PNG's own sample layout and then rearranged into the WIC
// format the built-in PNG decoder gives for that colour type and depth: grey and palette data pass
// through unchanged, colours become BGR(A) at 8 bits and little-endian RGB(A) at 16 bits, and a tRNS
// chunk turns grey into an indexed palette (1-8 bits) or RGBA, and RGB into BGRA/RGBA.
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"
#include "wic/codecs/SingleFrameContainer.h"
#include "wic/PixelFormatTable.h"

#include <spng.h>

#include <cstring>
#include <vector>

namespace sw::wic {
namespace {

// The values are those of the colour type byte in IHDR, so `header.color_type` can be compared
// with them directly. They are sums of flags: 1 for palette, 2 for colour, 4 for alpha, which is
// why 6 is colour with alpha.
enum ColorType { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

// Caps memory for ancillary chunks (text, profiles): the pixel rows are what may be large.
constexpr size_t kChunkCacheLimit = 64u << 20;

// `otherwise` is the status for errors with no case of their own, and it depends on the stage:
// ReadHeader() passes the bad-header status, the row and picture decoders the bad-image one.
// SPNG_EOI counts as success because libspng returns it along with the last row.
HRESULT FromSpng(int error, HRESULT otherwise) {
    switch (error) {
        case SPNG_OK:
        case SPNG_EOI:
            return S_OK;
        case SPNG_IO_EOF:
        case SPNG_IO_ERROR:
        case SPNG_EOF:
        case SPNG_EIDAT_TOO_SHORT:
            return WINCODEC_ERR_STREAMREAD;
        case SPNG_EMEM:
            return E_OUTOFMEMORY;
        // IHDR values that PNG does not define are reported as an unknown format, whatever
        // `otherwise` says.
        case SPNG_EBIT_DEPTH:
        case SPNG_ECOLOR_TYPE:
        case SPNG_ECOMPRESSION_METHOD:
        case SPNG_EFILTER_METHOD:
        case SPNG_EINTERLACE_METHOD:
            return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        case SPNG_EOVERFLOW:
            return WINCODEC_ERR_VALUEOVERFLOW;
        default:
            return otherwise;
    }
}

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

// libspng reads straight from `bytes` and keeps no copy, so the block must outlive the context;
// the frames hold a shared_ptr to it for that reason. A null result means the allocation failed,
// and callers turn it into E_OUTOFMEMORY.
SpngContext NewContext(const ByteBlock& bytes) {
    SpngContext ctx(spng_ctx_new(0));
    if (!ctx)
        return ctx;
    spng_set_png_buffer(ctx.get(), bytes.Data(), bytes.Size());
    spng_set_chunk_limits(ctx.get(), bytes.Size(), kChunkCacheLimit);
    return ctx;
}

// Samples per pixel in the raw row. The default covers grey and palette images, where a pixel is
// one level or one index.
UINT Channels(int colorType) {
    switch (colorType) {
        case kRgb:
            return 3;
        case kGrayAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

// Works byte by byte, so the pointer needs no alignment: bytes 0x12 0x34 give 0x1234, which Le16()
// stores as 0x34 0x12.
uint16_t Be16(const BYTE* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
void Le16(BYTE* p, uint16_t v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// What one raw row becomes.
struct RowShape {
    spng_ihdr header{};
    // Stays false for palette images even when the file has a tRNS chunk: there the chunk holds
    // alphas for palette entries, and ReadHeader() merges them into the palette instead of
    // changing the row layout.
    bool hasTrns = false;
    spng_trns trns{};
};
using RowTransform = void (*)(const BYTE* raw, BYTE* out, const RowShape& shape);

void SwapRgb8(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 3, out += 3) {
        const BYTE r = raw[0], g = raw[1], b = raw[2];
        out[0] = b, out[1] = g, out[2] = r;
    }
}
void RgbToBgra8(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 3, out += 4) {
        // PNG transparency is an exact match on all three samples. A pixel that differs from the
        // key by one in any channel stays fully opaque.
        const bool clear = raw[0] == s.trns.red && raw[1] == s.trns.green && raw[2] == s.trns.blue;
        out[0] = raw[2], out[1] = raw[1], out[2] = raw[0], out[3] = clear ? 0 : 255;
    }
}
// Red and blue swapped in each 32-bit texel: word operations the compiler keeps in registers, a
// quarter of the byte loads and stores.
void SwapRgba8(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 4, out += 4) {
        uint32_t texel;
        std::memcpy(&texel, raw, 4);
        // Green and alpha stay put while the outer two colour bytes trade places. Bytes 11 22 33
        // 44 load as 0x44332211 and become 0x44112233, stored as 33 22 11 44. The masks assume a
        // little-endian machine.
        texel = (texel & 0xFF00FF00u) | (texel >> 16 & 0xFFu) | (texel & 0xFFu) << 16;
        std::memcpy(out, &texel, 4);
    }
}
void GrayAlphaToBgra8(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 2, out += 4) {
        const BYTE g = raw[0], a = raw[1];
        out[0] = out[1] = out[2] = g, out[3] = a;
    }
}
// 16-bit samples are big-endian in the file and little-endian in WIC formats.
void Swap16(const BYTE* raw, BYTE* out, const RowShape& s) {
    // Counts samples, not pixels: 10 RGB pixels are 30 samples. One function therefore serves
    // grey, RGB and RGBA, whose channel order is the same on both sides.
    const size_t count = size_t(s.header.width) * Channels(s.header.color_type);
    for (size_t i = 0; i < count; ++i, raw += 2, out += 2) Le16(out, Be16(raw));
}
void Gray16ToRgba16(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 2, out += 8) {
        const uint16_t g = Be16(raw);
        Le16(out, g), Le16(out + 2, g), Le16(out + 4, g);
        // The comparison uses the whole 16-bit level, so it has to happen before any narrowing:
        // with a key of 0x1234, a level of 0x1235 stays opaque.
        Le16(out + 6, g == s.trns.gray ? 0 : 0xFFFF);
    }
}
void Rgb16ToRgba16(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 6, out += 8) {
        const uint16_t r = Be16(raw), g = Be16(raw + 2), b = Be16(raw + 4);
        Le16(out, r), Le16(out + 2, g), Le16(out + 4, b);
        Le16(out + 6, r == s.trns.red && g == s.trns.green && b == s.trns.blue ? 0 : 0xFFFF);
    }
}
void GrayAlpha16ToRgba16(const BYTE* raw, BYTE* out, const RowShape& s) {
    for (UINT x = 0; x < s.header.width; ++x, raw += 4, out += 8) {
        const uint16_t g = Be16(raw), a = Be16(raw + 2);
        Le16(out, g), Le16(out + 2, g), Le16(out + 4, g), Le16(out + 6, a);
    }
}

struct Layout {
    GUID format;
    RowTransform transform;  // null: the raw row is the WIC row
};

// `hasTrns` must be settled before this is called, since it decides between formats with and
// without alpha. The chosen format and transform belong together: a transform writes exactly the
// bytes per pixel of its format, so change them as a pair.
Layout ChooseLayout(const RowShape& s) {
    const int depth = s.header.bit_depth;
    switch (s.header.color_type) {
        case kGray:
            // There is no 16-bit indexed format to carry a transparent level, so deep grey with
            // tRNS is spread out to RGBA, from 2 bytes a pixel to 8.
            if (depth == 16)
                return s.hasTrns ? Layout{GUID_WICPixelFormat64bppRGBA, &Gray16ToRgba16}
                                 : Layout{GUID_WICPixelFormat16bppGray, &Swap16};
            if (s.hasTrns) {
                // Grey depths are 1, 2, 4 or 8 here, each with an indexed format.
                return {*IndexedFormat(depth), nullptr};
            }
            switch (depth) {
                case 1:
                    return {GUID_WICPixelFormatBlackWhite, nullptr};
                case 2:
                    return {GUID_WICPixelFormat2bppGray, nullptr};
                case 4:
                    return {GUID_WICPixelFormat4bppGray, nullptr};
                default:
                    return {GUID_WICPixelFormat8bppGray, nullptr};
            }
        case kRgb:
            if (depth == 16)
                return s.hasTrns ? Layout{GUID_WICPixelFormat64bppRGBA, &Rgb16ToRgba16}
                                 : Layout{GUID_WICPixelFormat48bppRGB, &Swap16};
            return s.hasTrns ? Layout{GUID_WICPixelFormat32bppBGRA, &RgbToBgra8}
                             : Layout{GUID_WICPixelFormat24bppBGR, &SwapRgb8};
        case kPalette:
            switch (depth) {
                case 1:
                    return {GUID_WICPixelFormat1bppIndexed, nullptr};
                case 2:
                    return {GUID_WICPixelFormat2bppIndexed, nullptr};
                case 4:
                    return {GUID_WICPixelFormat4bppIndexed, nullptr};
                default:
                    return {GUID_WICPixelFormat8bppIndexed, nullptr};
            }
        case kGrayAlpha:
            return depth == 16 ? Layout{GUID_WICPixelFormat64bppRGBA, &GrayAlpha16ToRgba16}
                               : Layout{GUID_WICPixelFormat32bppBGRA, &GrayAlphaToBgra8};
        // Reached by kRgba. Only the 8-bit form changes channel order; the 16-bit form keeps RGBA
        // and just swaps the bytes of each sample.
        default:
            return depth == 16 ? Layout{GUID_WICPixelFormat64bppRGBA, &Swap16}
                               : Layout{GUID_WICPixelFormat32bppBGRA, &SwapRgba8};
    }
}

// Everything learnt from the chunks before the first IDAT.
struct PngHeader {
    RowShape shape;
    Layout layout;
    // Bytes in one row as libspng delivers it, before any transform; the WIC row may be longer.
    size_t rawRowBytes = 0;
    std::vector<WICColor> palette;
    MetadataTable metadata;
};

// Fills `header` from a context of its own that is dropped on return; the frames start new
// contexts to decode. The order matters: IHDR and tRNS decide the layout, and IHDR also gives the
// row size and says whether a palette must be read.
HRESULT ReadHeader(const ByteBlock& bytes, PngHeader* header) {
    SpngContext ctx = NewContext(bytes);
    if (!ctx)
        return E_OUTOFMEMORY;
    RowShape& shape = header->shape;
    int error = spng_get_ihdr(ctx.get(), &shape.header);
    if (error)
        return FromSpng(error, WINCODEC_ERR_BADHEADER);

    // SPNG_ECHUNKAVAIL only says that the file has no such chunk, which is normal. Other errors
    // mean that reading the chunks failed, and they end the open.
    const int trnsError = spng_get_trns(ctx.get(), &shape.trns);
    if (trnsError && trnsError != SPNG_ECHUNKAVAIL)
        return FromSpng(trnsError, WINCODEC_ERR_BADHEADER);
    const bool trnsFound = trnsError == 0;
    shape.hasTrns = trnsFound && shape.header.color_type != kPalette;
    header->layout = ChooseLayout(shape);

    // Also rejects sizes whose decoded bytes overflow.
    size_t imageBytes = 0;
    error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RAW, &imageBytes);
    if (error)
        return FromSpng(error, WINCODEC_ERR_BADHEADER);
    // Rows are padded up to a whole byte: 10 pixels of 1-bit grey need (10 + 7) / 8 = 2 bytes, 3
    // pixels of 8-bit RGB need (72 + 7) / 8 = 9. The cast to size_t keeps the product from being
    // computed in 32 bits.
    header->rawRowBytes =
        (size_t(shape.header.width) * shape.header.bit_depth * Channels(shape.header.color_type) + 7) / 8;

    const UINT depth = shape.header.bit_depth;
    if (shape.header.color_type == kPalette) {
        // A palette image cannot be shown without PLTE, so here a missing chunk is an error,
        // unlike tRNS above.
        spng_plte plte;
        error = spng_get_plte(ctx.get(), &plte);
        if (error)
            return FromSpng(error, WINCODEC_ERR_BADHEADER);
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            // tRNS may list fewer alphas than the palette has entries; the rest are opaque. With 3
            // alphas and 16 colours, entries 3 to 15 get 255.
            const BYTE alpha = trnsFound && i < shape.trns.n_type3_entries ? shape.trns.type3_alpha[i] : 255;
            header->palette.push_back(WICColor(alpha) << 24 | WICColor(plte.entries[i].red) << 16 |
                                      WICColor(plte.entries[i].green) << 8 | plte.entries[i].blue);
        }
    } else if (shape.hasTrns && depth <= 8) {
        // Grey with a transparent level becomes indexed: an even grey ramp, that level clear.
        const UINT levels = 1u << depth;
        for (UINT i = 0; i < levels; ++i) {
            const WICColor v = i * 255 / (levels - 1);
            const WICColor alpha = i == shape.trns.gray ? 0 : 0xFF;
            header->palette.push_back(alpha << 24 | v << 16 | v << 8 | v);
        }
    }

    header->metadata.container = GUID_ContainerFormatPng;
    // Both colour chunks are optional. A nonzero return just leaves the entry out of the table and
    // does not fail the open.
    uint8_t intent = 0;
    if (spng_get_srgb(ctx.get(), &intent) == 0)
        header->metadata.Add(L"/sRGB/RenderingIntent", VT_UI1, intent);
    // The integer form is the value as stored in the file, gamma times 100000, so 1/2.2 appears as
    // 45455.
    uint32_t gamma = 0;
    if (spng_get_gama_int(ctx.get(), &gamma) == 0)
        header->metadata.Add(L"/gAMA/ImageGamma", VT_UI4, gamma);
    return S_OK;
}

// Must not be called with a null transform; both callers test for that first. They also pass a raw
// row held in a separate buffer, because the widening transforms would overwrite samples not yet
// read if they worked in place.
void Rearrange(const PngHeader& header, const BYTE* raw, BYTE* out) {
    header.layout.transform(raw, out, header.shape);
}

// What both kinds of frame share: the file's bytes and its header, which gives the shape, palette and
// metadata.
template <typename Source>
class PngFrame : public Source {
  public:
    // `this->` is needed because the base class depends on the template parameter, so a bare
    // SetInfo would not be found.
    HRESULT Init() {
        const spng_ihdr& h = m_header.shape.header;
        return this->SetInfo(h.width, h.height, m_header.layout.format);
    }
    HRESULT Palette(std::vector<WICColor>* colors) const override {
        if (m_header.palette.empty())
            return WINCODEC_ERR_PALETTEUNAVAILABLE;
        *colors = m_header.palette;
        return S_OK;
    }
    // The pointer leads into the frame itself and is good only as long as the frame lives.
    const MetadataTable* Metadata() const override { return &m_header.metadata; }

  protected:
    PngFrame(std::shared_ptr<const ByteBlock> bytes, PngHeader header)
        : m_bytes(std::move(bytes)), m_header(std::move(header)) {}

    std::shared_ptr<const ByteBlock> m_bytes;
    PngHeader m_header;
};

class PngRows final : public PngFrame<SequentialFrameSource> {
  public:
    PngRows(std::shared_ptr<const ByteBlock> bytes, PngHeader header)
        : PngFrame(std::move(bytes), std::move(header)) {}

  private:
    // Decoding only moves forward, so going back to the first row means a new context over the
    // same bytes. The old one is freed by the assignment.
    HRESULT Restart() override {
        m_ctx = NewContext(*m_bytes);
        if (!m_ctx)
            return E_OUTOFMEMORY;
        // The scratch row is needed only when rows are rearranged; otherwise DecodeNextRow()
        // decodes straight into the caller's row and `m_raw` stays empty.
        if (m_header.layout.transform) {
            try {
                m_raw.resize(m_header.rawRowBytes);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
        }
        // With the progressive flag this call only prepares the decoder, hence the null buffer of
        // size 0. The pixels come later, one spng_decode_row() per row.
        return FromSpng(spng_decode_image(m_ctx.get(), nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE),
                        WINCODEC_ERR_BADIMAGE);
    }
    HRESULT DecodeNextRow(BYTE* row) override {
        BYTE* target = m_header.layout.transform ? m_raw.data() : row;
        const int error = spng_decode_row(m_ctx.get(), target, m_header.rawRowBytes);
        // The last row arrives with SPNG_EOI rather than SPNG_OK, and its pixels are valid, so
        // both go on to the transform.
        if (error != SPNG_OK && error != SPNG_EOI)
            return FromSpng(error, WINCODEC_ERR_BADIMAGE);
        if (m_header.layout.transform)
            Rearrange(m_header, m_raw.data(), row);
        return S_OK;
    }

    SpngContext m_ctx;
    std::vector<BYTE> m_raw;
};

// Interlaced files deliver each row in several passes, so the whole picture is decoded first.
class InterlacedPng final : public PngFrame<CachedFrameSource> {
  public:
    InterlacedPng(std::shared_ptr<const ByteBlock> bytes, PngHeader header)
        : PngFrame(std::move(bytes), std::move(header)) {}

  private:
    HRESULT DecodeAll(BYTE* pixels) override {
        SpngContext ctx = NewContext(*m_bytes);
        if (!ctx)
            return E_OUTOFMEMORY;
        const size_t rawBytes = m_header.rawRowBytes * Info().height;
        // Raw rows are never longer than WIC rows, so they fit the front of the buffer; rows are then
        // rearranged from the last up, each WIC row landing at or after where its raw row was.
        int error = spng_decode_image(ctx.get(), pixels, rawBytes, SPNG_FMT_RAW, 0);
        if (error)
            return FromSpng(error, WINCODEC_ERR_BADIMAGE);
        // With no transform the raw rows already are the finished picture, lying where the WIC
        // rows belong.
        if (!m_header.layout.transform)
            return S_OK;
        // Each raw row is copied out first, because its WIC row may overlap it. For 8-bit grey
        // with alpha, 100 pixels wide, raw row 1 is at bytes 200-399 and its output at 400-799,
        // but row 0 is read from 0-199 and written to 0-399.
        std::vector<BYTE> raw(m_header.rawRowBytes);
        for (UINT y = Info().height; y-- > 0;) {
            std::memcpy(raw.data(), pixels + size_t(y) * m_header.rawRowBytes, raw.size());
            Rearrange(m_header, raw.data(), pixels + size_t(y) * RowBytes());
        }
        return S_OK;
    }
};

}  // namespace

HRESULT OpenPng(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    // The maker holds a share of the bytes and parses the header again on each call, so every
    // frame owns its own PngHeader and can move it in.
    auto maker = [bytes = std::move(bytes)](std::unique_ptr<FrameSource>* frame) -> HRESULT {
        PngHeader header;
        HRESULT hr = ReadHeader(*bytes, &header);
        if (FAILED(hr))
            return hr;
        // 0 means rows in plain order, which can be decoded one at a time; 1 is Adam7 and needs
        // the whole picture in memory.
        if (header.shape.header.interlace_method)
            return MakeFrame<InterlacedPng>(frame, bytes, std::move(header));
        return MakeFrame<PngRows>(frame, bytes, std::move(header));
    };
    return SingleFrameContainer::Open(GUID_ContainerFormatPng, std::move(maker), container);
}

}  // namespace sw::wic
