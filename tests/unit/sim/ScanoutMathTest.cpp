// The arithmetic under the display: vblank times that never drift, and the scan-out checksum.
#include "sim/scanout/Crc32.h"
#include "sim/scanout/ScanoutCrc.h"
#include "sim/timing/VblankClock.h"

#include <sw_driver.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Rate {
    uint32_t numerator, denominator;
};

// Vblank n happens exactly when the count reaches n, for rates that do not divide a second evenly
// and after days of vblanks.
TEST(SimVblankClock, CountsReachNExactlyAtVblankN) {
    const sim::Clock::time_point start = std::chrono::steady_clock::now();
    for (Rate rate : {Rate{90, 1}, Rate{60000, 1001}, Rate{144, 1}, Rate{1, 3}}) {
        sim::VblankClock clock(start, rate.numerator, rate.denominator);
        EXPECT_EQ(clock.CountAt(start), 0u);
        for (uint64_t n : {1ull, 2ull, 3ull, 1001ull, 777'777ull, 30'000'000ull}) {
            sim::Clock::time_point at = clock.Deadline(n);
            EXPECT_EQ(clock.CountAt(at), n) << rate.numerator << "/" << rate.denominator << " n=" << n;
            EXPECT_EQ(clock.CountAt(at - 1ns), n - 1)
                << rate.numerator << "/" << rate.denominator << " n=" << n;
        }
    }
}

TEST(SimVblankClock, WholeSecondsFallOnWholeVblanks) {
    const sim::Clock::time_point start = std::chrono::steady_clock::now();
    EXPECT_EQ(sim::VblankClock(start, 90, 1).Deadline(90 * 86400), start + 86400s);
    EXPECT_EQ(sim::VblankClock(start, 60000, 1001).Deadline(60000 * 100), start + 100100s);
    EXPECT_EQ(sim::VblankClock(start, 90, 1).Deadline(1), start + 11111112ns)
        << "rounded up to the nanosecond";
}

TEST(SimCrc32, IsTheCommonCrc32AndContinues) {
    const std::string text = "123456789";
    EXPECT_EQ(sim::Crc32(0, text.data(), text.size()), 0xCBF43926u);
    EXPECT_EQ(sim::Crc32(sim::Crc32(0, text.data(), 4), text.data() + 4, 5), 0xCBF43926u);
    EXPECT_EQ(sim::Crc32(0, nullptr, 0), 0u);
}

// The library folds whole blocks with vector multiplies and finishes the rest byte-wise: every length
// around its block sizes, from every alignment, and a continuation split inside a block, against the
// definition one bit at a time.
TEST(SimCrc32, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
    const auto bitwise = [](uint32_t crc, const uint8_t* data, size_t size) {
        crc = ~crc;
        for (size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    std::vector<uint8_t> bytes(5000);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 23);
    }
    for (size_t offset : {0, 1, 3, 7, 13}) {
        for (size_t size : {1, 15, 16, 17, 31, 63, 64, 65, 127, 128, 129, 255, 256, 257, 511, 1023, 4099}) {
            const uint8_t* data = bytes.data() + offset;
            const uint32_t expected = bitwise(0, data, size);
            EXPECT_EQ(sim::Crc32(0, data, size), expected) << "offset " << offset << ", " << size << " bytes";
            const size_t cut = size / 3;
            EXPECT_EQ(sim::Crc32(sim::Crc32(0, data, cut), data + cut, size - cut), expected)
                << "offset " << offset << ", " << size << " bytes, cut at " << cut;
        }
    }
}

// Rows are checked as width * bytes-per-pixel bytes; the padding up to the row pitch is not shown.
TEST(SimScanoutCrc, LeavesRowPaddingOut) {
    std::vector<uint8_t> padded(3 * 16, 0xEE), tight;
    for (uint8_t y = 0; y < 3; ++y) {
        for (uint8_t x = 0; x < 8; ++x) {
            padded[y * 16 + x] = uint8_t(y * 8 + x);
            tight.push_back(uint8_t(y * 8 + x));
        }
    }
    SwPixels pixels{DXGI_FORMAT_B8G8R8A8_UNORM, 2, 3, 16, padded.data()};
    EXPECT_EQ(sim::PixelsCrc(pixels, 4), sim::Crc32(0, tight.data(), tight.size()));
}

}  // namespace
