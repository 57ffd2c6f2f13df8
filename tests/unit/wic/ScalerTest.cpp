// The Fant scaler: area averages when shrinking (a plain average for 2:1), linear interpolation when
// growing, the format it reports, and rows that come out the same however they are asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "unit/wic/WicTestSupport.h"
#include "wic/ResampleSpans.h"

namespace {

using wictest::ComPtr;
using wictest::Factory;

// Uses EXPECT because gtest's ASSERT macros need a void function. The local bitmap reference ends
// on return, so later copies rely on the scaler holding its own.
ComPtr<IWICBitmapScaler> Scaler(const GUID& format, UINT width, UINT height, std::vector<uint8_t> bytes,
                                UINT stride, UINT toWidth, UINT toHeight) {
    ComPtr<IWICBitmap> bitmap;
    EXPECT_EQ(Factory()->CreateBitmapFromMemory(width, height, format, stride, UINT(bytes.size()),
                                                bytes.data(), &bitmap),
              S_OK);
    ComPtr<IWICBitmapScaler> scaler;
    EXPECT_EQ(Factory()->CreateBitmapScaler(&scaler), S_OK);
    EXPECT_EQ(scaler->Initialize(bitmap.Get(), toWidth, toHeight, WICBitmapInterpolationModeFant), S_OK);
    return scaler;
}

// The buffer is exactly stride times height; with a rectangle, both describe the rectangle and not
// the whole picture. A null rectangle copies everything.
std::vector<uint8_t> Pixels(IWICBitmapSource* source, UINT stride, UINT height,
                            const WICRect* rect = nullptr) {
    std::vector<uint8_t> out(size_t(stride) * height);
    EXPECT_EQ(source->CopyPixels(rect, stride, UINT(out.size()), out.data()), S_OK);
    return out;
}

TEST(ScalerTest, HalvingAveragesEachTwoByTwoBlock) {
    // 4 x 2 grey: each output pixel is the mean of a 2 x 2 block.
    auto scaler = Scaler(GUID_WICPixelFormat8bppGray, 4, 2, {0, 10, 100, 101, 20, 30, 200, 255}, 4, 2, 1);
    // (0 + 10 + 20 + 30) / 4 = 15 and (100 + 101 + 200 + 255) / 4 = 164.
    EXPECT_EQ(Pixels(scaler.Get(), 2, 1), (std::vector<uint8_t>{15, 164}));
}

TEST(ScalerTest, ShrinkingWeighsPartlyCoveredPixels) {
    // 5 -> 3: each output pixel covers 5/3 input pixels.
    const std::vector<uint8_t> row = {0, 30, 60, 90, 255};
    auto scaler = Scaler(GUID_WICPixelFormat8bppGray, 5, 1, row, 5, 3, 1);
    const std::vector<uint8_t> out = Pixels(scaler.Get(), 3, 1);
    const double scale = 5.0 / 3.0;
    // Works out the expected average independently. Output 0 covers 0 to 1.667, so it takes all of
    // pixel 0 and two thirds of pixel 1: (0 + 20) / 1.667 = 12. The other two come to 60 and 189.
    for (int x = 0; x < 3; ++x) {
        double sum = 0;
        for (int s = 0; s < 5; ++s) {
            // Length shared by the output pixel's span and input pixel s; the outer max turns a
            // negative length, where they do not meet, into 0.
            const double overlap =
                std::max(0.0, std::min(x * scale + scale, s + 1.0) - std::max(x * scale, double(s)));
            sum += overlap * row[s];
        }
        // Half a step allows for rounding to a byte, and the tiny extra for floating-point error.
        EXPECT_NEAR(out[x], sum / scale, 0.5 + 1e-6) << x;
    }
}

TEST(ScalerTest, GrowingInterpolatesLinearly) {
    // 2 -> 4: output centres at 0.25, 0.75, 1.25, 1.75 of the input; the outer ones clamp.
    auto scaler = Scaler(GUID_WICPixelFormat8bppGray, 2, 1, {0, 200}, 2, 4, 1);
    // Input centres lie at 0.5 and 1.5, so 0.75 is a quarter of the way, giving 50, and 1.25 three
    // quarters, giving 150.
    EXPECT_EQ(Pixels(scaler.Get(), 4, 1), (std::vector<uint8_t>{0, 50, 150, 200}));
}

TEST(ScalerTest, ReportsAFormatItCanAverageIn) {
    // Source format first, reported format second. Palette indices cannot be averaged as if they
    // were colours, so the indexed case is expected to report RGBA; 1-bit and 4-bit grey widen to
    // 8 bits.
    const std::pair<GUID, GUID> cases[] = {
        {GUID_WICPixelFormat24bppBGR, GUID_WICPixelFormat24bppBGR},
        {GUID_WICPixelFormat16bppBGR565, GUID_WICPixelFormat16bppBGR565},
        {GUID_WICPixelFormat128bppPRGBAFloat, GUID_WICPixelFormat128bppPRGBAFloat},
        {GUID_WICPixelFormat8bppIndexed, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormatBlackWhite, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat4bppGray, GUID_WICPixelFormat8bppGray},
        {GUID_WICPixelFormat32bppCMYK, GUID_WICPixelFormat32bppRGBA},
        {GUID_WICPixelFormat80bppCMYKAlpha, GUID_WICPixelFormat64bppRGBA},
        {GUID_WICPixelFormat32bppRGBE, GUID_WICPixelFormat128bppRGBAFloat},
    };
    for (const auto& [from, expected] : cases) {
        ComPtr<IWICBitmap> bitmap;
        ASSERT_EQ(Factory()->CreateBitmap(8, 8, from, WICBitmapCacheOnDemand, &bitmap), S_OK);
        // An indexed bitmap needs its colours before the scaler is initialised from it, so the
        // palette is set here.
        if (from == GUID_WICPixelFormat8bppIndexed) {
            ComPtr<IWICPalette> palette;
            Factory()->CreatePalette(&palette);
            palette->InitializePredefined(WICBitmapPaletteTypeFixedGray256, FALSE);
            bitmap->SetPalette(palette.Get());
        }
        ComPtr<IWICBitmapScaler> scaler;
        ASSERT_EQ(Factory()->CreateBitmapScaler(&scaler), S_OK);
        ASSERT_EQ(scaler->Initialize(bitmap.Get(), 3, 3, WICBitmapInterpolationModeFant), S_OK);
        WICPixelFormatGUID format;
        ASSERT_EQ(scaler->GetPixelFormat(&format), S_OK);
        EXPECT_EQ(wictest::FormatName(format), wictest::FormatName(expected)) << wictest::FormatName(from);
    }
}

// Rows asked for in pieces, out of order, or through a rectangle are the rows of one whole copy.
TEST(ScalerTest, RowsDoNotDependOnHowTheyAreAsked) {
    // Neither ratio is whole (37 / 11 and 29 / 13), so neighbouring output pixels share input
    // pixels and a mistake in where a row starts would show.
    constexpr UINT kW = 37, kH = 29, kToW = 11, kToH = 13;
    std::vector<uint8_t> source(kW * kH * 3);
    // The pattern repeats every 251 bytes while a row is 111 bytes long, so neighbouring rows
    // differ and a mixed-up row is noticed.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7919 % 251);
    auto scaler = Scaler(GUID_WICPixelFormat24bppBGR, kW, kH, source, kW * 3, kToW, kToH);
    const std::vector<uint8_t> whole = Pixels(scaler.Get(), kToW * 3, kToH);

    // Starts at the last row, then jumps back, forward and back again, so rows kept from an
    // earlier request cannot be taken for the wanted ones.
    for (UINT y : {12u, 3u, 7u, 0u}) {
        const WICRect row = {0, INT(y), kToW, 1};
        EXPECT_EQ(Pixels(scaler.Get(), kToW * 3, 1, &row),
                  std::vector<uint8_t>(whole.begin() + y * kToW * 3, whole.begin() + (y + 1) * kToW * 3))
            << "row " << y;
    }
    const WICRect part = {4, 5, 3, 2};
    const std::vector<uint8_t> piece = Pixels(scaler.Get(), 9, 2, &part);
    // The rectangle starts at column 4, row 5, so its rows begin at bytes (5 * 11 + 4) * 3 = 177
    // and 210 of the whole copy, 9 bytes each.
    for (UINT r = 0; r < 2; ++r)
        EXPECT_EQ(std::memcmp(piece.data() + r * 9, whole.data() + ((5 + r) * kToW + 4) * 3, 9), 0) << r;
}

TEST(ScalerTest, SpanWeightsAlwaysSumToOne) {
    // Covers growing, shrinking, equal sizes and single pixels, with lengths just around and above
    // 16384.
    for (UINT from : {1u, 2u, 3u, 7u, 100u, 16385u, 20000u}) {
        for (UINT to : {1u, 2u, 5u, 99u, 16384u}) {
            const auto spans = sw::wic::MakeSpans(from, to, WICBitmapInterpolationModeFant);
            // Checks about 50 positions per size: 16384 gives a step of 327. The max keeps the
            // step at 1 for small sizes, where the division gives 0 and the loop would not
            // advance.
            for (UINT i = 0; i < to; i += std::max(1u, to / 50)) {
                double sum = 0;
                for (UINT k = 0; k < spans[i].count; ++k) sum += spans[i].Weight(k);
                ASSERT_NEAR(sum, 1.0, 1e-5) << from << " -> " << to << " at " << i;
                // End is exclusive, so it may equal the input length but not pass it.
                ASSERT_LE(spans[i].End(), from);
            }
        }
    }
}

TEST(ScalerTest, RefusesWhatItDoesNotModel) {
    ComPtr<IWICBitmap> bitmap;
    ASSERT_EQ(Factory()->CreateBitmap(4, 4, GUID_WICPixelFormat8bppGray, WICBitmapCacheOnDemand, &bitmap),
              S_OK);
    ComPtr<IWICBitmapScaler> scaler;
    ASSERT_EQ(Factory()->CreateBitmapScaler(&scaler), S_OK);
    // Each refused call has one thing wrong: a zero width here with a supported mode, then a valid
    // size with the cubic mode.
    EXPECT_EQ(scaler->Initialize(bitmap.Get(), 0, 2, WICBitmapInterpolationModeFant), E_INVALIDARG);
    EXPECT_EQ(scaler->Initialize(bitmap.Get(), 2, 2, WICBitmapInterpolationModeCubic),
              WINCODEC_ERR_UNSUPPORTEDOPERATION);
    UINT w, h;
    // A refused Initialize must leave the scaler uninitialised, so the size is still unavailable
    // after both attempts.
    EXPECT_EQ(scaler->GetSize(&w, &h), WINCODEC_ERR_NOTINITIALIZED);
}

}  // namespace
