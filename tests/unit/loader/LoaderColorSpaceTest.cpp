// When a picture gets the sRGB twin of its format: PNG sRGB and gAMA chunks, the colour-space
// property of JPEG and TIFF (EXIF first, then XMP), the SRGB_DEFAULT fallback, formats without a twin,
// BMP (no metadata reader at all) and the flags that override the metadata.
#include <gtest/gtest.h>

#include <functional>

#include "render/BmpFile.h"
#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using loadertest::Load;
using loadertest::TempPath;

// Builds small picture files with chosen colour metadata, loads each with chosen flags and
// compares the resulting texture format with the expected one. A ColourCase holds a function that
// writes the file; Png, Jpeg, Tiff and Magick return such functions, so nothing is written until
// the test calls make with a path. The table kCases feeds the parameterised test, which makes the
// file, loads it and checks the format in two places.
struct ColourCase {
    const char* name;
    std::function<void(const std::string&)> make;
    unsigned int flags;
    DXGI_FORMAT expected;
};

// Lets GoogleTest print a case by its name; without it the parameter would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const ColourCase& c) {
    return os << c.name;
}

std::function<void(const std::string&)> Png(uint8_t colorType, uint8_t depth, std::optional<uint8_t> srgb,
                                            std::optional<uint32_t> gamma) {
    // Captures by value because the function runs long after Png has returned.
    return [=](const std::string& file) {
        wictest::PngFileDescription fileDesc;
        fileDesc.width = 4, fileDesc.height = 2, fileDesc.colorType = colorType, fileDesc.bitDepth = depth;
        fileDesc.srgbIntent = srgb;
        fileDesc.gamma = gamma;
        // PNG colour type 2 is RGB and 6 is RGBA; the remaining type used here, 0, is gray with
        // one channel.
        const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
        // The size is in bytes: 4 * 2 pixels * 3 channels * 8 bits / 8 = 24 for 8-bit RGB, and 48
        // at 16 bits.
        fileDesc.rows.assign(size_t(4 * 2 * channels * depth / 8), 0x40);
        wictest::WritePng(file, fileDesc);
    };
}

std::vector<uint8_t> MagickJpeg(const std::string& file, bool gray) {
    // -strip removes existing metadata, so what a case finds in the file is what Jpeg puts there
    // afterwards.
    std::vector<std::string> args = {"rose:", "-strip"};
    if (gray)
        args.insert(args.end(), {"-colorspace", "Gray"});
    // The JPG: prefix sets the output format, which is needed as the test's file names have no
    // extension.
    args.push_back("JPG:" + file);
    wictest::MagickMake(args);
    return wictest::ReadBytes(file);
}

std::function<void(const std::string&)> Jpeg(std::optional<uint16_t> exif, std::optional<uint16_t> xmp,
                                             bool gray = false) {
    return [=](const std::string& file) {
        std::vector<uint8_t> jpeg = MagickJpeg(file, gray);
        // An empty optional leaves that block out altogether, which differs from writing a value
        // such as 0xFFFF. With both given, the file carries EXIF and XMP, so a case can test which
        // one wins.
        if (exif)
            jpeg = wictest::WithExifColorSpace(jpeg, *exif);
        if (xmp)
            jpeg = wictest::WithXmpColorSpace(jpeg, *xmp);
        wictest::WriteBytes(file, jpeg);
    };
}

std::function<void(const std::string&)> Tiff(std::optional<uint16_t> exif) {
    return [=](const std::string& file) {
        // Two by two RGB pixels take 12 bytes.
        wictest::WriteBytes(file, wictest::MakeRgbTiff(2, 2, std::vector<uint8_t>(12, 0x80), exif));
    };
}

std::function<void(const std::string&)> Magick(std::vector<std::string> args) {
    return [=](const std::string& file) {
        // The last argument must be a bare format prefix such as "GIF:", to which the path is
        // appended. The copy is needed because captures are const inside the lambda.
        std::vector<std::string> all = args;
        all.back() += file;
        wictest::MagickMake(all);
    };
}

constexpr unsigned kDefault = DirectX::WIC_LOADER_DEFAULT;
constexpr unsigned kSrgbDefault = DirectX::WIC_LOADER_SRGB_DEFAULT;

