/*
 * Checks frame dumps of a rendered target: a 32-bit BMP whose rows run from top to bottom. The
 * parameterised tests draw one white triangle on a known background in each surface format, dump
 * it, and compare every pixel with the rasterization rules, once by reading the file's bytes and
 * once through ImageMagick. The remaining tests pin the exact header of a large dump and what the
 * two failure paths print and leave on disk. A frame has to be rendered before each dump, and the
 * dump shows the target that frame went into.
 */
#include <gtest/gtest.h>
#include <sw_driver.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "render/D3D12Renderer.h"
#include "support/TestSupport.h"
#include "unit/render/RenderTestSupport.h"

using namespace rendertest;

namespace {

using FrameDumpTest = RenderTest;

// Compared with the whole of stderr, so the text has to match exactly; unlike the message for a
// file that cannot be opened, it has no newline at the end.
constexpr char kDeviceFailure[] =
    "D3D12Renderer::WriteRenderTargetToBMP: Failed to create D3D11 device. Aborting frame dump.";

// Each byte goes through uint8_t first, because a plain char may be signed and a value such as
// 0xEA would otherwise spread ones over the higher bytes. The caller makes sure that offset + 3
// lies inside the string.
uint32_t LoadLE32(const std::string& bytes, size_t offset) {
    return uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
           uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 3])) << 24;
}

struct FormatCase {
    // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores and wants each name once.
    const char* name;
    DXGI_FORMAT format;
    // False where the fourth byte carries no alpha; the byte check then ignores its value.
    bool hasAlpha;
};

// Every surface format the display modes map to.
const FormatCase kFormats[] = {
    {"B8G8R8A8", DXGI_FORMAT_B8G8R8A8_UNORM, true},          {"B8G8R8X8", DXGI_FORMAT_B8G8R8X8_UNORM, false},
    {"R10G10B10A2", DXGI_FORMAT_R10G10B10A2_UNORM, true},    {"R8G8B8A8", DXGI_FORMAT_R8G8B8A8_UNORM, true},
    {"R16G16B16A16F", DXGI_FORMAT_R16G16B16A16_FLOAT, true},
};

// The odd width makes the two halves of the triangle fall differently on the pixel grid, and a
// height of the form 4k + 2 (k = 5) runs its base through pixel centres. A row takes 37 * 4 = 148
// bytes, so BMP's four-byte row alignment adds no padding.
constexpr UINT kWidth = 37, kHeight = 22;
// 0.2, 0.6 and 0.4 survive every format's round trip to 8 bits as 51, 153 and 102.
constexpr Rgb8 kBackground = {51, 153, 102};
constexpr Rgb8 kWhite = {255, 255, 255};

Rgb8 ExpectedPixel(UINT x, UINT y) {
    return TriangleCovers(x, y, kWidth, kHeight) ? kWhite : kBackground;
}

class DumpFormatTest : public RenderTest, public testing::WithParamInterface<FormatCase> {
  protected:
    // Renders one frame of the triangle on the test's background and dumps it.
    std::string RenderAndDump(RendererSetup& setup, const std::string& name) {
        // In ten bits 0.2 is stored as 205 of 1023, which is 51.1 of 255 and so still rounds to
        // 51.
        setup.renderer->SetBackgroundColor(0.2f, 0.6f, 0.4f);
        RenderFrame(*setup.renderer);
        const std::string file = TempFile(name);
        EXPECT_TRUE(setup.renderer->WriteRenderTargetToBMP(file.c_str()));
        return file;
    }
};

TEST_P(DumpFormatTest, RendersAndDumpsThePresentedTarget) {
    RendererSetup setup = MakeRenderer({{kWidth, kHeight}, {kWidth, kHeight}}, GetParam().format);
    const std::string bytes = vrdtest::readFile(RenderAndDump(setup, std::string(GetParam().name) + ".bmp"));

    // The surface itself, read through the scan-out hook.
    const Picture picture = ReadPicture(setup.target(1));
    // Checking the surface first tells a drawing error from a dump error. Wrong pixels are
    // counted, so a bad picture gives one failure and not hundreds.
    int wrongOnSurface = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) wrongOnSurface += ToRgb8(picture.at(x, y)) != ExpectedPixel(x, y);
    }
    EXPECT_EQ(wrongOnSurface, 0);

    // 54 + 37 * 22 * 4 = 3310 bytes. This has to be an ASSERT, since the reads below index the
    // string without checking.
    ASSERT_EQ(bytes.size(), 54u + kWidth * kHeight * 4);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(LoadLE32(bytes, 10), 54u);
    EXPECT_EQ(LoadLE32(bytes, 18), kWidth);
    // A negative height marks rows stored from the top down, which is why the offset below uses y
    // unflipped.
    EXPECT_EQ(int32_t(LoadLE32(bytes, 22)), -int32_t(kHeight));
    int wrongInFile = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // Pixel (2, 1) starts at 54 + (37 + 2) * 4 = 210.
            const size_t at = 54 + (size_t(y) * kWidth + x) * 4;
            const Rgb8 rgb = ExpectedPixel(x, y);
            // The file stores blue, green, red, so a background pixel reads 102, 153, 51.
            const bool ok = uint8_t(bytes[at]) == rgb[2] && uint8_t(bytes[at + 1]) == rgb[1] &&
                            uint8_t(bytes[at + 2]) == rgb[0] &&
                            (!GetParam().hasAlpha || uint8_t(bytes[at + 3]) == 255);
            wrongInFile += !ok;
        }
    }
    EXPECT_EQ(wrongInFile, 0);

    // The dump leaves the target where the present and the next frames expect it: frames go on, and a
    // dump after the next frame shows that frame's target (0) and colour.
    setup.renderer->SetBackgroundColor(0.0f, 0.0f, 1.0f);
    RenderFrame(*setup.renderer);
    ASSERT_EQ(setup.renderer->GetPresentIndex(), 0u);
    const std::string second = TempFile(std::string(GetParam().name) + "-2.bmp");
    ASSERT_TRUE(setup.renderer->WriteRenderTargetToBMP(second.c_str()));
    const std::string secondBytes = vrdtest::readFile(second);
    ASSERT_EQ(secondBytes.size(), bytes.size());
    // The length is given because the literal contains zero bytes, at the first of which the
    // string would otherwise end.
    EXPECT_EQ(secondBytes.substr(54, 3), std::string("\xFF\x00\x00", 3))
        << "blue, green, red of pixel (0, 0)";
    // The third frame draws into target 1 again, the one dumped first, so a target left in the
    // wrong state by that dump is put to use once more.
    RenderFrame(*setup.renderer);
}

