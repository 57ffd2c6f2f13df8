// BMP, our own decoder: core (OS/2 1.x) and Windows info headers up to version 5, indexed 1/2/4/8-bit,
// 16/24/32-bit, bit fields, 64-bit fixed point, and RLE4/RLE8 (expanded to 32bppBGR). Rows are
// returned top row first whichever way the file stores them. The whole pixel array must be in the
// file: a short file fails when the decoder is created. BMP has no metadata reader.
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"
#include "wic/codecs/SingleFrameContainer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace sw::wic {
namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV5HeaderBytes = 124;

uint16_t Get16(const BYTE* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Get32(const BYTE* p) {
    // The top byte is widened first because shifting a promoted int of 0x80 or more by 24 would
    // reach its sign bit.
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Filled by ReadHeader, with the format picked by ChooseFormat, then moved into the frame that
// decodes the pixels. The defaults matter: a core header leaves `topDown` and `compression`
// untouched.
struct BmpHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    GUID format = GUID_WICPixelFormatUndefined;
    // Counted from the start of the file, not from the end of the headers.
    uint64_t pixelOffset = 0;
    uint64_t fileStride = 0;  // bytes of one stored row (uncompressed)
    std::vector<WICColor> palette;
};

// Picks the reported format from the compression, bit depth and masks, which must already be read.
// Bit fields are matched against a few exact mask layouts; nothing here shifts pixels to suit
// other masks.
HRESULT ChooseFormat(uint32_t headerSize, const uint32_t masks[4], BmpHeader* h) {
    const bool rgb = h->compression == kRgb;
    if (h->compression == kRle8 || h->compression == kRle4) {
        // Run-length data must have the matching depth and be stored bottom-up, which BmpRle::Put
        // relies on when it flips rows.
        if (h->bitCount != (h->compression == kRle8 ? 8u : 4u) || h->topDown)
            return WINCODEC_ERR_BADHEADER;
        h->format = GUID_WICPixelFormat32bppBGR;
        return S_OK;
    }
    if (rgb) {
        switch (h->bitCount) {
            case 1:
                h->format = GUID_WICPixelFormat1bppIndexed;
                return S_OK;
            case 2:
                h->format = GUID_WICPixelFormat2bppIndexed;
                return S_OK;
            case 4:
                h->format = GUID_WICPixelFormat4bppIndexed;
                return S_OK;
            case 8:
                h->format = GUID_WICPixelFormat8bppIndexed;
                return S_OK;
            case 16:
                h->format = GUID_WICPixelFormat16bppBGR555;
                return S_OK;
            case 24:
                h->format = GUID_WICPixelFormat24bppBGR;
                return S_OK;
            case 32:
                // A version 5 header marks the fourth byte as alpha.
                h->format =
                    headerSize >= kV5HeaderBytes ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppBGR;
                return S_OK;
            case 64:
                h->format = GUID_WICPixelFormat64bppRGBAFixedPoint;
                return S_OK;
            default:
                return WINCODEC_ERR_BADHEADER;
        }
    }
    if (h->compression != kBitfields && h->compression != kAlphaBitfields)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (h->bitCount == 16 && masks[3] == 0) {
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
            h->format = GUID_WICPixelFormat16bppBGR555;
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
            h->format = GUID_WICPixelFormat16bppBGR565;
    } else if (h->bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
        if (masks[3] == 0)
            h->format = GUID_WICPixelFormat32bppBGR;
        if (masks[3] == 0xFF000000u)
            h->format = GUID_WICPixelFormat32bppBGRA;
    }
    // The format is still undefined when no mask layout above matched, so the initial value in
    // BmpHeader serves as the failure flag.
    return h->format == GUID_WICPixelFormatUndefined ? WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT : S_OK;
}

// Parses the headers and palette and checks the file's length against them. Sizes come first, then
// the format, then the palette, because each step relies on values the previous one has checked.
HRESULT ReadHeader(const ByteBlock& bytes, BmpHeader* h) {
    const BYTE* data = bytes.Data();
    const size_t size = bytes.Size();
    // The four extra bytes are the header size field, read next.
    if (size < kFileHeaderBytes + 4)
        return WINCODEC_ERR_STREAMREAD;
    const uint32_t headerSize = Get32(data + kFileHeaderBytes);
    // Core, info, version 2 and 3 (Adobe), 4 and 5.
    static constexpr uint32_t kHeaderSizes[] = {kCoreHeaderBytes, kInfoHeaderBytes, 52, 56, 108,
                                                kV5HeaderBytes};
    if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), headerSize) == std::end(kHeaderSizes))
        return WINCODEC_ERR_BADHEADER;
    if (size < uint64_t(kFileHeaderBytes) + headerSize)
        return WINCODEC_ERR_STREAMREAD;
    const BYTE* info = data + kFileHeaderBytes;
    h->pixelOffset = Get32(data + 10);

    uint32_t masks[4] = {0, 0, 0, 0};
    uint64_t paletteOffset = uint64_t(kFileHeaderBytes) + headerSize;
    uint32_t paletteCount = 0;
    UINT paletteEntryBytes = 4;
    // The core header has 16-bit sizes, three-byte palette entries and no compression field.
    if (headerSize == kCoreHeaderBytes) {
        h->width = Get16(info + 4);
        h->height = Get16(info + 6);
        h->bitCount = Get16(info + 10);
        paletteEntryBytes = 3;
    } else {
        const int32_t width = static_cast<int32_t>(Get32(info + 4));
        const int32_t height = static_cast<int32_t>(Get32(info + 8));
        // INT32_MIN has no positive counterpart in 32 bits, so it is refused along with empty
        // pictures.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return WINCODEC_ERR_BADHEADER;
        h->width = uint32_t(width);
        h->topDown = height < 0;
        // A negative height marks rows stored top first: -480 gives 480 rows with `topDown` set.
        h->height = h->topDown ? uint32_t(-int64_t(height)) : uint32_t(height);
        h->bitCount = Get16(info + 14);
        h->compression = Get32(info + 16);
        paletteCount = Get32(info + 32);
        if (h->compression == kBitfields || h->compression == kAlphaBitfields) {
            const UINT maskCount = h->compression == kAlphaBitfields ? 4 : 3;
            // Masks sit in the header from version 2 on, and right after a plain info header.
            const BYTE* maskData = info + kInfoHeaderBytes;
            if (headerSize == kInfoHeaderBytes) {
                if (size < paletteOffset + maskCount * 4)
                    return WINCODEC_ERR_STREAMREAD;
                // The masks push the palette back: after a plain info header it starts at 14 + 40
                // = 54, or at 66 when three masks come between.
                paletteOffset += maskCount * 4;
            }
            for (UINT i = 0; i < maskCount; ++i) masks[i] = Get32(maskData + i * 4);
            // The alpha mask sits at 40 + 12 = 52, inside headers of 56 bytes or more, so it is
            // picked up even when the compression announces three masks.
            if (headerSize >= 56)
                masks[3] = Get32(info + 52);
        }
    }
    if (h->width == 0 || h->height == 0)
        return WINCODEC_ERR_BADHEADER;
    // Must run before the palette is read: it refuses odd depths, so a bitCount of 8 or less is 1,
    // 2, 4 or 8 from here on and the shift below gives at most 256.
    HRESULT hr = ChooseFormat(headerSize, masks, h);
    if (FAILED(hr))
        return hr;

    if (h->bitCount <= 8) {
        const uint32_t maxColors = 1u << h->bitCount;
        // Zero stands for a full table, and a larger count than the depth can index is cut to that
        // size.
        if (paletteCount == 0 || paletteCount > maxColors)
            paletteCount = maxColors;
        // A palette cut short by the pixel data keeps the entries that fit.
        const uint64_t end = std::min<uint64_t>(h->pixelOffset > paletteOffset ? h->pixelOffset : size, size);
        // With the palette at 54 and the pixels at 854, four-byte entries give (854 - 54) / 4 =
        // 200, so 200 of 256 colours are kept. If the pixel offset is not past the palette start,
        // the file's end is the limit.
        const uint64_t fit = end > paletteOffset ? (end - paletteOffset) / paletteEntryBytes : 0;
        paletteCount = static_cast<uint32_t>(std::min<uint64_t>(paletteCount, fit));
        for (uint32_t i = 0; i < paletteCount; ++i) {
            const BYTE* e = data + paletteOffset + uint64_t(i) * paletteEntryBytes;
            // Entries are stored blue, green, red; a fourth byte is ignored and each colour is
            // made opaque.
            h->palette.push_back(0xFF000000u | WICColor(e[2]) << 16 | WICColor(e[1]) << 8 | e[0]);
        }
        // Indexed pixels cannot be shown without a colour, so a palette with no room for one entry
        // fails.
        if (h->palette.empty())
            return WINCODEC_ERR_BADHEADER;
    }

    // Stored rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 = 16 bytes, of which 15 hold pixels.
    h->fileStride = (uint64_t(h->width) * h->bitCount + 31) / 32 * 4;
    // Comes before the unsigned subtraction below, which would wrap for an offset past the end.
    if (h->pixelOffset > size)
        return WINCODEC_ERR_STREAMREAD;
    // The length of run-length data is unknown until it is decoded, so DecodeAll checks bounds as
    // it goes and a short file fails there instead.
    if (h->compression == kRle8 || h->compression == kRle4)
        return S_OK;
    // The last row only needs its pixels, not its padding.
    const uint64_t needed = h->fileStride * (h->height - 1) + (uint64_t(h->width) * h->bitCount + 7) / 8;
    if (size - h->pixelOffset < needed)
        return WINCODEC_ERR_STREAMREAD;
    return S_OK;
}

