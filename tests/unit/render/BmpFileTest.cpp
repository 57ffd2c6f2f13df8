#include <gtest/gtest.h>

#include <vector>

#include "render/BmpFile.h"

namespace {

TEST(BmpFile, FullHdBufferHasTheExactHeaderAndSize) {
    const std::vector<uint8_t> file = NewBmpFileBuffer(1920, 1080);
    EXPECT_EQ(file.size(), 8294454u);  // 54 + 1920 x 1080 x 4
    const std::vector<uint8_t> expectedHeader = {
        'B',  'M',  0x36, 0x90, 0x7E, 0,  // bfType, bfSize 8294454 (0x7E9036): the file's length
        0,    0,    0,    0,              // reserved
        54,   0,    0,    0,              // bfOffBits
        40,   0,    0,    0,              // biSize
        0x80, 0x07, 0,    0,              // biWidth 1920
        0xC8, 0xFB, 0xFF, 0xFF,           // biHeight -1080: top row first
        1,    0,    32,   0,              // biPlanes, biBitCount
        0,    0,    0,    0,              // BI_RGB
        0,    0,    0,    0,    0,    0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,    0, 0, 0, 0, 0,  // size, resolution, palette: 0
    };
    ASSERT_EQ(expectedHeader.size(), kBmpHeaderBytes);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + kBmpHeaderBytes), expectedHeader);
}

TEST(BmpFile, OddSizesHaveUnpaddedRows) {
    // 32-bit rows need no padding: a 3 x 2 picture is exactly 24 pixel bytes.
    const std::vector<uint8_t> file = NewBmpFileBuffer(3, 2);
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.begin() + 26),
              (std::vector<uint8_t>{3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
