// Every format-table row a real file can reach, reached by a file: the decoder's native WIC format,
// the loader's DXGI format, and the loaded pixels against ImageMagick's decode of the same file.
// Files are made by ImageMagick at test time (ancillary PNG chunks left out, so no sRGB twin
// appears: the colour-space rules have tests of their own).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "render/BmpFile.h"
#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using loadertest::Load;
using loadertest::Loaded;
using loadertest::MatchesMagick;
using loadertest::TempPath;

// Tolerances, in the format's own units, and why they are not zero.
constexpr double kExact = 0;
// JPEG: both sides run libjpeg, but DCT and upsampling choices may differ by a step.
constexpr double kJpeg = 1;
// Premultiplied alpha and CMYK: the division or product is rounded once by each side.
constexpr double kRounded8 = 1;
// Counted in steps of 1/65535, so two of them are still far tighter than the single 1/255 step
// allowed at 8 bits.
constexpr double kRounded16 = 2;
// 5- and 6-bit fields: ImageMagick widens them through 16 bits.
constexpr double kPacked = 1;
// 16-bit TIFF colour maps: the decoder keeps the high byte, ImageMagick truncates v / 257.
constexpr double kColourMap = 1;
// Floats: ImageMagick here keeps 16-bit quanta, so its decode of a float file is quantised.
constexpr double kQuantum16 = 1.0 / 65535;
// Half floats additionally round to 11 significant bits on ImageMagick's export.
constexpr double kHalf = 1.0 / 1024;

// convert works through its arguments from left to right, so this has to stand before the output
// name; each PNG row that ImageMagick writes carries it.
const std::vector<std::string> kNoPngChunks = {"-define", "png:exclude-chunk=all"};
// A picture built into ImageMagick, so no source file is needed. It and the lists around it must
// stay above kRows, whose initialiser copies them: globals in one file are initialised from top to
// bottom.
const std::string kRose = "rose:";
// A picture with smooth 16-bit ramps in every channel.
const std::vector<std::string> kDeep = {"-size", "40x30", "gradient:#1234ab-#fedc01", "-depth", "16"};
// Alpha grows along the diagonal from 0 at the top left. On the 40x30 picture the last pixel gets
// (39+29)/(40+30), about 0.97, so no pixel is fully opaque. The closing +channel lifts the
// restriction to alpha, so options appended later act on the colours again.
const std::vector<std::string> kAlphaRamp = {"-alpha", "set",         "-channel", "A",
                                             "-fx",    "(i+j)/(w+h)", "+channel"};

