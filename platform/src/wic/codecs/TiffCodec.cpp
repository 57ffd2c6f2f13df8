// TIFF through libtiff, read from memory. Each directory is a frame. Layouts follow the built-in TIFF
// decoder: grey 1/2/4/8/16 bits and 32-bit float, RGB 8/16 bits and float, RGB with alpha (associated
// alpha gives the premultiplied formats), palette 1/2/4/8 bits, CMYK 8/16 bits with or without alpha;
// 1/2/4-bit RGB(A) is widened to 8 bits and WhiteIsZero grey is inverted. Two choices where that
// decoder's behaviour is not documented: 16-bit float samples give the half formats (16bppGrayHalf,
// 48bppRGBHalf, 64bppRGBAHalf, 64bppPRGBAHalf), and grey with alpha gives 32bppBGRA / 64bppRGBA.
// libtiff's messages are swallowed; its failures become the statuses of CodecErrors.h.
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"
#include "wic/ColorSpaceTags.h"
#include "wic/PixelFormatTable.h"

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace sw::wic {
namespace {

// The state behind libtiff's file callbacks: a borrowed block and a read position. The callbacks
// below receive a pointer to it as their `handle`.
struct MemoryFile {
    const ByteBlock* bytes;
    uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    // The position may lie past the end after a seek; that reads as end of file, and it also keeps
    // the subtraction below from wrapping.
    if (size <= 0 || file->position >= file->bytes->Size())
        return 0;
    // Reads are cut at the end of the block: asking for 100 bytes at position 950 of 1000 returns
    // 50, and libtiff sees the short count.
    const uint64_t n = std::min<uint64_t>(uint64_t(size), file->bytes->Size() - file->position);
    std::memcpy(out, file->bytes->Data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
}
// The file is opened for reading only, so a write is refused.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes->Size() : 0;
    // `offset` is unsigned, so a backward seek comes in as a very large number and works through
    // wrap-around. The result is not checked against the size; ReadProc() deals with positions
    // past the end.
    file->position = base + offset;
    return file->position;
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes->Size();
}
// Returning 1 tells libtiff that the file is mapped, so it can take data directly from the block
// instead of going through ReadProc(). The block therefore has to stay in place while the handle
// is open, and UnmapProc() has nothing to release.
int MapProc(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<BYTE*>(file->bytes->Data());
    *size = file->bytes->Size();
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}
// A nonzero return marks the message as handled, which stops libtiff from passing it on to its
// global handler.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Builds the number from its least significant byte up, which is the first byte in a little-endian
// file and the last in a big-endian one. Bytes 2A 00 (little) and 00 2A (big) both give 42.
uint64_t ReadUnsigned(const BYTE* p, int bytes, bool little) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[little ? i : bytes - 1 - i]) << (8 * i);
    return v;
}

// Writers often put the directory after the pixels, so a cut file loses it: that is the file ending
// early, not a bad header.
bool FirstDirectoryPastEnd(const ByteBlock& bytes) {
    const BYTE* d = bytes.Data();
    const bool little = d[0] == 'I';
    // Version 43 marks BigTIFF, which has a 16-byte header with an 8-byte directory offset at byte
    // 8. Classic TIFF has an 8-byte header with a 4-byte offset at byte 4.
    const bool big = ReadUnsigned(d + 2, 2, little) == 43;
    if (bytes.Size() < (big ? 16u : 8u))
        return true;
    return ReadUnsigned(d + (big ? 8 : 4), big ? 8 : 4, little) >= bytes.Size();
}

