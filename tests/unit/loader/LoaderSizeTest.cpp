// The size rule (longer side down to maxsize, aspect kept in float32 and truncated), the big pictures
// it is there for, and sizes whose rows or totals overflow 32 bits.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>

#include "render/TexturePlan.h"
#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using loadertest::Load;
using loadertest::TempPath;

struct SizeCase {
    UINT width, height;
    unsigned int flags;
    UINT expectedWidth, expectedHeight;
};

// Worked examples of the loader's rule at the default limit, and the power-of-two and square flags.
TEST(LoaderSizeRuleTest, FollowsTheWorkedExamples) {
    const SizeCase cases[] = {
        {20000, 10000, 0, 16384, 8192},
        {20000, 15000, 0, 16384, 12288},
        {16385, 3, 0, 16384, 2},
        {3, 16385, 0, 2, 16384},
        {32768, 100, 0, 16384, 50},
        {100000, 1, 0, 16384, 1},
        {30000, 16383, 0, 16384, 8947},
        {4096, 65535, 0, 1024, 16384},
        {20000, 20000, 0, 16384, 16384},
        {16384, 16384, 0, 16384, 16384},
        {1, 100000000, 0, 1, 16384},
        {640, 480, 0, 640, 480},
        {300, 100, DirectX::WIC_LOADER_FIT_POW2, 256, 128},
        {100, 300, DirectX::WIC_LOADER_FIT_POW2, 64, 256},
        {300, 100, DirectX::WIC_LOADER_MAKE_SQUARE, 300, 300},
    };
    for (const SizeCase& c : cases) {
        UINT w = 0, h = 0;
        texture::TargetSize(c.width, c.height, 0, c.flags, &w, &h);
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height << " flags " << c.flags;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height << " flags " << c.flags;
    }
}

// Grey bands 1000 pixels wide, alternating 50 and 200: rows all alike, so the file stays small.
uint8_t Band(uint32_t x) {
    return (x / 1000) % 2 ? 200 : 50;
}

void WriteBandedPng(const std::string& file, uint32_t width, uint32_t height) {
    wictest::PngFileDescription fileDesc;
    fileDesc.width = width, fileDesc.height = height, fileDesc.colorType = 0, fileDesc.bitDepth = 8;
    std::vector<uint8_t> row(width);
    for (uint32_t x = 0; x < width; ++x) row[x] = Band(x);
    fileDesc.rowMaker = [&row](uint32_t, uint8_t* out) { std::memcpy(out, row.data(), row.size()); };
    wictest::WritePng(file, fileDesc);
}

// The area average of the bands over the source span of destination column x.
double ExpectedColumn(uint32_t x, double scale) {
    const double start = x * scale, end = (x + 1) * scale;
    double sum = 0;
    for (uint32_t s = uint32_t(start); s < end; ++s)
        sum += Band(s) * (std::min(end, s + 1.0) - std::max(start, double(s)));
    return sum / scale;
}

TEST(LoaderSizeTest, BigPictureShrinksToTheLimitByAreaAverage) {
    const std::string file = TempPath("wide.png");
    ASSERT_NO_FATAL_FAILURE(WriteBandedPng(file, 20000, 10000));
    const loadertest::Loaded loaded = Load(file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.width, 16384u);
    EXPECT_EQ(loaded.height, 8192u);
    EXPECT_EQ(loaded.subresource.RowPitch, 16384);
    const double scale = 20000.0 / 16384.0;
    for (uint32_t y : {0u, 4095u, 8191u}) {
        for (uint32_t x : {0u, 100u, 818u, 819u, 820u, 1638u, 16383u}) {
            const double expected = ExpectedColumn(x, scale);
            EXPECT_NEAR(loaded.pixels[size_t(y) * 16384 + x], expected, 0.5 + 1e-3) << x << "," << y;
        }
    }
}

TEST(LoaderSizeTest, PictureAtTheLimitKeepsItsSize) {
    const std::string file = TempPath("square.png");
    ASSERT_NO_FATAL_FAILURE(WriteBandedPng(file, 16384, 16384));
    const loadertest::Loaded loaded = Load(file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.width, 16384u);
    EXPECT_EQ(loaded.height, 16384u);
    for (uint32_t x : {0u, 999u, 1000u, 16383u}) EXPECT_EQ(loaded.pixels[size_t(16383) * 16384 + x], Band(x));
}

