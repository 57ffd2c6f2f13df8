// A picture file that shrinks or disappears after it was opened: the decoder still has the picture as
// it was when opened (a file mapping would end the process with SIGBUS on the missing pages).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <utility>

#include "support/TestSupport.h"
#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"

namespace {

struct Change {
    const char* name;
    void (*apply)(const std::string& file);
};

class ChangedFile : public testing::TestWithParam<Change> {};

TEST_P(ChangedFile, DecodesThePictureAsItWasOpened) {
    // Noise does not deflate: the file spans many pages, all past the header the open reads.
    wictest::PngFileDescription description;
    description.width = 128, description.height = 128, description.colorType = 6;
    std::mt19937 random(7);
    description.rows.resize(size_t(128) * 128 * 4);
    for (uint8_t& byte : description.rows) byte = uint8_t(random());
    vrdtest::TempDir dir;
    const std::string file = dir.file("noise.png");
    wictest::WritePng(file, description);
    ASSERT_GT(std::filesystem::file_size(file), 16u * 4096);

    wictest::ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(wictest::OpenFrame(file, &frame), S_OK);
    GetParam().apply(file);
    std::vector<uint8_t> pixels(description.rows.size());
    ASSERT_EQ(frame->CopyPixels(nullptr, 128 * 4, UINT(pixels.size()), pixels.data()), S_OK);
    // RGBA in the file, BGRA decoded.
    std::vector<uint8_t> expected = description.rows;
    for (size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
    EXPECT_EQ(pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Wic, ChangedFile,
    testing::Values(
        Change{"Emptied", [](const std::string& file) { ASSERT_EQ(truncate(file.c_str(), 0), 0); }},
        Change{"CutToOnePage", [](const std::string& file) { ASSERT_EQ(truncate(file.c_str(), 4096), 0); }},
        Change{"Removed", [](const std::string& file) { ASSERT_TRUE(std::filesystem::remove(file)); }}),
    [](const testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