// An open libtiff handle over the file's bytes.
class TiffHandle {
  public:
    HRESULT Open(const ByteBlock& bytes) {
        // libtiff keeps the address of `m_file`, and `m_file` keeps the address of `bytes`. An
        // open TiffHandle must therefore not be moved or copied, and the block must outlive it.
        m_file.bytes = &bytes;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return E_OUTOFMEMORY;
        TIFFOpenOptionsSetErrorHandlerExtR(options, &Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &Quiet, nullptr);
        m_tiff = TIFFClientOpenExt("memory", "r", &m_file, &ReadProc, &WriteProc, &SeekProc, &CloseProc,
                                   &SizeProc, &MapProc, &UnmapProc, options);
        // The options are needed only during the open call, so they are freed whether it succeeded
        // or not.
        TIFFOpenOptionsFree(options);
        if (m_tiff)
            return S_OK;
        // libtiff reads the first directory while opening, so a null handle can mean a damaged
        // header or a directory that was cut off; the header's own offset tells the two apart.
        return FirstDirectoryPastEnd(bytes) ? WINCODEC_ERR_STREAMREAD : WINCODEC_ERR_BADHEADER;
    }
    // Members are destroyed after this body runs, so `m_file` is still there when TIFFClose()
    // calls back into it.
    ~TiffHandle() {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    TIFF* Get() const { return m_tiff; }

  private:
    MemoryFile m_file;
    TIFF* m_tiff = nullptr;
};

// How a raw row becomes a WIC row. kWiden also swaps red and blue, as its output is 8-bit BGR(A);
// kNone means that the bytes are copied as they are.
enum class Transform { kNone, kInvert, kSwapRB, kWiden, kGrayAlpha8, kGrayAlpha16 };

struct TiffLayout {
    GUID format = GUID_WICPixelFormatUndefined;
    Transform transform = Transform::kNone;
    uint16_t bitsPerSample = 0;
    uint16_t samples = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Bytes in one full-width row as libtiff delivers it, for tiled pictures too; it sizes the
    // scratch row and is the stride of the tile bands.
    uint64_t rawRowBytes = 0;
    bool tiled = false;
    std::vector<WICColor> palette;
    MetadataTable metadata;
};

// libtiff writes through a variadic pointer, so `T` must be exactly the type it uses for that tag;
// a wrong width would corrupt memory without a compiler error. `otherwise` is returned when the
// tag is absent and libtiff has no default for it.
template <typename T>
T Field(TIFF* tiff, uint32_t tag, T otherwise) {
    T value = otherwise;
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

// Picks the format by depth and alpha kind. Combinations without a match leave `format` undefined,
// and the last line turns that into the unsupported status, so a new depth needs only a branch
// that sets the format.
HRESULT ChooseRgbFormat(uint16_t bps, bool isFloat, bool alpha, bool associated, TiffLayout* l) {
    if (isFloat) {
        if (bps == 32)
            l->format = !alpha       ? GUID_WICPixelFormat96bppRGBFloat
                        : associated ? GUID_WICPixelFormat128bppPRGBAFloat
                                     : GUID_WICPixelFormat128bppRGBAFloat;
        if (bps == 16)
            l->format = !alpha       ? GUID_WICPixelFormat48bppRGBHalf
                        : associated ? GUID_WICPixelFormat64bppPRGBAHalf
                                     : GUID_WICPixelFormat64bppRGBAHalf;
    } else if (bps == 16) {
        l->format = !alpha       ? GUID_WICPixelFormat48bppRGB
                    : associated ? GUID_WICPixelFormat64bppPRGBA
                                 : GUID_WICPixelFormat64bppRGBA;
    } else if (bps == 8 || bps == 4 || bps == 2 || bps == 1) {
        l->format = !alpha       ? GUID_WICPixelFormat24bppBGR
                    : associated ? GUID_WICPixelFormat32bppPBGRA
                                 : GUID_WICPixelFormat32bppBGRA;
        // 16-bit and float formats keep RGB order and need no transform; the 8-bit ones are BGR.
        // Samples of 1, 2 and 4 bits are widened and swapped in a single pass.
        l->transform = bps == 8 ? Transform::kSwapRB : Transform::kWiden;
    }
    return l->format == GUID_WICPixelFormatUndefined ? WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT : S_OK;
}

HRESULT ChooseGrayFormat(uint16_t bps, bool isFloat, bool whiteIsZero, uint16_t samples, TiffLayout* l) {
    if (samples == 2) {
        // The two grey-alpha transforms copy the grey level unchanged and know only integer
        // samples of 8 or 16 bits, so inverted and float files are turned away.
        if (isFloat || whiteIsZero)
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        if (bps == 8)
            l->format = GUID_WICPixelFormat32bppBGRA, l->transform = Transform::kGrayAlpha8;
        if (bps == 16)
            l->format = GUID_WICPixelFormat64bppRGBA, l->transform = Transform::kGrayAlpha16;
    } else if (isFloat) {
        if (whiteIsZero)
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        if (bps == 32)
            l->format = GUID_WICPixelFormat32bppGrayFloat;
        if (bps == 16)
            l->format = GUID_WICPixelFormat16bppGrayHalf;
    } else {
        switch (bps) {
            case 1:
                l->format = GUID_WICPixelFormatBlackWhite;
                break;
            case 2:
                l->format = GUID_WICPixelFormat2bppGray;
                break;
            case 4:
                l->format = GUID_WICPixelFormat4bppGray;
                break;
            case 8:
                l->format = GUID_WICPixelFormat8bppGray;
                break;
            case 16:
                l->format = GUID_WICPixelFormat16bppGray;
                break;
            default:
                break;
        }
        // The WIC grey formats count up from black, so WhiteIsZero samples are inverted when rows
        // are rearranged; the format itself is the same for both kinds.
        if (whiteIsZero)
            l->transform = Transform::kInvert;
    }
    return l->format == GUID_WICPixelFormatUndefined ? WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT : S_OK;
}

HRESULT ReadPalette(TIFF* tiff, uint16_t bps, TiffLayout* l) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The three arrays belong to libtiff and must not be freed here; their entries are copied into
    // the layout's own palette. A palette image without a colour map cannot be shown, so that is a
    // bad header.
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1)
        return WINCODEC_ERR_BADHEADER;
    // 16-bit colour-map entries keep their high byte.
    const auto narrow = [](uint16_t v) { return WICColor(v >> 8); };
    for (uint32_t i = 0; i < (1u << bps); ++i)
        l->palette.push_back(0xFF000000u | narrow(red[i]) << 16 | narrow(green[i]) << 8 | narrow(blue[i]));
    const GUID* indexed = IndexedFormat(bps);
    if (!indexed)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    l->format = *indexed;
    return S_OK;
}

