// The format converter: every pair of the loader's conversion table, integer kernels that must give
// the float path's bytes, values for the pairs no decoder here produces, and the COM contract.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "unit/wic/WicTestSupport.h"
#include "wic/HalfFloat.h"
#include "wic/RowConverter.h"

namespace {

using wictest::ComPtr;
using wictest::Factory;

// Builds the in-memory source that the conversions below read from. The helper returns a value, so
// it can only use EXPECT: a failed creation is reported but the test runs on with whatever the
// pointer holds. `bytes` is a by-value copy that ends with this call while the bitmap is used
// afterwards, so the tests rely on the bitmap keeping its own pixels. `bytes` must cover stride x
// height.
ComPtr<IWICBitmap> Bitmap(const GUID& format, UINT width, UINT height, std::vector<uint8_t> bytes,
                          UINT stride) {
    ComPtr<IWICBitmap> bitmap;
    EXPECT_EQ(Factory()->CreateBitmapFromMemory(width, height, format, stride, UINT(bytes.size()),
                                                bytes.data(), &bitmap),
              S_OK);
    return bitmap;
}

// Runs one complete conversion: new converter, Initialize, then CopyPixels with a null rectangle
// for the whole picture. A converter accepts Initialize only once (see KeepsTheComContract), so it
// cannot be shared between calls. The caller passes the stride of the target format, not that of
// the source.
std::vector<uint8_t> Convert(IWICBitmapSource* source, const GUID& to, UINT height, UINT stride) {
    ComPtr<IWICFormatConverter> converter;
    EXPECT_EQ(Factory()->CreateFormatConverter(&converter), S_OK);
    EXPECT_EQ(converter->Initialize(source, to, WICBitmapDitherTypeErrorDiffusion, nullptr, 0.0,
                                    WICBitmapPaletteTypeMedianCut),
              S_OK);
    // Exactly stride x height bytes with no slack, so a caller's stride smaller than the target
    // row makes CopyPixels fail instead of returning a cut row.
    std::vector<uint8_t> out(size_t(stride) * height);
    EXPECT_EQ(converter->CopyPixels(nullptr, stride, UINT(out.size()), out.data()), S_OK);
    return out;
}

// The loader's conversion table: every source must convert to its target.
TEST(ConverterTest, CanConvertEveryPairOfTheLoadersTable) {
    const std::pair<GUID, GUID> pairs[] = {
        {GUID_WICPixelFormatBlackWhite, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat1bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat2bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat4bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat8bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat2bppGray, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat4bppGray, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat16bppGrayFixedPoint, GUID_WICPixelFormat16bppGrayHalf},
        {GUID_WICPixelFormat32bppGrayFixedPoint, GUID_WICPixelFormat32bppGrayFloat},
        {GUID_WICPixelFormat16bppBGR555, GUID_WICPixelFormat16bppBGRA5551},
        {GUID_WICPixelFormat32bppBGR101010, GUID_WICPixelFormat32bppRGBA1010102},
        {GUID_WICPixelFormat24bppBGR, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat24bppRGB, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat32bppPBGRA, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat32bppPRGBA, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat48bppRGB, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat48bppBGR, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppBGRA, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppPRGBA, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppPBGRA, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat48bppRGBFixedPoint, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat48bppBGRFixedPoint, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat64bppRGBAFixedPoint, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat64bppBGRAFixedPoint, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat64bppRGBFixedPoint, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat64bppRGBHalf, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat48bppRGBHalf, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat128bppPRGBAFloat, GUID_WICPixelFormat128bppRGBAFloat},
        {GUID_WICPixelFormat128bppRGBFloat, GUID_WICPixelFormat128bppRGBAFloat},
        {GUID_WICPixelFormat128bppRGBAFixedPoint, GUID_WICPixelFormat128bppRGBAFloat},
        {GUID_WICPixelFormat128bppRGBFixedPoint, GUID_WICPixelFormat128bppRGBAFloat},
        {GUID_WICPixelFormat32bppRGBE, GUID_WICPixelFormat128bppRGBAFloat},
        {GUID_WICPixelFormat32bppCMYK, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat64bppCMYK, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat40bppCMYKAlpha, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat80bppCMYKAlpha, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat32bppRGB, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat64bppRGB, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppPRGBAHalf, GUID_WICPixelFormat64bppRGBAHalf},
        {GUID_WICPixelFormat96bppRGBFixedPoint, GUID_WICPixelFormat96bppRGBFloat},
    };
    // CanConvert is asked on a converter that was never initialized: the answer depends on the two
    // formats alone.
    ComPtr<IWICFormatConverter> converter;
    ASSERT_EQ(Factory()->CreateFormatConverter(&converter), S_OK);
    for (const auto& [from, to] : pairs) {
        // Reset for each pair: a call that returned S_OK without writing the answer must not pass
        // on the TRUE of the pair before.
        BOOL can = FALSE;
        EXPECT_EQ(converter->CanConvert(from, to, &can), S_OK);
        EXPECT_TRUE(can) << wictest::FormatName(from) << " -> " << wictest::FormatName(to);
    }
    // Indexed targets are not offered, nor unknown formats.
    BOOL can = TRUE;
    // `can` starts as TRUE here, the reverse of the loop above, so this refusal has to be written
    // by the call itself.
    converter->CanConvert(GUID_WICPixelFormat32bppRGBA, GUID_WICPixelFormat8bppIndexed, &can);
    EXPECT_FALSE(can);
    converter->CanConvert(GUID_WICPixelFormat24bpp3Channels, GUID_WICPixelFormat32bppRGBA, &can);
    EXPECT_FALSE(can);
}

// Conversions no decoder here produces, by value. Assumed arithmetic where none is documented:
// missing alpha is opaque, premultiplied colours are divided by alpha, fixed point is s2.13 / s7.24,
// RGBE is m x 2^(e - 136).
struct ValueCase {
    // Printed when a case fails; the loop checks with EXPECT and goes on to the remaining cases.
    const char* name;
    GUID from;
    // One whole pixel in the layout of `from`; its size also serves as the source stride. Fixed
    // point channels are signed: 0xE000 read as 16 bits is -8192, and divided by 2^13 gives -1.0.
    std::vector<uint8_t> pixel;
    GUID to;
    // One whole pixel in the layout of `to`, compared byte for byte. Its size is used as the
    // output stride, so a wrong number of bytes here fails the case even if the leading channels
    // are right.
    std::vector<uint8_t> expected;
};

// Lays out 16-bit channels in memory order, low byte first: 0x3000 becomes 00 30. Used for
// integer, fixed point and half channels alike.
std::vector<uint8_t> Bytes16(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values) wictest::PutLe16(out, v);
    return out;
}
// The same for 32-bit values, both for single wide channels and for packed pixels such as
// 10-10-10-2, where the whole pixel is one number.
std::vector<uint8_t> Bytes32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) wictest::PutLe32(out, v);
    return out;
}
// Copies the floats as the host stores them, which agrees with the low-byte-first helpers above on
// a little-endian machine only. The comparison is on bytes, so -0.0 and 0.0 would count as
// different.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}
// Expected half values come from the project's own FloatToHalf, so the cases that use it check
// scaling, channel order and alpha, not the half encoding itself.
uint16_t H(float v) {
    return sw::wic::FloatToHalf(v);
}