// Holds the parsed header and a share in the file bytes, so a frame can decode without help from
// whoever opened it.
class BmpFrameBase {
  protected:
    BmpFrameBase(std::shared_ptr<const ByteBlock> bytes, BmpHeader header)
        : m_bytes(std::move(bytes)), m_header(std::move(header)) {}
    HRESULT PaletteOf(std::vector<WICColor>* colors) const {
        // Empty for depths above 8 bits; ReadHeader guarantees at least one colour for the rest.
        if (m_header.palette.empty())
            return WINCODEC_ERR_PALETTEUNAVAILABLE;
        *colors = m_header.palette;
        return S_OK;
    }
    std::shared_ptr<const ByteBlock> m_bytes;
    BmpHeader m_header;
};

// Uncompressed rows are read straight from the file data, in any order.
class BmpRows final : public FrameSource, BmpFrameBase {
  public:
    BmpRows(std::shared_ptr<const ByteBlock> bytes, BmpHeader header)
        : BmpFrameBase(std::move(bytes), std::move(header)) {}
    HRESULT Init() { return SetInfo(m_header.width, m_header.height, m_header.format); }
    HRESULT Palette(std::vector<WICColor>* colors) const override { return PaletteOf(colors); }
    // The range must lie within the picture: for a bottom-up file a `y` past the last row would
    // wrap the subtraction below.
    HRESULT ReadRows(UINT first, UINT count, BYTE* out, UINT stride) override {
        for (UINT i = 0; i < count; ++i) {
            const UINT y = first + i;
            // In a bottom-up file of 10 rows, row 0 of the picture is stored row 9.
            const uint64_t stored = m_header.topDown ? y : m_header.height - 1 - y;
            // Copies the row's pixel bytes, not the file stride, so the file's padding does not
            // reach the caller.
            std::memcpy(out + size_t(i) * stride,
                        m_bytes->Data() + m_header.pixelOffset + stored * m_header.fileStride, RowBytes());
        }
        return S_OK;
    }
};