void ReadMetadata(TIFF* tiff, const ByteBlock& bytes, MetadataTable* table) {
    table->container = GUID_ContainerFormatTiff;
    // The Exif directory is looked up starting from the current directory's offset in the file, so
    // the wanted frame must already be selected on `tiff`.
    const std::optional<uint16_t> exif =
        ExifColorSpace(bytes.Data(), bytes.Size(), TIFFCurrentDirOffset(tiff));
    std::optional<uint16_t> xmp;
    uint32_t length = 0;
    const char* packet = nullptr;
    // The packet is libtiff's memory and is passed on with its length, so nothing here relies on a
    // terminating zero.
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &length, &packet) == 1 && packet)
        xmp = XmpColorSpace(packet, length);
    AddColorSpace(table, L"/ifd/exif/{ushort=40961}", exif, xmp);
}

// Describes the directory that is current on `tiff`, so TIFFSetDirectory() must come first. It
// validates the tags, picks format and transform from the photometric tag, and then takes the row
// size and the metadata. A failure can leave `l` partly filled.
HRESULT ReadLayout(TIFF* tiff, const ByteBlock& bytes, TiffLayout* l) {
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l->width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l->height) != 1)
        return WINCODEC_ERR_BADHEADER;
    l->bitsPerSample = Field<uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    l->samples = Field<uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t sampleFormat = Field<uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    const uint16_t planar = Field<uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint16_t photometric = 0;
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        return WINCODEC_ERR_BADHEADER;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // The result needs no check: if the tag is missing, `extraCount` stays 0 and the alpha, if
    // there is any, is treated as not premultiplied.
    TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool associated = extraCount > 0 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;

    // Separate planes would need their rows merged, which the row code does not do. With one
    // sample per pixel both arrangements are the same, so the tag does not matter there.
    if (planar != PLANARCONFIG_CONTIG && l->samples > 1)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_IEEEFP)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const bool isFloat = sampleFormat == SAMPLEFORMAT_IEEEFP;
    if (isFloat && l->bitsPerSample != 16 && l->bitsPerSample != 32)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;

    // Starts as unsupported, so a case that breaks out early, or a photometric value not listed,
    // fails without further code.
    HRESULT hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const uint16_t bps = l->bitsPerSample;
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            if (l->samples <= 2)
                hr = ChooseGrayFormat(bps, isFloat, photometric == PHOTOMETRIC_MINISWHITE, l->samples, l);
            break;
        case PHOTOMETRIC_YCBCR:
            // JPEG-compressed YCbCr is handed over as RGB by libtiff; other YCbCr files are not decoded.
            if (Field<uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != COMPRESSION_JPEG ||
                l->samples != 3)
                break;
            // Must happen before the row size is taken below: it makes libtiff return full RGB
            // rows, while the size of plain YCbCr rows depends on the chroma subsampling.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            hr = ChooseRgbFormat(bps, false, false, false, l);
            break;
        case PHOTOMETRIC_RGB:
            // A fourth sample is taken as alpha whatever its declared kind. Only
            // EXTRASAMPLE_ASSOCALPHA selects the premultiplied formats.
            if (l->samples == 3 || l->samples == 4)
                hr = ChooseRgbFormat(bps, isFloat, l->samples == 4, associated, l);
            break;
        case PHOTOMETRIC_PALETTE:
            if (l->samples == 1 && !isFloat)
                hr = ReadPalette(tiff, bps, l);
            break;
        case PHOTOMETRIC_SEPARATED:
            // Separated images may use inks other than CMYK, for which there is no matching format
            // here; a file without the tag counts as CMYK.
            if (isFloat || Field<uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK)
                break;
            if (l->samples == 4 && bps == 8)
                l->format = GUID_WICPixelFormat32bppCMYK;
            if (l->samples == 4 && bps == 16)
                l->format = GUID_WICPixelFormat64bppCMYK;
            if (l->samples == 5 && bps == 8)
                l->format = GUID_WICPixelFormat40bppCMYKAlpha;
            if (l->samples == 5 && bps == 16)
                l->format = GUID_WICPixelFormat80bppCMYKAlpha;
            if (l->format != GUID_WICPixelFormatUndefined)
                hr = S_OK;
            break;
        default:
            break;
    }
    if (FAILED(hr))
        return hr;
    l->tiled = TIFFIsTiled(tiff);
    // Taken after the colour mode is set, so it matches the rows that will really be read. For 300
    // pixels of 1-bit grey it is 38 bytes.
    l->rawRowBytes = TIFFScanlineSize64(tiff);
    if (l->rawRowBytes == 0)
        return WINCODEC_ERR_BADHEADER;
    ReadMetadata(tiff, bytes, &l->metadata);
    return S_OK;
}

