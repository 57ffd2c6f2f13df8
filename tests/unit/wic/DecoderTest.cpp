// The decoders beyond what the loader's pixel tests reach: header variants, damaged headers, frames,
// metadata readers, CopyPixels rectangles and arguments, streams.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"
#include "support/TestSupport.h"

namespace {

using wictest::ComPtr;
using wictest::Decoded;
using wictest::Factory;

// The directory is created on the first call and shared by all tests of the process. Tests that
// use the same name overwrite each other's file, so a name must be distinct unless rewriting is
// intended.
std::string Temp(const std::string& name) {
    static vrdtest::TempDir dir;
    return dir.file(name);
}

// What MakeBmp writes. The defaults give a 1 x 1 uncompressed 24-bit picture without pixel data.
// The case tables fill it by position, so a new field belongs at the end, or every table must
// change.
struct BmpFileDescription {
    // Chooses the layout: 12 is the core header with 16-bit sizes, 40 the info header, anything
    // larger is the info header extended with masks and zeros.
    uint32_t headerSize = 40;
    // Signed because a negative height marks rows stored top-down.
    int32_t width = 1, height = 1;
    uint16_t bitCount = 24;
    // The BMP codes: 0 is uncompressed, 1 is RLE8, 3 is bit fields, 4 is an embedded JPEG. Not
    // written for a 12-byte header, which has no such field.
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0xRRGGBB
    std::vector<uint32_t> masks;    // written after a 40-byte header, or inside a larger one
    // Copied to the file as it is. The cases must supply the padding of each row to 4 bytes and
    // the bottom-up order themselves.
    std::vector<uint8_t> pixels;
};

// Collects info header, masks and palette in `info` first, because the file header in front of
// them needs their total size for the pixel offset. Nothing is validated, which lets the rejection
// tests write headers that make no sense.
std::vector<uint8_t> MakeBmp(const BmpFileDescription& s) {
    std::vector<uint8_t> info;
    if (s.headerSize == 12) {
        wictest::PutLe32(info, 12);
        wictest::PutLe16(info, uint32_t(s.width));
        wictest::PutLe16(info, uint32_t(s.height));
        wictest::PutLe16(info, 1);
        wictest::PutLe16(info, s.bitCount);
    } else {
        for (uint32_t v : {s.headerSize, uint32_t(s.width), uint32_t(s.height)}) wictest::PutLe32(info, v);
        wictest::PutLe16(info, 1);
        wictest::PutLe16(info, s.bitCount);
        // Compression, image size, two resolutions, colours used, important colours. Only the
        // compression and the palette size carry a value.
        for (uint32_t v : {s.compression, 0u, 0u, 0u, uint32_t(s.palette.size()), 0u})
            wictest::PutLe32(info, v);
        if (s.headerSize > 40) {
            // In a larger header the masks lie inside it, from byte 40 on, and the resize fills
            // the rest with zeros. They must fit in headerSize - 40 bytes, or the resize would cut
            // them off: four masks just fill a 56-byte header.
            for (uint32_t m : s.masks) wictest::PutLe32(info, m);
            info.resize(s.headerSize, 0);
        } else {
            // Behind a 40-byte header the masks are extra bytes between header and palette. They
            // count towards the pixel offset: with three masks and no palette it is 14 + 40 + 12 =
            // 66.
            for (uint32_t m : s.masks) wictest::PutLe32(info, m);
        }
    }
    for (uint32_t c : s.palette) {
        // Blue first: 0x112233 is stored as 33 22 11, followed by a zero byte except under a core
        // header, whose entries have three bytes.
        info.push_back(uint8_t(c));
        info.push_back(uint8_t(c >> 8));
        info.push_back(uint8_t(c >> 16));
        if (s.headerSize != 12)
            info.push_back(0);
    }
    std::vector<uint8_t> file = {'B', 'M'};
    // The file header is 14 bytes: the two letters, then file size, a reserved zero and the pixel
    // offset. For core_24 these are 14 + 12 + 8 = 34 and 14 + 12 = 26.
    wictest::PutLe32(file, uint32_t(14 + info.size() + s.pixels.size()));
    wictest::PutLe32(file, 0);
    wictest::PutLe32(file, uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// Returns the decoder's result unchecked, so the same helper serves tests that expect success and
// tests that expect a certain error. An existing file of that name is replaced.
HRESULT DecodeBytes(const std::string& name, const std::vector<uint8_t>& bytes, Decoded* decoded) {
    const std::string file = Temp(name);
    wictest::WriteBytes(file, bytes);
    return wictest::DecodeFile(file, decoded);
}

TEST(BmpDecoderTest, ReadsEveryHeaderLayout) {
    struct Case {
        const char* name;
        BmpFileDescription fileDesc;
        GUID format;
        // Without the file's row padding: the 3-byte rows of core_24 take 4 bytes each in the file
        // and 3 here.
        std::vector<uint8_t> rows;  // expected native rows, top first
    };
    // The literal in the rle8 stream has a count byte of 3, with indices 2, 0, 0 and a padding
    // byte. The run and the delta have moved to column 3 of 4, so only index 2 lands in the
    // picture and the rest falls beyond the row. Drawn pixels get 0xFF as fourth byte, skipped
    // ones stay all zero. The stream fills the bottom row, which therefore comes second in the
    // expected bytes.
    const Case cases[] = {
        // Core header, 24-bit, stored bottom-up: rows come back swapped.
        {"core_24",
         {12, 1, 2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}},
         GUID_WICPixelFormat24bppBGR,
         {4, 5, 6, 1, 2, 3}},
        // Negative height: stored top-down.
        {"top_down_24",
         {40, 1, -2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}},
         GUID_WICPixelFormat24bppBGR,
         {1, 2, 3, 4, 5, 6}},
        {"indexed_2bit",
         {40, 5, 1, 2, 0, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}, {}, {0x1B, 0x40, 0, 0}},
         GUID_WICPixelFormat2bppIndexed,
         {0x1B, 0x40}},
        {"v5_32bit_rgb",
         {124, 1, 1, 32, 0, {}, {}, {1, 2, 3, 4}},
         GUID_WICPixelFormat32bppBGRA,
         {1, 2, 3, 4}},
        {"bitfields_565_in_v3",
         {56, 1, 1, 16, 3, {}, {0xF800, 0x07E0, 0x001F, 0}, {0x34, 0x12, 0, 0}},
         GUID_WICPixelFormat16bppBGR565,
         {0x34, 0x12}},
        {"bitfields_555_after_info",
         {40, 1, 1, 16, 3, {}, {0x7C00, 0x03E0, 0x001F}, {0x34, 0x12, 0, 0}},
         GUID_WICPixelFormat16bppBGR555,
         {0x34, 0x12}},
        // RLE8: a run of 2 of index 1, a delta of (1, 0), a literal of 1 pixel (index 2), end of line;
        // second line: end of bitmap. Unset pixels stay zero. Bottom-up.
        {"rle8",
         {40,
          4,
          2,
          8,
          1,
          {0x000000, 0x112233, 0x445566},
          {},
          {2, 1, 0, 2, 1, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 1}},
         GUID_WICPixelFormat32bppBGR,
         {0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,
          0x33, 0x22, 0x11, 0xFF, 0x33, 0x22, 0x11, 0xFF, 0, 0, 0, 0, 0x66, 0x55, 0x44, 0xFF}},
    };
    for (const Case& c : cases) {
        Decoded decoded;
        ASSERT_EQ(DecodeBytes(std::string(c.name) + ".bmp", MakeBmp(c.fileDesc), &decoded), S_OK) << c.name;
        // Compared by name so that a failure prints readable formats instead of raw GUIDs.
        EXPECT_EQ(wictest::FormatName(decoded.format), wictest::FormatName(c.format)) << c.name;
        EXPECT_EQ(decoded.pixels, c.rows) << c.name;
    }
}