TEST_P(DumpFormatTest, ImageMagickReadsTheDump) {
    const std::string convert = FindProgram("convert");
    if (convert.empty())
        GTEST_SKIP() << "ImageMagick is not installed";
    RendererSetup setup = MakeRenderer({{kWidth, kHeight}, {kWidth, kHeight}}, GetParam().format);
    const std::string file = RenderAndDump(setup, std::string(GetParam().name) + ".bmp");

    // ImageMagick checks the header's file size against the file's length.
    const vrdtest::ProcessResult result = vrdtest::runProcess(convert, {file, "-depth", "8", "rgb:-"}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.out.size(), size_t(kWidth) * kHeight * 3);
    int wrong = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            const size_t at = (size_t(y) * kWidth + x) * 3;
            const Rgb8 read = {uint8_t(result.out[at]), uint8_t(result.out[at + 1]),
                               uint8_t(result.out[at + 2])};
            wrong += read != ExpectedPixel(x, y);
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels ImageMagick reads differently (top-down order, channel order)";
}

INSTANTIATE_TEST_SUITE_P(SurfaceFormats, DumpFormatTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(FrameDumpTest, FullHdDumpHasTheDocumentedLengthAndHeader) {
    RendererSetup setup = MakeRenderer({{1920, 1080}, {1920, 1080}}, DXGI_FORMAT_B8G8R8A8_UNORM);
    RenderFrame(*setup.renderer);
    const std::string file = TempFile("full-hd.bmp");
    ASSERT_TRUE(setup.renderer->WriteRenderTargetToBMP(file.c_str()));
    const std::string bytes = vrdtest::readFile(file);
    // 54 + 1920 * 1080 * 4.
    EXPECT_EQ(bytes.size(), 8294454u);
    // The explicit length of 54 keeps the embedded zero bytes. The height field C8 FB FF FF is
    // -1080 in little-endian order.
    const std::string header(
        "BM\x36\x90\x7E\0\0\0\0\0\x36\0\0\0"  // bfSize 8294454
        "\x28\0\0\0\x80\x07\0\0\xC8\xFB\xFF\xFF\x01\0\x20\0"
        "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
        54);
    EXPECT_EQ(bytes.substr(0, 54), header);
}

// A file that cannot be opened is named on one line with the C runtime's reason, and nothing is made.
TEST_F(FrameDumpTest, FileThatCannotBeOpenedIsReported) {
    RendererSetup setup = MakeRenderer({{16, 12}, {16, 12}}, DXGI_FORMAT_B8G8R8A8_UNORM);
    RenderFrame(*setup.renderer);
    // The first path lies in a folder that does not exist, and the second is the test folder
    // itself.
    const std::pair<std::string, std::string> cases[] = {
        {TempFile("missing/frame.bmp"), "No such file or directory"},
        {TempFile(""), "Is a directory"},
    };
    for (const auto& [file, reason] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(setup.renderer->WriteRenderTargetToBMP(file.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "D3D12Renderer::WriteRenderTargetToBMP: Failed to open frame dump file " + file + ": " +
                      reason + "\n");
    }
    struct stat info;
    // Only the first path can be checked for absence, as the second names a folder that exists.
    EXPECT_NE(stat(cases[0].first.c_str(), &info), 0);
}

TEST_F(FrameDumpTest, DeviceFailureLeavesAnEmptyFileAndSaysSo) {
    RendererSetup setup = MakeRenderer({{16, 12}, {16, 12}}, DXGI_FORMAT_B8G8R8A8_UNORM);
    RenderFrame(*setup.renderer);
    // The device is removed only after the frame, because a render on a removed device ends the
    // process.
    ASSERT_EQ(SwRemoveDevice(setup.renderer->GetDevice().Get(), DXGI_ERROR_DEVICE_HUNG), S_OK);
    const std::string file = TempFile("removed.bmp");
    vrdtest::writeFile(file, "old content");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup.renderer->WriteRenderTargetToBMP(file.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kDeviceFailure);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The old content is gone, so the file is opened and truncated before the device failure is
    // noticed.
    EXPECT_EQ(info.st_size, 0);
}

}  // namespace