TEST(LoaderSizeTest, ThreeRowsBecomeTwo) {
    const std::string file = TempPath("strip.png");
    ASSERT_NO_FATAL_FAILURE(WriteBandedPng(file, 16385, 3));
    const loadertest::Loaded loaded = Load(file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.width, 16384u);
    EXPECT_EQ(loaded.height, 2u);
}

// A PNG made small and then told it is larger: only the header speaks of the large size.
std::string ClaimingPng(const std::string& name, uint8_t colorType, uint32_t width, uint32_t height) {
    const std::string file = TempPath(name);
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 4, fileDesc.height = 4, fileDesc.colorType = colorType, fileDesc.bitDepth = 8;
    fileDesc.rows.assign(4 * 4 * (colorType == 6 ? 4 : 1), 0x7F);
    wictest::WritePng(file, fileDesc);
    wictest::PatchPngSize(file, width, height);
    return file;
}

// Rows or totals past 32 bits fail before any pixel is decoded.
TEST(LoaderSizeTest, SizesPast32BitsOverflow) {
    const HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    // 16384 x 16384 RGBA float: 2^32 bytes at the default limit.
    const std::vector<uint8_t> tiff = wictest::MakeTiff({{256, 4, {16384}, {}},
                                                         {257, 4, {16384}, {}},
                                                         {258, 3, {32, 32, 32, 32}, {}},
                                                         {259, 3, {1}, {}},
                                                         {262, 3, {2}, {}},
                                                         {273, 4, {0}, {}},
                                                         {277, 3, {4}, {}},
                                                         {278, 4, {16384}, {}},
                                                         {279, 4, {0x40000000u}, {}},
                                                         {338, 3, {2}, {}},
                                                         {339, 3, {3, 3, 3, 3}, {}}},
                                                        std::vector<uint8_t>(64, 0), std::nullopt);
    const std::string floats = TempPath("float16k.tif");
    wictest::WriteBytes(floats, tiff);
    EXPECT_EQ(Load(floats).hr, kOverflow);

    // Without the limit: 70000 x 70000 RGBA (rows fit, the total does not) and a 2^30-wide row.
    EXPECT_EQ(Load(ClaimingPng("huge.png", 6, 70000, 70000), UINT32_MAX).hr, kOverflow);
    EXPECT_EQ(Load(ClaimingPng("wide.png", 6, 1u << 30, 1), UINT32_MAX).hr, kOverflow);
    // A limit that is itself past 32 bits.
    EXPECT_EQ(Load(ClaimingPng("small.png", 6, 4, 4), uint64_t(UINT32_MAX) + 1).hr, E_INVALIDARG);
}

// Peak memory of the process; the tests that read it run in a child process of their own.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 1 x 100000000, complete: it shrinks to 1 x 16384 row by row, holding a few rows at a time.
TEST(LoaderSizeDeathTest, HundredMillionRowsShrinkInBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = TempPath("tall_complete.png");
    // One-bit grey, every row's pixel white.
    ASSERT_NO_FATAL_FAILURE(wictest::WriteTallGrayPng(file, 1, 100000000, 1, {0x80}));
    EXPECT_EXIT(
        {
            const loadertest::Loaded loaded = Load(file);
            bool white = loaded.pixels != nullptr;
            for (UINT y = 0; white && y < loaded.height; ++y) white = loaded.pixels[y] == 255;
            std::exit(loaded.hr == S_OK && loaded.width == 1 && loaded.height == 16384 &&
                              loaded.format == DXGI_FORMAT_R8_UNORM && white && PeakKilobytes() < 400 * 1024
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Headers that claim pictures far larger than their data: the load fails on the missing data, and
// memory stays near the data's size instead of the claim's.
TEST(LoaderSizeDeathTest, HostileClaimsFailWithBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string tall = ClaimingPng("tall.png", 0, 1, 100000000);
    const std::string large = ClaimingPng("large.png", 6, 60000, 60000);
    constexpr long kLimitKilobytes = 400 * 1024;  // the claims are 100 MB and 14 GB; ASan adds its own
    EXPECT_EXIT(
        {
            const HRESULT a = Load(tall).hr;
            const HRESULT b = Load(large).hr;
            std::exit(a == WINCODEC_ERR_STREAMREAD && b == WINCODEC_ERR_STREAMREAD &&
                              PeakKilobytes() < kLimitKilobytes
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