TEST(BmpDecoderTest, RejectsWhatItCannotDecode) {
    // The expected codes separate three kinds of failure: a header that makes no sense, a valid
    // header for a format that is not supported (4-4-4 masks, embedded JPEG), and data that ends
    // too early. rows_missing declares 100 rows of 300 bytes and supplies 4 bytes; rle_cut ends
    // after a run's count, before its index.
    const struct {
        const char* name;
        BmpFileDescription fileDesc;
        HRESULT expected;
    } cases[] = {
        {"odd_header_size", {44, 1, 1, 24, 0, {}, {}, {0, 0, 0, 0}}, WINCODEC_ERR_BADHEADER},
        {"odd_masks",
         {40, 1, 1, 16, 3, {}, {0x0F00, 0x00F0, 0x000F}, {0, 0, 0, 0}},
         WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT},
        {"jpeg_inside", {40, 1, 1, 24, 4, {}, {}, {0, 0, 0, 0}}, WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT},
        {"zero_width", {40, 0, 1, 24, 0, {}, {}, {0, 0, 0, 0}}, WINCODEC_ERR_BADHEADER},
        {"rows_missing", {40, 100, 100, 24, 0, {}, {}, {0, 0, 0, 0}}, WINCODEC_ERR_STREAMREAD},
        {"rle_cut", {40, 4, 2, 8, 1, {0}, {}, {2}}, WINCODEC_ERR_STREAMREAD},
    };
    for (const auto& c : cases) {
        Decoded decoded;
        EXPECT_EQ(DecodeBytes(std::string(c.name) + ".bmp", MakeBmp(c.fileDesc), &decoded), c.expected)
            << c.name;
    }
}