// Joins the lists in the order given, which is the order convert sees: {kRose} and kNoPngChunks
// give rose:, -define, png:exclude-chunk=all. The copies keep each row independent of the shared
// lists.
std::vector<std::string> Args(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A row makes its file in one of two ways: magick with outputPrefix, or make. When make is set the
// other two are not read, which is why those rows hold an empty list and a null prefix.
struct RowCase {
    const char* name;
    const char* extension;
    std::vector<std::string> magick;  // convert's arguments before the output name
    const char* outputPrefix;         // e.g. "PNG24:"
    GUID nativeFormat;
    DXGI_FORMAT format;
    double tolerance;
    // Writes the file instead of ImageMagick, for layouts ImageMagick cannot be told to write.
    std::function<void(const std::string&)> make = nullptr;
};

// A palette PNG of `depth` bits with every entry used and alpha on some entries.
void WritePalettePng(const std::string& file, uint8_t depth) {
    wictest::PngFileDescription fileDesc;
    // At 1, 2 and 4 bits a 23-pixel row ends inside a byte (23, 46 and 92 bits), so the decoder
    // has to leave the spare bits out; at 8 bits it fills 23 bytes.
    fileDesc.width = 23, fileDesc.height = 5, fileDesc.colorType = 3, fileDesc.bitDepth = depth;
    const uint32_t entries = 1u << depth;
    // Filling all 2^depth entries makes any bit pattern in a row a valid index. The multiplier is
    // odd, so the products stay distinct modulo 2^24 and a wrong index shows as a wrong colour;
    // the mask starts to matter at entry 26.
    for (uint32_t i = 0; i < entries; ++i) fileDesc.palette.push_back(i * 0x0A0713u & 0xFFFFFF);
    // Only the first half gets an alpha; PNG treats entries past the end of tRNS as opaque. Values
    // fall from 255 by 7 and wrap in the byte: entry 36 has 3, entry 37 has 252. With two entries
    // the single alpha is 255.
    for (uint32_t i = 0; i < entries / 2; ++i) fileDesc.paletteAlpha.push_back(uint8_t(255 - i * 7));
    fileDesc.rowMaker = [=](uint32_t y, uint8_t* row) {
        // Rounds up to whole bytes: 23 pixels of 4 bits are 92 bits, so (92 + 7) / 8 = 12.
        const size_t bytes = (23 * depth + 7) / 8;
        for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(i * 29 + y * 13);
    };
    wictest::WritePng(file, fileDesc);
}

// Grey, RGB or grey+alpha samples in a ramp, with a tRNS level or colour where the type takes one.
void WriteTransparentPng(const std::string& file, uint8_t colorType, uint8_t depth) {
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 17, fileDesc.height = 6, fileDesc.colorType = colorType, fileDesc.bitDepth = depth;
    // Callers pass 0, 2 or 4 only. Other types fall into the one-channel branch, which would make
    // rows too short for RGBA (6).
    const uint32_t channels = colorType == 2 ? 3 : colorType == 4 ? 2 : 1;
    // PNG allows no tRNS chunk beside a real alpha channel. A grey key is one sample, an RGB key
    // three.
    if (colorType != 4)
        fileDesc.transparent = std::array<uint16_t, 3>{5, 6, 7};
    fileDesc.rowMaker = [=](uint32_t y, uint8_t* row) {
        const size_t bytes = (17 * depth * channels + 7) / 8;
        for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(i * 11 + y * 3);
        // One pixel on the transparent level or colour.
        if (depth == 8) {
            // Overwrites the first pixel with 5, or with 5, 6, 7 for RGB, equal to the key set
            // above, so every row has a pixel that must come out transparent. For grey with alpha
            // the loop does not run.
            for (uint32_t c = 0; c < channels && colorType != 4; ++c) row[c] = uint8_t(5 + c);
        } else if (depth == 16) {
            // PNG stores 16-bit samples high byte first, so the RGB key is written as 00 05 00 06
            // 00 07.
            for (uint32_t c = 0; c < channels && colorType != 4; ++c)
                row[2 * c] = 0, row[2 * c + 1] = uint8_t(5 + c);
        } else {
            // The leftmost pixel sits in the high bits: at 4 bits 5 << 4 is 0x50, which also sets
            // the second pixel to 0. The level 5 needs at least 3 bits, so this branch does not
            // suit depths 1 and 2.
            row[0] = uint8_t(5 << (8 - depth));
        }
    };
    wictest::WritePng(file, fileDesc);
}

std::ostream& operator<<(std::ostream& os, const RowCase& c) {
    return os << c.name;
}

// Many expected formats are wider than the native one: 24-bit BGR and palettes become R8G8B8A8,
// 48-bit RGB becomes R16G16B16A16, and 1-, 2- and 4-bit greys become R8. Premultiplied sources
// expect the ordinary formats, as a DXGI format does not say whether alpha is premultiplied.
// Tolerances add up where two kinds of rounding meet: jpeg_cmyk allows 1 + 1 = 2 steps. A row
// without a maker must have a prefix, since a null one cannot be joined to the path.
const RowCase kRows[] = {
    // PNG
    {"png_rgba8", "png", Args({{kRose}, kAlphaRamp, kNoPngChunks}), "PNG32:", GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM, kExact},
    {"png_rgba16", "png", Args({kDeep, kAlphaRamp, kNoPngChunks}), "PNG64:", GUID_WICPixelFormat64bppRGBA,
     DXGI_FORMAT_R16G16B16A16_UNORM, kExact},
    {"png_rgb8", "png", Args({{kRose}, kNoPngChunks}), "PNG24:", GUID_WICPixelFormat24bppBGR,
     DXGI_FORMAT_R8G8B8A8_UNORM, kExact},
    {"png_rgb16", "png", Args({kDeep, kNoPngChunks}), "PNG48:", GUID_WICPixelFormat48bppRGB,
     DXGI_FORMAT_R16G16B16A16_UNORM, kExact},
    {"png_gray8", "png", Args({{kRose, "-type", "Grayscale", "-depth", "8"}, kNoPngChunks}),
     "PNG:", GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM, kExact},
    {"png_gray16", "png", Args({kDeep, {"-type", "Grayscale"}, kNoPngChunks}),
     "PNG:", GUID_WICPixelFormat16bppGray, DXGI_FORMAT_R16_UNORM, kExact},
    {"png_gray1", "png", Args({{kRose, "-type", "Bilevel"}, kNoPngChunks}),
     "PNG:", GUID_WICPixelFormatBlackWhite, DXGI_FORMAT_R8_UNORM, kExact},
    {"png_gray2", "png", Args({{kRose, "-type", "Grayscale", "-depth", "2"}, kNoPngChunks}),
     "PNG:", GUID_WICPixelFormat2bppGray, DXGI_FORMAT_R8_UNORM, kExact},
    {"png_gray4", "png", Args({{kRose, "-type", "Grayscale", "-depth", "4"}, kNoPngChunks}),
     "PNG:", GUID_WICPixelFormat4bppGray, DXGI_FORMAT_R8_UNORM, kExact},
    {"png_palette1",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat1bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact,
     [](const std::string& f) { WritePalettePng(f, 1); }},
    {"png_palette2",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat2bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact,
     [](const std::string& f) { WritePalettePng(f, 2); }},
    {"png_palette4",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat4bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact,
     [](const std::string& f) { WritePalettePng(f, 4); }},
    {"png_palette8_alpha",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat8bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact,
     [](const std::string& f) { WritePalettePng(f, 8); }},
    {"png_gray4_transparent_level",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat4bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 0, 4); }},
    {"png_gray16_transparent_level",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat64bppRGBA,
     DXGI_FORMAT_R16G16B16A16_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 0, 16); }},
    {"png_rgb8_transparent_colour",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 2, 8); }},
    {"png_rgb16_transparent_colour",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat64bppRGBA,
     DXGI_FORMAT_R16G16B16A16_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 2, 16); }},
    {"png_gray_alpha8",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 4, 8); }},
    {"png_gray_alpha16",
     "png",
     {},
     nullptr,
     GUID_WICPixelFormat64bppRGBA,
     DXGI_FORMAT_R16G16B16A16_UNORM,
     kExact,
     [](const std::string& f) { WriteTransparentPng(f, 4, 16); }},
    {"png_rgb8_interlaced", "png", Args({{kRose, "-interlace", "PNG"}, kNoPngChunks}),
     "PNG24:", GUID_WICPixelFormat24bppBGR, DXGI_FORMAT_R8G8B8A8_UNORM, kExact},
    // JPEG
    {"jpeg_color",
     "jpg",
     {kRose, "-quality", "92"},
     "JPG:",
     GUID_WICPixelFormat24bppBGR,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kJpeg},
    {"jpeg_gray",
     "jpg",
     {kRose, "-colorspace", "Gray"},
     "JPG:",
     GUID_WICPixelFormat8bppGray,
     DXGI_FORMAT_R8_UNORM,
     kJpeg},
    {"jpeg_cmyk",
     "jpg",
     {kRose, "-colorspace", "CMYK"},
     "JPG:",
     GUID_WICPixelFormat32bppCMYK,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kJpeg + kRounded8},
    // GIF
    {"gif",
     "gif",
     {kRose, "-transparent", "white"},
     "GIF:",
     GUID_WICPixelFormat8bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    // BMP
    {"bmp_palette1",
     "bmp",
     {kRose, "-colors", "2"},
     "BMP3:",
     GUID_WICPixelFormat1bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    {"bmp_palette4",
     "bmp",
     {kRose, "-colors", "16"},
     "BMP3:",
     GUID_WICPixelFormat4bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    {"bmp_palette8",
     "bmp",
     {kRose, "-colors", "200", "-compress", "None"},
     "BMP3:",
     GUID_WICPixelFormat8bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    {"bmp_rle8",
     "bmp",
     {kRose, "-colors", "200", "-compress", "RLE"},
     "BMP3:",
     GUID_WICPixelFormat32bppBGR,
     DXGI_FORMAT_B8G8R8X8_UNORM,
     kExact},
    {"bmp_rgb24",
     "bmp",
     {kRose, "-type", "TrueColor"},
     "BMP3:",
     GUID_WICPixelFormat24bppBGR,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    {"bmp_rgb555",
     "bmp",
     {kRose, "-define", "bmp:subtype=RGB555"},
     "BMP:",
     GUID_WICPixelFormat16bppBGR555,
     DXGI_FORMAT_B5G5R5A1_UNORM,
     kPacked},
    {"bmp_rgb565",
     "bmp",
     {kRose, "-define", "bmp:subtype=RGB565"},
     "BMP:",
     GUID_WICPixelFormat16bppBGR565,
     DXGI_FORMAT_B5G6R5_UNORM,
     kPacked},
    {"bmp_rgba32", "bmp", Args({{kRose}, kAlphaRamp}), "BMP:", GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM, kExact},
    // TIFF
    {"tiff_bilevel",
     "tif",
     {kRose, "-type", "Bilevel", "-depth", "1"},
     "TIFF:",
     GUID_WICPixelFormatBlackWhite,
     DXGI_FORMAT_R8_UNORM,
     kExact},
    {"tiff_bilevel_white_is_zero",
     "tif",
     {kRose, "-type", "Bilevel", "-depth", "1", "-define", "tiff:photometric=min-is-white"},
     "TIFF:",
     GUID_WICPixelFormatBlackWhite,
     DXGI_FORMAT_R8_UNORM,
     kExact},
    {"tiff_gray4",
     "tif",
     {kRose, "-type", "Grayscale", "-depth", "4"},
     "TIFF:",
     GUID_WICPixelFormat4bppGray,
     DXGI_FORMAT_R8_UNORM,
     kExact},
    {"tiff_gray8",
     "tif",
     {kRose, "-type", "Grayscale", "-depth", "8"},
     "TIFF:",
     GUID_WICPixelFormat8bppGray,
     DXGI_FORMAT_R8_UNORM,
     kExact},
    {"tiff_gray16", "tif", Args({kDeep, {"-type", "Grayscale"}}), "TIFF:", GUID_WICPixelFormat16bppGray,
     DXGI_FORMAT_R16_UNORM, kExact},
    {"tiff_gray_float", "tif",
     Args({kDeep,
           {"-type", "Grayscale", "-depth", "32", "-define", "quantum:format=floating-point", "-compress",
            "zip"}}),
     "TIFF:", GUID_WICPixelFormat32bppGrayFloat, DXGI_FORMAT_R32_FLOAT, kQuantum16},
    {"tiff_gray_half", "tif",
     Args({kDeep,
           {"-type", "Grayscale", "-depth", "16", "-define", "quantum:format=floating-point", "-compress",
            "zip"}}),
     "TIFF:", GUID_WICPixelFormat16bppGrayHalf, DXGI_FORMAT_R16_FLOAT, kHalf},
    {"tiff_rgb8", "tif", {kRose}, "TIFF:", GUID_WICPixelFormat24bppBGR, DXGI_FORMAT_R8G8B8A8_UNORM, kExact},
    {"tiff_rgb8_tiled",
     "tif",
     {kRose, "-define", "tiff:tile-geometry=16x16"},
     "TIFF:",
     GUID_WICPixelFormat24bppBGR,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kExact},
    {"tiff_rgb8_jpeg",
     "tif",
     {kRose, "-compress", "JPEG"},
     "TIFF:",
     GUID_WICPixelFormat24bppBGR,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kJpeg},
    {"tiff_rgb16", "tif", kDeep, "TIFF:", GUID_WICPixelFormat48bppRGB, DXGI_FORMAT_R16G16B16A16_UNORM,
     kExact},
    {"tiff_rgb_float", "tif",
     Args({kDeep, {"-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip"}}),
     "TIFF:", GUID_WICPixelFormat96bppRGBFloat, DXGI_FORMAT_R32G32B32_FLOAT, kQuantum16},
    {"tiff_rgb_half", "tif", Args({kDeep, {"-define", "quantum:format=floating-point", "-compress", "zip"}}),
     "TIFF:", GUID_WICPixelFormat48bppRGBHalf, DXGI_FORMAT_R16G16B16A16_FLOAT, kHalf},
    {"tiff_rgba8", "tif", Args({{kRose}, kAlphaRamp}), "TIFF:", GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM, kExact},
    {"tiff_rgba8_premultiplied", "tif", Args({{kRose}, kAlphaRamp, {"-define", "tiff:alpha=associated"}}),
     "TIFF:", GUID_WICPixelFormat32bppPBGRA, DXGI_FORMAT_R8G8B8A8_UNORM, kRounded8},
    {"tiff_rgba16", "tif", Args({kDeep, kAlphaRamp}), "TIFF:", GUID_WICPixelFormat64bppRGBA,
     DXGI_FORMAT_R16G16B16A16_UNORM, kExact},
    {"tiff_rgba16_premultiplied", "tif", Args({kDeep, kAlphaRamp, {"-define", "tiff:alpha=associated"}}),
     "TIFF:", GUID_WICPixelFormat64bppPRGBA, DXGI_FORMAT_R16G16B16A16_UNORM, kRounded16},
    {"tiff_rgba_float", "tif",
     Args({kDeep,
           kAlphaRamp,
           {"-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip"}}),
     "TIFF:", GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT, kQuantum16},
    {"tiff_rgba_float_premultiplied", "tif",
     Args({kDeep,
           kAlphaRamp,
           {"-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip", "-define",
            "tiff:alpha=associated"}}),
     "TIFF:", GUID_WICPixelFormat128bppPRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT, kQuantum16 * 4},
    {"tiff_rgba_half", "tif",
     Args({kDeep, kAlphaRamp, {"-define", "quantum:format=floating-point", "-compress", "zip"}}),
     "TIFF:", GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT, kHalf},
    {"tiff_rgba_half_premultiplied", "tif",
     Args({kDeep,
           kAlphaRamp,
           {"-define", "quantum:format=floating-point", "-compress", "zip", "-define",
            "tiff:alpha=associated"}}),
     "TIFF:", GUID_WICPixelFormat64bppPRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT, kHalf * 4},
    {"tiff_palette",
     "tif",
     {kRose, "-colors", "200", "-type", "Palette"},
     "TIFF:",
     GUID_WICPixelFormat8bppIndexed,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kColourMap},
    {"tiff_cmyk8",
     "tif",
     {kRose, "-colorspace", "CMYK"},
     "TIFF:",
     GUID_WICPixelFormat32bppCMYK,
     DXGI_FORMAT_R8G8B8A8_UNORM,
     kRounded8},
    {"tiff_cmyk16", "tif", Args({kDeep, {"-colorspace", "CMYK"}}), "TIFF:", GUID_WICPixelFormat64bppCMYK,
     DXGI_FORMAT_R16G16B16A16_UNORM, kRounded16},
    {"tiff_cmyk_alpha8", "tif", Args({{kRose}, kAlphaRamp, {"-colorspace", "CMYK"}}),
     "TIFF:", GUID_WICPixelFormat40bppCMYKAlpha, DXGI_FORMAT_R8G8B8A8_UNORM, kRounded8},
    {"tiff_cmyk_alpha16", "tif", Args({kDeep, kAlphaRamp, {"-colorspace", "CMYK"}}),
     "TIFF:", GUID_WICPixelFormat80bppCMYKAlpha, DXGI_FORMAT_R16G16B16A16_UNORM, kRounded16},
    // WebP
    {"webp_lossless", "webp", Args({{kRose}, kAlphaRamp, {"-define", "webp:lossless=true"}}),
     "WEBP:", GUID_WICPixelFormat32bppBGRA, DXGI_FORMAT_B8G8R8A8_UNORM, kExact},
    {"webp_lossy",
     "webp",
     {kRose, "-quality", "80"},
     "WEBP:",
     GUID_WICPixelFormat32bppBGRA,
     DXGI_FORMAT_B8G8R8A8_UNORM,
     kJpeg},
};

class LoaderRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(LoaderRowTest, DecodesConvertsAndMatchesImageMagick) {
    SKIP_WITHOUT_MAGICK();
    const RowCase& c = GetParam();
    const std::string file = TempPath(std::string(c.name) + "." + c.extension);
    if (c.make) {
        ASSERT_NO_FATAL_FAILURE(c.make(file));
    } else {
        std::vector<std::string> args = c.magick;
        // Prefix and path form one argument, such as PNG24: followed by the path; the prefix, not
        // the extension, decides what is written.
        args.push_back(c.outputPrefix + file);
        ASSERT_NO_FATAL_FAILURE(wictest::MagickMake(args));
    }

    // The file first goes through the decoder alone, so an unexpected native format is told apart
    // from an error in the loader's conversion.
    wictest::Decoded native;
    ASSERT_EQ(wictest::DecodeFile(file, &native), S_OK);
    EXPECT_EQ(wictest::FormatName(native.format), wictest::FormatName(c.nativeFormat));

    const Loaded loaded = Load(file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.format, c.format);
    // The pictures are far smaller than the loader's default limit of 16384, so the size must come
    // through unchanged.
    EXPECT_EQ(loaded.width, native.width);
    // ImageMagick decodes the written file again rather than using the source picture, so the loss
    // of JPEG or WebP encoding itself does not count against the tolerance.
    EXPECT_TRUE(MatchesMagick(file, loaded, c.tolerance));
}

// gtest accepts only unique names of letters, digits and underscores, so new rows must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Rows, LoaderRowTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<RowCase>& info) {
                             return std::string(info.param.name);
                         });

// The frame dump's own files: 32-bit, top row first, no sizes in the headers.
TEST(LoaderRowTest, ToolFrameDumpLoadsAsBgrx) {
    SKIP_WITHOUT_MAGICK();
    // Rows are 5 * 4 = 20 bytes, a multiple of four, so the BMP needs no row padding and the
    // texture offsets below can use the same stride.
    constexpr uint32_t kWidth = 5, kHeight = 3;
    std::vector<uint8_t> file = NewBmpFileBuffer(kWidth, kHeight);
    // Fills the 60 pixel bytes only and leaves the headers alone. As 37 is odd, the values repeat
    // only after 256 bytes, so all 60 differ and a swapped row or channel shows.
    for (size_t i = kBmpHeaderBytes; i < file.size(); ++i) file[i] = uint8_t(i * 37);
    const std::string path = TempPath("frame_dump.bmp");
    wictest::WriteBytes(path, file);

    const Loaded loaded = Load(path);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.format, DXGI_FORMAT_B8G8R8X8_UNORM);
    // Top row first in the file and in the texture.
    EXPECT_EQ(loaded.pixels[0], file[kBmpHeaderBytes]);
    // A vertical flip would be caught in row 0, which would then hold the bytes that start at
    // offset 40.
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth * 4; ++x) {
            if (x % 4 == 3)
                continue;  // the fourth byte is no channel of B8G8R8X8
            // Fatal, so a wrong layout gives one message instead of up to 45.
            ASSERT_EQ(loaded.pixels[y * kWidth * 4 + x], file[kBmpHeaderBytes + y * kWidth * 4 + x])
                << x << "," << y;
        }
    }
}