// Sample `i` of a row of `bits`-bit samples, widened to 8 bits.
BYTE Widened(const BYTE* raw, uint64_t i, uint16_t bits) {
    // Samples are packed from the high bit down and `i` counts from the start of the row. With
    // 4-bit samples, i = 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, so the low half. A
    // value of 10 widens to 10 * 255 / 15 = 170. Depths must divide 8, or a sample could straddle
    // two bytes.
    const uint64_t bit = i * bits;
    const UINT v = (raw[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
    return static_cast<BYTE>(v * 255 / ((1u << bits) - 1));
}

// `raw` has to start at the left edge of a full row, as the transforms find each pixel by its
// index from there. It must not overlap `out`.
void Rearrange(const TiffLayout& l, const BYTE* raw, BYTE* out, UINT outBytes) {
    switch (l.transform) {
        case Transform::kNone:
            std::memcpy(out, raw, outBytes);
            break;
        case Transform::kInvert:
            // libtiff has already put 16-bit samples into the machine's byte order, so they can be
            // treated as numbers. memcpy avoids any need for the row to be aligned.
            if (l.bitsPerSample == 16) {
                for (UINT i = 0; i < outBytes; i += 2) {
                    uint16_t v;
                    std::memcpy(&v, raw + i, 2);
                    v = static_cast<uint16_t>(0xFFFF - v);
                    std::memcpy(out + i, &v, 2);
                }
            } else {
                // Flipping all bits inverts every packed sample at once, whatever its depth: the
                // 2-bit level 1 (01) becomes 2 (10), which is 3 - 1.
                for (UINT i = 0; i < outBytes; ++i) out[i] = static_cast<BYTE>(~raw[i]);
            }
            break;
        case Transform::kSwapRB:
        case Transform::kWiden:
            for (uint32_t x = 0; x < l.width; ++x) {
                // Four entries are enough because ReadLayout() gives these two transforms only to
                // pixels of 3 or 4 samples. The pixel is gathered in full before it is written out
                // in BGR order.
                BYTE px[4];
                for (uint16_t s = 0; s < l.samples; ++s) {
                    const uint64_t i = uint64_t(x) * l.samples + s;
                    px[s] = l.transform == Transform::kSwapRB ? raw[i] : Widened(raw, i, l.bitsPerSample);
                }
                BYTE* o = out + size_t(x) * l.samples;
                o[0] = px[2], o[1] = px[1], o[2] = px[0];
                if (l.samples == 4)
                    o[3] = px[3];
            }
            break;
        case Transform::kGrayAlpha8:
            for (uint32_t x = 0; x < l.width; ++x) {
                BYTE* o = out + size_t(x) * 4;
                o[0] = o[1] = o[2] = raw[x * 2];
                o[3] = raw[x * 2 + 1];
            }
            break;
        case Transform::kGrayAlpha16:
            for (uint32_t x = 0; x < l.width; ++x) {
                BYTE* o = out + size_t(x) * 8;
                // The grey sample goes to bytes 0, 2 and 4 of the 8-byte pixel and the alpha to
                // byte 6, both in machine byte order as libtiff delivered them.
                for (int c = 0; c < 3; ++c) std::memcpy(o + c * 2, raw + size_t(x) * 4, 2);
                std::memcpy(o + 6, raw + size_t(x) * 4 + 2, 2);
            }
            break;
    }
}

// What strips and tiles share: the directory's place in the file, its layout, palette and metadata.
template <typename Source>
class TiffFrame : public Source {
  public:
    HRESULT Init() { return this->SetInfo(m_layout.width, m_layout.height, m_layout.format); }
    HRESULT Palette(std::vector<WICColor>* colors) const override {
        if (m_layout.palette.empty())
            return WINCODEC_ERR_PALETTEUNAVAILABLE;
        *colors = m_layout.palette;
        return S_OK;
    }
    const MetadataTable* Metadata() const override { return &m_layout.metadata; }

  protected:
    TiffFrame(std::shared_ptr<const ByteBlock> bytes, UINT index, TiffLayout layout)
        : m_bytes(std::move(bytes)), m_index(index), m_layout(std::move(layout)) {}
    // Gives the frame a libtiff handle of its own, set to its own directory. The container's
    // handle moves whenever another frame is opened, so sharing it would disturb a decode in
    // progress. The handle lives on the heap and keeps its address, as libtiff requires.
    HRESULT Reopen() {
        m_handle = std::make_unique<TiffHandle>();
        HRESULT hr = m_handle->Open(*m_bytes);
        if (FAILED(hr))
            return hr;
        if (!TIFFSetDirectory(m_handle->Get(), static_cast<tdir_t>(m_index)))
            return WINCODEC_ERR_BADHEADER;
        // The colour mode is a setting of the handle and is not stored in the file, so the choice
        // made in ReadLayout() has to be repeated here. Without it the rows would not match
        // `rawRowBytes`. If the tag cannot be read, `photometric` stays 0 and nothing is set.
        if (m_layout.transform == Transform::kSwapRB || m_layout.format == GUID_WICPixelFormat24bppBGR) {
            uint16_t photometric = 0;
            TIFFGetField(m_handle->Get(), TIFFTAG_PHOTOMETRIC, &photometric);
            if (photometric == PHOTOMETRIC_YCBCR)
                TIFFSetField(m_handle->Get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        try {
            m_raw.resize(m_layout.rawRowBytes);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // A strip or tile that runs past the end of the file means the file was cut short.
    HRESULT RowFailure() const {
        TIFF* tiff = m_handle->Get();
        const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
        // Looks at all strips or tiles, not just the one that failed, so a single one reaching
        // past the end is enough to report a cut file. It runs only after a failed read and costs
        // good files nothing.
        for (uint32_t i = 0; i < count; ++i) {
            if (TIFFGetStrileOffset(tiff, i) + TIFFGetStrileByteCount(tiff, i) > m_bytes->Size())
                return WINCODEC_ERR_STREAMREAD;
        }
        return WINCODEC_ERR_BADIMAGE;
    }

    std::shared_ptr<const ByteBlock> m_bytes;
    UINT m_index;
    TiffLayout m_layout;
    std::unique_ptr<TiffHandle> m_handle;
    std::vector<BYTE> m_raw;
};

class TiffStrips final : public TiffFrame<SequentialFrameSource> {
  public:
    TiffStrips(std::shared_ptr<const ByteBlock> bytes, UINT index, TiffLayout layout)
        : TiffFrame(std::move(bytes), index, std::move(layout)) {}

  private:
    HRESULT Restart() override {
        // The row counter and the fresh handle have to start over together, since libtiff reads
        // compressed strips in rising row order.
        m_row = 0;
        return Reopen();
    }
    HRESULT DecodeNextRow(BYTE* out) override {
        if (TIFFReadScanline(m_handle->Get(), m_raw.data(), m_row, 0) < 0)
            return RowFailure();
        // Counted only after a successful read. `m_raw` is at least one scanline long because
        // Reopen() sized it from the same libtiff row size.
        ++m_row;
        Rearrange(m_layout, m_raw.data(), out, RowBytes());
        return S_OK;
    }
    uint32_t m_row = 0;
};

class TiffTiles final : public TiffFrame<CachedFrameSource> {
  public:
    TiffTiles(std::shared_ptr<const ByteBlock> bytes, UINT index, TiffLayout layout)
        : TiffFrame(std::move(bytes), index, std::move(layout)) {}

  private:
    // One band of tile rows at a time: read its tiles, place their rows, rearrange the band's rows.
    HRESULT DecodeAll(BYTE* pixels) override {
        HRESULT hr = Reopen();
        if (FAILED(hr))
            return hr;
        TIFF* tiff = m_handle->Get();
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const uint64_t tileBytes = TIFFTileSize64(tiff);
        const uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
        // The two tile sizes are the steps of the loops below, so a zero would keep them from ever
        // ending.
        if (!tileWidth || !tileHeight || !tileBytes || !tileRowBytes)
            return WINCODEC_ERR_BADHEADER;
        std::vector<BYTE> tile, band;
        try {
            tile.resize(tileBytes);
            band.resize(m_layout.rawRowBytes * tileHeight);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        const uint64_t pixelBits = uint64_t(m_layout.bitsPerSample) * m_layout.samples;
        for (uint32_t y = 0; y < m_layout.height; y += tileHeight) {
            // The last band may be shorter than a tile: height 300 with 256-row tiles leaves 44
            // rows, and the padding rows below them are not copied.
            const uint32_t rows = std::min(tileHeight, m_layout.height - y);
            for (uint32_t x = 0; x < m_layout.width; x += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), x, y, 0, 0) < 0)
                    return RowFailure();
                // TIFF asks for tile widths in multiples of 16, which puts each tile at a whole
                // byte even for 1-bit samples: x = 256 gives offset 32.
                const uint64_t offset = x * pixelBits / 8;
                // Tiles at the right edge are padded to full width, so the copy is cut at the
                // row's end. With 1-bit pixels, width 300 and 256-wide tiles, the second tile
                // supplies min(32, 38 - 32) = 6 bytes; copying all 32 would run into the next row.
                const uint64_t bytes = std::min<uint64_t>(tileRowBytes, m_layout.rawRowBytes - offset);
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(band.data() + r * m_layout.rawRowBytes + offset,
                                tile.data() + r * tileRowBytes, bytes);
            }
            // Waits until all tiles of the band are in place, because Rearrange() needs whole
            // rows.
            for (uint32_t r = 0; r < rows; ++r)
                Rearrange(m_layout, band.data() + r * m_layout.rawRowBytes,
                          pixels + size_t(y + r) * RowBytes(), RowBytes());
        }
        return S_OK;
    }
};

class TiffContainer final : public ContainerSource {
  public:
    explicit TiffContainer(std::shared_ptr<const ByteBlock> bytes) : m_bytes(std::move(bytes)) {}
    // Has to succeed before the other methods are used, as they pass the handle to libtiff without
    // checking it.
    HRESULT Open() { return m_handle.Open(*m_bytes); }

    const GUID& ContainerFormat() const override { return GUID_ContainerFormatTiff; }
    HRESULT FrameCount(UINT* count) override {
        *count = TIFFNumberOfDirectories(m_handle.Get());
        return S_OK;
    }
    HRESULT OpenFrame(UINT index, std::unique_ptr<FrameSource>* frame) override {
        TIFF* tiff = m_handle.Get();
        if (index >= TIFFNumberOfDirectories(tiff))
            return WINCODEC_ERR_FRAMEMISSING;
        // Selects the directory on the container's own handle so that ReadLayout() can describe
        // it. The frame gets only the bytes, the index and the layout, so later calls here do not
        // affect it.
        if (!TIFFSetDirectory(tiff, static_cast<tdir_t>(index)))
            return WINCODEC_ERR_BADHEADER;
        TiffLayout layout;
        HRESULT hr = ReadLayout(tiff, *m_bytes, &layout);
        if (FAILED(hr))
            return hr;
        // libtiff reads tiled files only tile by tile, so they are decoded whole into a cache;
        // strips can be decoded row by row.
        if (layout.tiled)
            return MakeFrame<TiffTiles>(frame, m_bytes, index, std::move(layout));
        return MakeFrame<TiffStrips>(frame, m_bytes, index, std::move(layout));
    }

  private:
    // Declared before the handle so that it is destroyed after it: closing the handle must still
    // find the bytes in place.
    std::shared_ptr<const ByteBlock> m_bytes;
    TiffHandle m_handle;
};

}  // namespace

HRESULT OpenTiff(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    auto tiff = std::make_unique<TiffContainer>(std::move(bytes));
    HRESULT hr = tiff->Open();
    if (FAILED(hr))
        return hr;
    // Opened only to make a file with an unusable first frame fail here. The frame is then
    // dropped, and OpenFrame(0) builds it again when asked. Later directories are not checked
    // until they are opened.
    std::unique_ptr<FrameSource> first;
    hr = tiff->OpenFrame(0, &first);
    if (FAILED(hr))
        return hr;
    *container = std::move(tiff);
    return S_OK;
}

}  // namespace sw::wic