// A row's place in the data depends on the runs before it, so the picture is expanded in one go.
// Colours are looked up during decoding, so the output needs no palette.
class BmpRle final : public CachedFrameSource, BmpFrameBase {
  public:
    BmpRle(std::shared_ptr<const ByteBlock> bytes, BmpHeader header)
        : BmpFrameBase(std::move(bytes), std::move(header)) {}
    HRESULT Init() { return SetInfo(m_header.width, m_header.height, m_header.format); }

  private:
    // Writes one pixel, with `y` counted from the bottom as the file does. Positions outside the
    // picture are dropped, so runs and deltas may overshoot the right edge without touching other
    // rows.
    void Put(BYTE* pixels, uint64_t x, uint64_t y, UINT index) const {
        if (x >= m_header.width || y >= m_header.height)
            return;
        // An index beyond the stored palette becomes opaque black.
        const WICColor c = index < m_header.palette.size() ? m_header.palette[index] : 0xFF000000u;
        BYTE* p = pixels + (m_header.height - 1 - y) * uint64_t(RowBytes()) + x * 4;
        p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16), p[3] = 0xFF;
    }

    // Pixels the file never sets (skipped by deltas or after an early end) stay zero.
    HRESULT DecodeAll(BYTE* pixels) override {
        const bool four = m_header.compression == kRle4;
        const BYTE* p = m_bytes->Data() + m_header.pixelOffset;
        const BYTE* end = m_bytes->Data() + m_bytes->Size();
        uint64_t x = 0, y = 0;
        // Data may stop without an end-of-bitmap mark: moving past the top row also ends the loop.
        while (y < m_header.height) {
            if (end - p < 2)
                return WINCODEC_ERR_STREAMREAD;
            const UINT count = p[0], value = p[1];
            p += 2;
            if (count > 0) {
                // In RLE4 the two halves of the byte alternate, high first: count 5 with value
                // 0x1B gives 1, 11, 1, 11, 1. A run does not wrap; `x` goes back to 0 at an end of
                // line.
                for (UINT i = 0; i < count; ++i, ++x)
                    Put(pixels, x, y, four ? (i & 1 ? value & 0xF : value >> 4) : value);
                continue;
            }
            if (value == 0) {  // end of line
                x = 0, ++y;
            } else if (value == 1) {  // end of bitmap
                return S_OK;
            } else if (value == 2) {  // delta
                if (end - p < 2)
                    return WINCODEC_ERR_STREAMREAD;
                // Both distances are relative to the current place, and `y` grows upwards in the
                // picture.
                x += p[0], y += p[1];
                p += 2;
            } else {  // a literal run of `value` pixels, padded to 16 bits
                // Values 0 to 2 are taken by the escapes above, so literal runs have at least 3
                // pixels. In RLE4, 5 pixels take 3 bytes, padded to 4.
                const size_t bytes = four ? (value + 1) / 2 : value;
                const size_t padded = (bytes + 1) & ~size_t(1);
                // Checking the padded length covers both the pixel reads and the step over the
                // padding.
                if (size_t(end - p) < padded)
                    return WINCODEC_ERR_STREAMREAD;
                for (UINT i = 0; i < value; ++i, ++x)
                    Put(pixels, x, y, four ? (i & 1 ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i]);
                p += padded;
            }
        }
        return S_OK;
    }
};

}  // namespace

HRESULT OpenBmp(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    // The maker keeps its own share in the bytes and parses the header at each call, so moving the
    // header into a frame leaves nothing stale behind.
    auto maker = [bytes = std::move(bytes)](std::unique_ptr<FrameSource>* frame) -> HRESULT {
        BmpHeader header;
        HRESULT hr = ReadHeader(*bytes, &header);
        if (FAILED(hr))
            return hr;
        if (header.compression == kRle8 || header.compression == kRle4)
            return MakeFrame<BmpRle>(frame, bytes, std::move(header));
        return MakeFrame<BmpRows>(frame, bytes, std::move(header));
    };
    return SingleFrameContainer::Open(GUID_ContainerFormatBmp, std::move(maker), container);
}

}  // namespace sw::wic