TEST(PngDecoderTest, RejectsImpossibleTypeAndDepthPairs) {
    // Starts from a valid 8-bit file and damages it afterwards, so that the bit depth is the only
    // thing wrong with it.
    const std::string file = Temp("rgb4.png");
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 2, fileDesc.height = 1, fileDesc.colorType = 2, fileDesc.bitDepth = 8;
    fileDesc.rows.assign(6, 1);
    wictest::WritePng(file, fileDesc);
    // RGB at 4 bits does not exist.
    std::vector<uint8_t> png = wictest::ReadBytes(file);
    // The bit depth byte: 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of width and
    // 4 of height come before it.
    png[24] = 4;
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
    // stored high byte first at 12 + 17 = 29. Without the new value the file could be refused for
    // its checksum, and the type and depth check would go untested.
    const uint32_t crc = wictest::Crc32(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    Decoded decoded;
    EXPECT_EQ(DecodeBytes("rgb4.png", png, &decoded), WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
}

// Interlaced files are decoded whole and deinterlaced, sub-byte samples included.
TEST(PngDecoderTest, InterlacedEqualsProgressive) {
    // 13 x 11 is no multiple of the 8 x 8 Adam7 tile, so the passes end in partial tiles, and at
    // 1, 2 and 4 bits the rows end inside a byte.
    for (uint8_t depth : {1, 2, 4, 8}) {
        wictest::PngFileDescription fileDesc;
        fileDesc.width = 13, fileDesc.height = 11, fileDesc.colorType = 3, fileDesc.bitDepth = depth;
        // One colour for each index the depth can express, so no pixel refers past the palette.
        for (uint32_t i = 0; i < (1u << depth); ++i) fileDesc.palette.push_back(i * 0x030201);
        // Depends on y and the byte position only, so both files get the same picture. The bits
        // after the last pixel are cleared: at 1 bit, 13 pixels leave 5 bits in the second byte
        // and the mask is 0xF8. Interlacing carries pixels, not these spare bits, so leftovers in
        // the plain file would make the comparison fail.
        fileDesc.rowMaker = [=](uint32_t y, uint8_t* row) {
            for (size_t i = 0; i < size_t(13 * depth + 7) / 8; ++i) row[i] = uint8_t(y * 31 + i * 17);
            if ((13 * depth) % 8)
                row[(13 * depth) / 8] &= uint8_t(0xFF << (8 - (13 * depth) % 8));
        };
        const std::string plain = Temp("plain.png"), interlaced = Temp("adam7.png");
        wictest::WritePng(plain, fileDesc);
        fileDesc.interlaced = true;
        wictest::WritePng(interlaced, fileDesc);
        Decoded a, b;
        ASSERT_EQ(wictest::DecodeFile(plain, &a), S_OK);
        ASSERT_EQ(wictest::DecodeFile(interlaced, &b), S_OK);
        EXPECT_EQ(a.pixels, b.pixels) << int(depth) << "-bit";
    }
}

// Two steps that can fail, with one result: `hr` is that of the reader if there is none, otherwise
// that of the name lookup. In the first case `value` is not touched, so callers must look at `hr`
// before they read it.
std::string Query(IWICBitmapFrameDecode* frame, const wchar_t* name, HRESULT* hr, PROPVARIANT* value) {
    ComPtr<IWICMetadataQueryReader> reader;
    *hr = frame->GetMetadataQueryReader(&reader);
    if (FAILED(*hr))
        return "no reader";
    *hr = reader->GetMetadataByName(name, value);
    return "";
}

TEST(MetadataTest, ReadersAnswerTheLoadersNames) {
    const std::string png = Temp("meta.png");
    wictest::PngFileDescription fileDesc;
    fileDesc.rows = {0};
    fileDesc.srgbIntent = 2;
    // PNG stores gamma times 100000, so this is 1 / 2.2. The reader must return the stored
    // integer, not a fraction.
    fileDesc.gamma = 45455;
    wictest::WritePng(png, fileDesc);
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(wictest::OpenFrame(png, &frame), S_OK);
    ComPtr<IWICMetadataQueryReader> reader;
    ASSERT_EQ(frame->GetMetadataQueryReader(&reader), S_OK);
    GUID container;
    reader->GetContainerFormat(&container);
    EXPECT_TRUE(container == GUID_ContainerFormatPng);
    PROPVARIANT value;
    // Must come before the first lookup: the variant is plain memory, and its type field would
    // otherwise be undefined.
    PropVariantInit(&value);
    ASSERT_EQ(reader->GetMetadataByName(L"/sRGB/RenderingIntent", &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI1);
    EXPECT_EQ(value.bVal, 2);
    ASSERT_EQ(reader->GetMetadataByName(L"/gama/imagegamma", &value), S_OK);  // names ignore case
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 45455u);
    EXPECT_EQ(reader->GetMetadataByName(L"/gAMA/ImageGamma", nullptr), S_OK);  // existence only
    // The file was written without this chunk. The reader exists, so the answer is a missing
    // property, not a missing reader.
    EXPECT_EQ(reader->GetMetadataByName(L"/cHRM/WhitePointX", &value), WINCODEC_ERR_PROPERTYNOTFOUND);
    PropVariantClear(&value);
}

TEST(MetadataTest, ContainersWithoutColourSpace) {
    SKIP_WITHOUT_MAGICK();
    const std::string bmp = Temp("plain.bmp"), gif = Temp("plain.gif"), jpg = Temp("exif.jpg");
    wictest::MagickMake({"rose:", "BMP3:" + bmp});
    wictest::MagickMake({"rose:", "GIF:" + gif});
    wictest::MagickMake({"rose:", "-strip", "JPG:" + jpg});
    // Writes the value 0xFFFF, which EXIF uses for an uncalibrated colour space, over the stripped
    // JPEG. Stripping first leaves no other profile or EXIF block to answer the query.
    wictest::WriteBytes(jpg, wictest::WithExifColorSpace(wictest::ReadBytes(jpg), 0xFFFF));

    PROPVARIANT value;
    PropVariantInit(&value);
    HRESULT hr;
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(wictest::OpenFrame(bmp, &frame), S_OK);
    Query(frame.Get(), L"System.Image.ColorSpace", &hr, &value);
    EXPECT_EQ(hr, WINCODEC_ERR_UNSUPPORTEDOPERATION);  // BMP has no reader at all

    ASSERT_EQ(wictest::OpenFrame(gif, &frame), S_OK);
    Query(frame.Get(), L"System.Image.ColorSpace", &hr, &value);
    // Unlike BMP, a GIF frame does have a reader; it just holds no such item. The two error codes
    // must stay distinct.
    EXPECT_EQ(hr, WINCODEC_ERR_PROPERTYNOTFOUND);

    ASSERT_EQ(wictest::OpenFrame(jpg, &frame), S_OK);
    // The general property name and the explicit path must lead to the same entry: 40961 is
    // 0xA001, the EXIF tag for the colour space.
    for (const wchar_t* name : {L"System.Image.ColorSpace", L"/app1/ifd/exif/{ushort=40961}"}) {
        Query(frame.Get(), name, &hr, &value);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(value.vt, VT_UI2);
        EXPECT_EQ(value.uiVal, 0xFFFF);
    }
}

// EXIF blocks whose offsets point anywhere: no item, no crash.
TEST(MetadataTest, HostileExifIsIgnored) {
    SKIP_WITHOUT_MAGICK();
    const std::string jpg = Temp("hostile.jpg");
    wictest::MagickMake({"rose:", "-strip", "JPG:" + jpg});
    const std::vector<uint8_t> clean = wictest::ReadBytes(jpg);
    const std::vector<uint8_t> good = wictest::WithExifColorSpace(clean, 1);
    // File offsets: "Exif\0\0" at 6, TIFF header at 12 (first directory offset at 16), IFD0 at 20 with
    // the orientation entry, then the EXIF pointer entry at 34 (type at 36, value at 42).
    const std::vector<std::pair<size_t, uint8_t>> patches = {{16, 0xF0}, {19, 0x7F}, {36, 2}, {45, 0x7F}};
    // Each round damages one byte of a good block: the first two hit the offset of the first
    // directory, the third the type of the EXIF pointer entry, the last the offset that entry
    // holds.
    for (const auto& [at, byte] : patches) {
        // A fresh copy each time, so the damages do not add up.
        std::vector<uint8_t> bad = good;
        bad[at] = byte;
        wictest::WriteBytes(jpg, bad);
        ComPtr<IWICBitmapFrameDecode> frame;
        // Bad metadata must not cost the picture: the frame still opens, and only the lookup comes
        // back empty.
        ASSERT_EQ(wictest::OpenFrame(jpg, &frame), S_OK) << at;
        PROPVARIANT value;
        PropVariantInit(&value);
        HRESULT hr;
        Query(frame.Get(), L"System.Image.ColorSpace", &hr, &value);
        EXPECT_EQ(hr, WINCODEC_ERR_PROPERTYNOTFOUND) << at;
    }
}

TEST(FrameTest, GifFramesKeepTheirOwnSize) {
    SKIP_WITHOUT_MAGICK();
    const std::string gif = Temp("sizes.gif");
    wictest::MagickMake({"-size", "8x6", "xc:red", "(", "-size", "3x2", "xc:blue", ")", gif});
    ComPtr<IWICBitmapDecoder> decoder;
    // Widens byte by byte, which is right only for ASCII paths.
    const std::wstring wide(gif.begin(), gif.end());
    ASSERT_EQ(Factory()->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &decoder),
              S_OK);
    UINT count = 0;
    ASSERT_EQ(decoder->GetFrameCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    Decoded second;
    // Frame 1 is the second picture. It must report its own 3 x 2, not the 8 x 6 of the first.
    ASSERT_EQ(wictest::DecodeFile(gif, &second, 1), S_OK);
    EXPECT_EQ(second.width, 3u);
    EXPECT_EQ(second.height, 2u);
    ComPtr<IWICBitmapFrameDecode> frame;
    // Indices start at 0, so with two frames index 2 is the first one past the end.
    EXPECT_EQ(decoder->GetFrame(2, &frame), WINCODEC_ERR_FRAMEMISSING);
}

TEST(FrameTest, CopyPixelsRectanglesAndArguments) {
    // 1-bit rows: a sub-rectangle starting mid-byte comes back shifted to bit 0.
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 16, fileDesc.height = 3, fileDesc.colorType = 0, fileDesc.bitDepth = 1;
    fileDesc.rows = {0xF0, 0x0F, 0x12, 0x34, 0xAB, 0xCD};
    const std::string file = Temp("bits.png");
    wictest::WritePng(file, fileDesc);
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(wictest::OpenFrame(file, &frame), S_OK);

    // The width of 10 bits needs 2 bytes per row, so the two rows fill `out` exactly.
    const WICRect rect = {3, 1, 10, 2};  // bits 3..12 of rows 1 and 2
    uint8_t out[4] = {};
    ASSERT_EQ(frame->CopyPixels(&rect, 2, 4, out), S_OK);
    EXPECT_EQ(out[0], 0x91);  // 0x1234 << 3 = 0x91A0
    // Only the top two bits of the second byte belong to the 10-bit row; what the other six hold
    // is left open.
    EXPECT_EQ(out[1] & 0xC0, 0x80);
    EXPECT_EQ(out[2], 0x5E);  // 0xABCD << 3 = 0x5E68
    EXPECT_EQ(out[3] & 0xC0, 0x40);

    // Earlier rows after later ones: the sequential decoder starts over and gives the same bytes.
    const WICRect first = {0, 0, 16, 1};
    uint8_t row[2];
    ASSERT_EQ(frame->CopyPixels(&first, 2, 2, row), S_OK);
    EXPECT_EQ(row[0], 0xF0);
    EXPECT_EQ(row[1], 0x0F);

    // Rows 2 and 3 of a picture with 3 rows. In this and the next three calls the stated buffer
    // size exceeds the 4 bytes of `out`, or the pointer is null, so each must fail before writing
    // anything.
    const WICRect outside = {0, 2, 16, 2};
    EXPECT_EQ(frame->CopyPixels(&outside, 2, 8, out), E_INVALIDARG);
    EXPECT_EQ(frame->CopyPixels(nullptr, 1, 8, out), E_INVALIDARG);
    // Three rows of 2 bytes need 6; 5 is one short.
    EXPECT_EQ(frame->CopyPixels(nullptr, 2, 5, out), WINCODEC_ERR_INSUFFICIENTBUFFER);
    EXPECT_EQ(frame->CopyPixels(nullptr, 2, 6, nullptr), E_INVALIDARG);
}

TEST(StreamTest, DecoderFromMemoryMatchesTheFile) {
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 3, fileDesc.height = 2, fileDesc.colorType = 2, fileDesc.bitDepth = 8;
    fileDesc.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const std::string file = Temp("stream.png");
    wictest::WritePng(file, fileDesc);
    std::vector<uint8_t> bytes = wictest::ReadBytes(file);

    ComPtr<IWICStream> stream;
    ASSERT_EQ(Factory()->CreateStream(&stream), S_OK);
    // The stream reads from `bytes` directly, so the vector must stay alive and unchanged until
    // the stream and decoder are done.
    ASSERT_EQ(stream->InitializeFromMemory(bytes.data(), DWORD(bytes.size())), S_OK);
    ComPtr<IWICBitmapDecoder> decoder;
    ASSERT_EQ(
        Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder),
        S_OK);
    GUID container;
    decoder->GetContainerFormat(&container);
    EXPECT_TRUE(container == GUID_ContainerFormatPng);
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(decoder->GetFrame(0, &frame), S_OK);
    // Two rows of 9 bytes, 3 pixels x 3 channels, without padding.
    uint8_t fromStream[18];
    ASSERT_EQ(frame->CopyPixels(nullptr, 9, 18, fromStream), S_OK);
    Decoded fromFile;
    ASSERT_EQ(wictest::DecodeFile(file, &fromFile), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(fromStream, fromStream + 18), fromFile.pixels);
    EXPECT_EQ(fromStream[0], 3);  // RGB stored, BGR decoded

    // Reads stop at the end; seeks are checked.
    uint8_t tail[8];
    ULONG read = 0;
    LARGE_INTEGER back;
    // Four bytes before the end, then a request for 8: the read delivers 4 and reports S_FALSE, a
    // short read rather than an error.
    back.QuadPart = -4;
    ASSERT_EQ(stream->Seek(back, STREAM_SEEK_END, nullptr), S_OK);
    EXPECT_EQ(stream->Read(tail, 8, &read), S_FALSE);
    EXPECT_EQ(read, 4u);
    back.QuadPart = -1;
    // One byte before the start must be refused, not wrapped to a huge offset.
    EXPECT_EQ(stream->Seek(back, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
}

}  // namespace

// A picture file cut short while it is open (mapped): reads past its new end fail with the read
// error instead of ending the process with a bus error.
TEST(ShortenedFileTest, ReadsPastTheNewEndFail) {
    BmpFileDescription bmp;
    bmp.width = 512, bmp.height = 512;
    // Rows of 1536 bytes are a multiple of 4 and need no padding, so with 54 bytes of headers the
    // file is 786486 bytes long.
    bmp.pixels.assign(size_t(512) * 512 * 3, 0x5A);
    const std::string file = Temp("shortened.bmp");
    wictest::WriteBytes(file, MakeBmp(bmp));

    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(wictest::OpenFrame(file, &frame), S_OK);
    ComPtr<IWICStream> stream;
    ASSERT_EQ(Factory()->CreateStream(&stream), S_OK);
    const std::wstring wideName(file.begin(), file.end());
    // Both the frame and this separate stream are opened before the cut, so both know the old
    // length.
    ASSERT_EQ(stream->InitializeFromFilename(wideName.c_str(), GENERIC_READ), S_OK);

    // Leaves the 54 bytes of headers and 46 bytes of pixels. The frame is already open, so the
    // failure must come from reading the rows.
    ASSERT_EQ(truncate(file.c_str(), 100), 0);
    std::vector<uint8_t> pixels(size_t(512) * 512 * 3);
    EXPECT_EQ(frame->CopyPixels(nullptr, 512 * 3, UINT(pixels.size()), pixels.data()),
              WINCODEC_ERR_STREAMREAD);
    LARGE_INTEGER middle;
    // Inside the original length but far past the new end: the seek still succeeds, and only the
    // read notices.
    middle.QuadPart = 400000;
    ASSERT_EQ(stream->Seek(middle, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG read = 0;
    // An error here, not the S_FALSE of a normal end of stream: the bytes were there when the
    // stream was opened.
    EXPECT_EQ(stream->Read(pixels.data(), 4096, &read), WINCODEC_ERR_STREAMREAD);

    // A file opened after it was cut is just a short file.
    Decoded decoded;
    // The exact code is left open; it is enough that a file cut before opening does not decode.
    EXPECT_NE(wictest::DecodeFile(file, &decoded), S_OK);
}