// BMP's 64-bit layout (s2.13 fixed point) has no ImageMagick writer or reader: checked by value.
TEST(LoaderRowTest, Bmp64BitFixedPointBecomesHalfFloat) {
    std::vector<uint8_t> bmp = {'B', 'M'};
    // File size, left at 0, then the reserved field; the loader is expected to take the file
    // without a true size.
    wictest::PutLe32(bmp, 0);
    wictest::PutLe32(bmp, 0);
    // Offset of the pixels: 14 bytes of file header plus 40 of info header, so they follow
    // directly.
    wictest::PutLe32(bmp, 54);
    for (uint32_t v : {40u, 1u, 1u}) wictest::PutLe32(bmp, v);
    wictest::PutLe16(bmp, 1);
    wictest::PutLe16(bmp, 64);
    // Compression, image size, two resolutions and two colour counts: 24 bytes that complete the
    // 40-byte header after the 12 + 4 above.
    for (int i = 0; i < 6; ++i) wictest::PutLe32(bmp, 0);
    // R 1.0, G 0.5, B -0.25, A 1.0 in s2.13.
    for (uint32_t v : {0x2000u, 0x1000u, 0xF800u, 0x2000u}) wictest::PutLe16(bmp, v);
    const std::string path = TempPath("fixed64.bmp");
    wictest::WriteBytes(path, bmp);

    const Loaded loaded = Load(path);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    const uint16_t* half = reinterpret_cast<const uint16_t*>(loaded.pixels.get());
    // A half has 5 exponent bits with a bias of 15 above 10 fraction bits, so 15 << 10 = 0x3C00 is
    // 2^0. All the values here are powers of two, up to sign, and convert without rounding, so
    // exact comparison is right.
    EXPECT_EQ(half[0], 0x3C00);  // 1.0
    EXPECT_EQ(half[1], 0x3800);  // 0.5
    EXPECT_EQ(half[2], 0xB400);  // -0.25
    EXPECT_EQ(half[3], 0x3C00);
}

}  // namespace