// Each case puts a different value in each channel that matters, so swapped channels show. Where
// the source has an unused fourth channel it holds a value such as 77 or 0x1234 that must not leak
// into alpha. For packed 10-bit pixels the first channel sits in the low bits: blue 1023 and red
// 512 trade places, and opaque alpha is 3 in the top two bits.
TEST(ConverterTest, ConvertsThePairsNoDecoderProduces) {
    // How some expected values arise. prgba32: 30 x 255 / 120 = 63.75, rounded to 64, and 90 x 255
    // / 120 = 191.25, rounded to 191. pbgra64: red 0x3000 over alpha 0x8000 doubles to 0x6000.
    // rgbe: 128 x 2^(129 - 136) = 1.0. cmyk32: red is (255 - 0) x (255 - 51) / 255 = 204, blue is
    // (255 - 128) x 204 / 255 = 101.6, rounded to 102. bgr555: setting the top bit as opaque alpha
    // turns 0x7C1F into 0xFC1F. cmyka40: alpha 9 passes through unchanged.
    const ValueCase cases[] = {
        {"gray_fixed16", GUID_WICPixelFormat16bppGrayFixedPoint, Bytes16({0x3000}),
         GUID_WICPixelFormat16bppGrayHalf, Bytes16({H(1.5f)})},
        {"gray_fixed32", GUID_WICPixelFormat32bppGrayFixedPoint, Bytes32({0x00800000}),
         GUID_WICPixelFormat32bppGrayFloat, Floats({0.5f})},
        {"bgr101010", GUID_WICPixelFormat32bppBGR101010, Bytes32({1023u | 0u << 10 | 512u << 20}),
         GUID_WICPixelFormat32bppRGBA1010102, Bytes32({512u | 0u << 10 | 1023u << 20 | 3u << 30})},
        {"rgb24", GUID_WICPixelFormat24bppRGB, {10, 20, 30}, GUID_WICPixelFormat32bppRGBA, {10, 20, 30, 255}},
        {"prgba32",
         GUID_WICPixelFormat32bppPRGBA,
         {30, 90, 0, 120},
         GUID_WICPixelFormat32bppRGBA,
         {64, 191, 0, 120}},
        {"bgr48", GUID_WICPixelFormat48bppBGR, Bytes16({1, 2, 3}), GUID_WICPixelFormat64bppRGBA,
         Bytes16({3, 2, 1, 0xFFFF})},
        {"bgra64", GUID_WICPixelFormat64bppBGRA, Bytes16({1, 2, 3, 4}), GUID_WICPixelFormat64bppRGBA,
         Bytes16({3, 2, 1, 4})},
        {"pbgra64", GUID_WICPixelFormat64bppPBGRA, Bytes16({0x1000, 0x2000, 0x3000, 0x8000}),
         GUID_WICPixelFormat64bppRGBA, Bytes16({0x6000, 0x4000, 0x2000, 0x8000})},
        {"rgb48_fixed", GUID_WICPixelFormat48bppRGBFixedPoint, Bytes16({0x2000, 0x1000, 0xE000}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({H(1.0f), H(0.5f), H(-1.0f), H(1.0f)})},
        {"bgr48_fixed", GUID_WICPixelFormat48bppBGRFixedPoint, Bytes16({0x2000, 0x1000, 0}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({0, H(0.5f), H(1.0f), H(1.0f)})},
        {"bgra64_fixed", GUID_WICPixelFormat64bppBGRAFixedPoint, Bytes16({0x2000, 0x1000, 0, 0x0800}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({0, H(0.5f), H(1.0f), H(0.25f)})},
        {"rgb64_fixed", GUID_WICPixelFormat64bppRGBFixedPoint, Bytes16({0x4000, 0, 0, 0x1234}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({H(2.0f), 0, 0, H(1.0f)})},
        {"rgb64_half", GUID_WICPixelFormat64bppRGBHalf, Bytes16({H(0.25f), H(3.0f), H(-2.0f), 0}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({H(0.25f), H(3.0f), H(-2.0f), H(1.0f)})},
        {"prgba64_half", GUID_WICPixelFormat64bppPRGBAHalf, Bytes16({H(0.25f), H(0.125f), 0, H(0.5f)}),
         GUID_WICPixelFormat64bppRGBAHalf, Bytes16({H(0.5f), H(0.25f), 0, H(0.5f)})},
        {"rgb128_float", GUID_WICPixelFormat128bppRGBFloat, Floats({2.0f, -1.0f, 0.5f, 9.0f}),
         GUID_WICPixelFormat128bppRGBAFloat, Floats({2.0f, -1.0f, 0.5f, 1.0f})},
        {"rgba128_fixed", GUID_WICPixelFormat128bppRGBAFixedPoint,
         Bytes32({0x01000000, 0x00400000, 0, 0x00800000}), GUID_WICPixelFormat128bppRGBAFloat,
         Floats({1.0f, 0.25f, 0.0f, 0.5f})},
        {"rgb128_fixed", GUID_WICPixelFormat128bppRGBFixedPoint, Bytes32({0x02000000, 0, 0xFF000000u, 7}),
         GUID_WICPixelFormat128bppRGBAFloat, Floats({2.0f, 0.0f, -1.0f, 1.0f})},
        {"rgb96_fixed", GUID_WICPixelFormat96bppRGBFixedPoint, Bytes32({0x01800000, 0, 0x00100000}),
         GUID_WICPixelFormat96bppRGBFloat, Floats({1.5f, 0.0f, 0.0625f})},
        {"rgbe",
         GUID_WICPixelFormat32bppRGBE,
         {128, 64, 0, 129},
         GUID_WICPixelFormat128bppRGBAFloat,
         Floats({1.0f, 0.5f, 0.0f, 1.0f})},
        {"prgba128", GUID_WICPixelFormat128bppPRGBAFloat, Floats({0.25f, 0.5f, 0.0f, 0.5f}),
         GUID_WICPixelFormat128bppRGBAFloat, Floats({0.5f, 1.0f, 0.0f, 0.5f})},
        {"rgb32", GUID_WICPixelFormat32bppRGB, {1, 2, 3, 77}, GUID_WICPixelFormat32bppRGBA, {1, 2, 3, 255}},
        {"rgb64", GUID_WICPixelFormat64bppRGB, Bytes16({1, 2, 3, 77}), GUID_WICPixelFormat64bppRGBA,
         Bytes16({1, 2, 3, 0xFFFF})},
        {"bgr555", GUID_WICPixelFormat16bppBGR555, Bytes16({0x7C1F}), GUID_WICPixelFormat16bppBGRA5551,
         Bytes16({0xFC1F})},
        {"cmyk32",
         GUID_WICPixelFormat32bppCMYK,
         {0, 255, 128, 51},
         GUID_WICPixelFormat32bppRGBA,
         {204, 0, 102, 255}},
        {"cmyka40",
         GUID_WICPixelFormat40bppCMYKAlpha,
         {255, 0, 0, 0, 9},
         GUID_WICPixelFormat32bppRGBA,
         {0, 255, 255, 9}},
    };
    for (const ValueCase& c : cases) {
        // A 1 x 1 picture has a single row, so the pixel size is the stride on both sides.
        ComPtr<IWICBitmap> bitmap = Bitmap(c.from, 1, 1, c.pixel, UINT(c.pixel.size()));
        EXPECT_EQ(Convert(bitmap.Get(), c.to, 1, UINT(c.expected.size())), c.expected) << c.name;
    }
}

// The integer kernels must give exactly what the float path gives, on any bytes.
TEST(ConverterTest, KernelsMatchTheFloatPath) {
    // Only pairs with integer channels and straight alpha are compared; premultiplied, fixed
    // point, half, float and CMYK sources are checked by value in the test above. A new integer
    // kernel needs its pair added here.
    const std::pair<GUID, GUID> pairs[] = {
        {GUID_WICPixelFormat24bppBGR, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat24bppRGB, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat32bppBGRA, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat32bppBGR, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat32bppRGB, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat8bppGray, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat1bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat2bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat4bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat8bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormatBlackWhite, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat2bppGray, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat4bppGray, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat48bppRGB, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat48bppBGR, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppBGRA, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat64bppRGB, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat16bppBGR555, GUID_WICPixelFormat16bppBGRA5551},
        {GUID_WICPixelFormat32bppBGR101010, GUID_WICPixelFormat32bppRGBA1010102},
    };
    // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
    std::mt19937 random(1234);
    // A palette shorter than the largest index: indices past it read as opaque black on both paths.
    std::vector<WICColor> palette(200);
    // Fills all four bytes, alpha included: a kernel that forced palette colours to opaque would
    // differ from the float path.
    for (WICColor& c : palette) c = random();
    // Not a multiple of 8, so sub-byte rows end inside a byte: 1031 pixels are 128 bytes and 7
    // pixels at 1 bit, 257 bytes and 3 pixels at 2 bits, 515 bytes and 1 pixel at 4 bits. A kernel
    // working in groups must also get the remainder right.
    constexpr UINT kPixels = 1031;
    // 16 bytes per pixel is more than any format in the table needs (at most 8), so one set of
    // buffers serves all pairs. The two outputs are not cleared between pairs.
    std::vector<uint8_t> source(kPixels * 16), viaKernel(kPixels * 16), viaFloat(kPixels * 16);
    for (uint8_t& b : source) b = uint8_t(random());
    for (const auto& [from, to] : pairs) {
        sw::wic::RowConverter rows;
        // The palette is handed over for every pair, though only the indexed sources look up
        // colours in it.
        ASSERT_EQ(rows.Init(from, to, palette), S_OK);
        rows.Convert(source.data(), viaKernel.data(), kPixels);
        // The reference result: the same converter and the same source bytes, but by way of floats
        // whatever kernel the pair has.
        rows.ConvertThroughFloat(source.data(), viaFloat.data(), kPixels);
        // Whole buffers are compared, so a write past the row by one path alone shows as well.
        // Since a narrower target leaves older bytes behind its row, one mismatch can make later
        // pairs fail too; look at the first pair reported.
        EXPECT_EQ(viaKernel, viaFloat) << wictest::FormatName(from) << " -> " << wictest::FormatName(to);
    }
}

TEST(ConverterTest, IndexedSourceUsesItsPaletteAndRectanglesPick) {
    // 4 x 2 pixels of 2-bit indices: 0 1 2 3 / 3 2 1 0.
    ComPtr<IWICBitmap> bitmap = Bitmap(GUID_WICPixelFormat2bppIndexed, 4, 2, {0x1B, 0xE4}, 1);
    ComPtr<IWICPalette> palette;
    ASSERT_EQ(Factory()->CreatePalette(&palette), S_OK);
    // Colours are 0xAARRGGBB while the target stores R, G, B, A: entry 1, 0x80FF0000, comes out as
    // 255, 0, 0, 128.
    WICColor colors[] = {0xFF000000, 0x80FF0000, 0xFF00FF00, 0x000000FF};
    ASSERT_EQ(palette->InitializeCustom(colors, 4), S_OK);
    ASSERT_EQ(bitmap->SetPalette(palette.Get()), S_OK);

    ComPtr<IWICFormatConverter> converter;
    ASSERT_EQ(Factory()->CreateFormatConverter(&converter), S_OK);
    ASSERT_EQ(
        converter->Initialize(bitmap.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeErrorDiffusion,
                              nullptr, 0.0, WICBitmapPaletteTypeMedianCut),
        S_OK);
    // Pixels 1 and 2 of the second row: indices 2 and 1.
    const WICRect rect = {1, 1, 2, 1};
    // Room for the rectangle only: 2 pixels x 4 bytes x 1 row. Stride and buffer size follow the
    // rectangle, not the 16-byte row of the full picture.
    uint8_t out[8];
    ASSERT_EQ(converter->CopyPixels(&rect, 8, 8, out), S_OK);
    const uint8_t expected[8] = {0, 255, 0, 255, 255, 0, 0, 128};
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);
}

// Takes one converter through its states in order: not initialized, a refused Initialize, an
// accepted one, a repeated one. The order of the calls is part of the test.
TEST(ConverterTest, KeepsTheComContract) {
    ComPtr<IWICFormatConverter> converter;
    ASSERT_EQ(Factory()->CreateFormatConverter(&converter), S_OK);
    WICPixelFormatGUID format;
    EXPECT_EQ(converter->GetPixelFormat(&format), WINCODEC_ERR_NOTINITIALIZED);
    ComPtr<IWICBitmap> bitmap = Bitmap(GUID_WICPixelFormat24bppBGR, 2, 2, std::vector<uint8_t>(12, 9), 6);
    // A refused target must leave the converter uninitialized, or the valid Initialize that
    // follows would be turned away as a repeat.
    EXPECT_EQ(converter->Initialize(bitmap.Get(), GUID_WICPixelFormat8bppIndexed, WICBitmapDitherTypeNone,
                                    nullptr, 0.0, WICBitmapPaletteTypeCustom),
              WINCODEC_ERR_UNSUPPORTEDOPERATION);
    ASSERT_EQ(converter->Initialize(bitmap.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                    nullptr, 0.0, WICBitmapPaletteTypeCustom),
              S_OK);
    // Even with the same arguments a second Initialize is refused.
    EXPECT_EQ(converter->Initialize(bitmap.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                    nullptr, 0.0, WICBitmapPaletteTypeCustom),
              WINCODEC_ERR_WRONGSTATE);
    // Exactly the converted 2 x 2 picture: 2 rows of 8 bytes. Each bad call below changes one
    // argument from the valid set.
    uint8_t out[16];
    EXPECT_EQ(converter->CopyPixels(nullptr, 7, 16, out), E_INVALIDARG);                     // stride < row
    EXPECT_EQ(converter->CopyPixels(nullptr, 8, 15, out), WINCODEC_ERR_INSUFFICIENTBUFFER);  // buffer short
    // Starts inside, but 1 + 2 columns reach past the width of 2. Stride and buffer are valid, so
    // the rectangle alone causes the error.
    const WICRect outside = {1, 1, 2, 1};
    EXPECT_EQ(converter->CopyPixels(&outside, 8, 16, out), E_INVALIDARG);
}

}  // namespace