// Names serve as test names and as part of file names, so they must be unique and use just
// letters, digits and underscores. gAMA values are scaled by 100000, so 45455 means 1/2.2. Paired
// cases show that the fallback flag fills in for missing metadata but does not overrule it: gamma
// 100000 stays UNORM under kSrgbDefault, while a file with no chunks becomes SRGB.
const ColourCase kCases[] = {
    {"png_srgb_chunk", Png(2, 8, 0, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"png_srgb_chunk_any_intent", Png(2, 8, 3, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"png_no_chunks", Png(2, 8, std::nullopt, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"png_rgba_srgb_chunk", Png(6, 8, 0, std::nullopt), kDefault, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB},
    {"png_rgba_no_chunks", Png(6, 8, std::nullopt, std::nullopt), kDefault, DXGI_FORMAT_B8G8R8A8_UNORM},
    {"png_gamma_45455", Png(2, 8, std::nullopt, 45455), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"png_gamma_100000", Png(2, 8, std::nullopt, 100000), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"png_gamma_100000_ignores_fallback", Png(2, 8, std::nullopt, 100000), kSrgbDefault,
     DXGI_FORMAT_R8G8B8A8_UNORM},
    {"png_srgb_beats_gamma", Png(2, 8, 0, 100000), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"png_no_chunks_fallback", Png(2, 8, std::nullopt, std::nullopt), kSrgbDefault,
     DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"png_gray_has_no_twin", Png(0, 8, 0, std::nullopt), kDefault, DXGI_FORMAT_R8_UNORM},
    {"png_16bit_has_no_twin", Png(2, 16, 0, std::nullopt), kDefault, DXGI_FORMAT_R16G16B16A16_UNORM},
    {"jpeg_exif_srgb", Jpeg(1, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"jpeg_exif_uncalibrated", Jpeg(0xFFFF, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"jpeg_exif_uncalibrated_ignores_fallback", Jpeg(0xFFFF, std::nullopt), kSrgbDefault,
     DXGI_FORMAT_R8G8B8A8_UNORM},
    {"jpeg_no_metadata", Jpeg(std::nullopt, std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"jpeg_xmp_srgb", Jpeg(std::nullopt, 1), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"jpeg_exif_before_xmp", Jpeg(0xFFFF, 1), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"jpeg_gray_exif_srgb", Jpeg(1, std::nullopt, true), kDefault, DXGI_FORMAT_R8_UNORM},
    {"tiff_exif_srgb", Tiff(1), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"tiff_no_metadata", Tiff(std::nullopt), kDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"gif_fallback", Magick({"rose:", "GIF:"}), kSrgbDefault, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"bmp_never_srgb", Magick({"rose:", "BMP3:"}), kSrgbDefault, DXGI_FORMAT_R8G8B8A8_UNORM},
    {"bmp_dump_forced", [](const std::string& f) { wictest::WriteBytes(f, NewBmpFileBuffer(2, 2)); },
     DirectX::WIC_LOADER_FORCE_SRGB, DXGI_FORMAT_B8G8R8X8_UNORM_SRGB},
    {"png_srgb_ignored", Png(2, 8, 0, std::nullopt), DirectX::WIC_LOADER_IGNORE_SRGB,
     DXGI_FORMAT_R8G8B8A8_UNORM},
    {"force_beats_ignore", Png(2, 8, std::nullopt, std::nullopt),
     DirectX::WIC_LOADER_FORCE_SRGB | DirectX::WIC_LOADER_IGNORE_SRGB, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {"rgba32_then_srgb", Png(6, 8, 0, std::nullopt), DirectX::WIC_LOADER_FORCE_RGBA32,
     DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
};

class LoaderColourSpaceTest : public testing::TestWithParam<ColourCase> {};

TEST_P(LoaderColourSpaceTest, ChoosesTheFormat) {
    SKIP_WITHOUT_MAGICK();
    const ColourCase& c = GetParam();
    const std::string file = TempPath(std::string("colour_") + c.name);
    // A fatal failure inside make would return from that helper alone; this wrapper stops the test
    // before it loads a missing or half-made file.
    ASSERT_NO_FATAL_FAILURE(c.make(file));
    const loadertest::Loaded loaded = Load(file, 0, c.flags);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.format, c.expected);
    // Checks the created texture as well as the format the loader reported, so the two cannot
    // drift apart.
    EXPECT_EQ(loaded.texture->GetDesc().Format, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Metadata, LoaderColourSpaceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                             // Replaces the default numeric suffix, so a failing case can be
                             // picked out and run by name.
                             return std::string(info.param.name);
                         });

}  // namespace
