// The capture setting's grammar, the capture writer's queue and the conversion of every surface format
// to the RGB that the capture files and the panel window show.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "sim/viewers/CaptureSettings.h"
#include "sim/viewers/CaptureSink.h"
#include "sim/viewers/FrameRgb.h"
#include "support/TestSupport.h"

namespace sim {
namespace {

TEST(CaptureSettings, ParsesFolderEveryAndFirstAndRefusesTheRest) {
    struct Case {
        const char* value;
        bool ok;
        const char* folder;
        uint64_t every, first;
        bool wait;
        const char* problem;
    };
    const Case cases[] = {
        {"/tmp/c", true, "/tmp/c", 1, 1, false, ""},
        {"/tmp/c,every=3", true, "/tmp/c", 3, 1, false, ""},
        {"out,first=10,every=2", true, "out", 2, 10, false, ""},
        {"out,every=2,wait,first=3", true, "out", 2, 3, true, ""},
        {"", false, "", 0, 0, false, "no folder given"},
        {",every=2", false, "", 0, 0, false, "no folder given"},
        {"out,every=0", false, "", 0, 0, false, "'every=0' needs a positive whole number"},
        {"out,every=-1", false, "", 0, 0, false, "'every=-1' needs a positive whole number"},
        {"out,every=2x", false, "", 0, 0, false, "'every=2x' needs a positive whole number"},
        {"out,first", false, "", 0, 0, false, "'first' needs a positive whole number"},
        {"out,last=3", false, "", 0, 0, false, "unknown option 'last=3'"},
        {"out,wait=1", false, "", 0, 0, false, "unknown option 'wait=1'"},
        {"out,", false, "", 0, 0, false, "unknown option ''"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<CaptureSettings> settings = ParseCaptureSettings(c.value, problem);
        ASSERT_EQ(settings.has_value(), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(settings->folder, c.folder) << c.value;
            EXPECT_EQ(settings->every, c.every) << c.value;
            EXPECT_EQ(settings->first, c.first) << c.value;
            EXPECT_EQ(settings->wait, c.wait) << c.value;
        } else {
            EXPECT_EQ(problem, c.problem) << c.value;
        }
    }
}

TEST(CaptureSettings, WantsFirstThenEveryNth) {
    const CaptureSettings settings{"out", 3, 5};
    std::vector<uint64_t> wanted;
    for (uint64_t seq = 1; seq <= 15; ++seq)
        if (settings.Wants(seq))
            wanted.push_back(seq);
    EXPECT_EQ(wanted, (std::vector<uint64_t>{5, 8, 11, 14}));
}

// A capture writer held up until the test lets it go; it keeps what it was given to write.
class HeldWriter {
  public:
    CaptureSink::Writer Writer() {
        return [this](const std::string& path, const RgbImage& image, std::string&) {
            std::unique_lock lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            m_written.push_back({path, image.rgb});
            return true;
        };
    }
    void WaitUntilWriting() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered > 0; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Path and pixels of each picture written, in order.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_written;
};

// One 2 x 1 frame shown by present `seq`, red = seq in both pixels, in a padded row that changes (as a
// surface does) once OnScanout has returned.
class FrameSource {
  public:
    void Show(CaptureSink& sink, uint64_t seq) {
        std::memset(m_row, 0xEE, sizeof m_row);
        for (int x = 0; x < 2; ++x) {
            m_row[4 * x + 0] = m_row[4 * x + 1] = 0;  // B8G8R8A8: blue, green,
            m_row[4 * x + 2] = uint8_t(seq);          // red,
            m_row[4 * x + 3] = 255;                   // alpha
        }
        const SwPixels pixels{DXGI_FORMAT_B8G8R8A8_UNORM, 2, 1, sizeof m_row, m_row};
        ScanoutFrame frame;
        frame.seq = seq;
        frame.format = pixels.format;
        frame.width = 2;
        frame.height = 1;
        frame.pixels = &pixels;
        sink.OnScanout(frame);
        std::memset(m_row, 0x55, sizeof m_row);
    }
    static std::vector<uint8_t> Expected(uint64_t seq) { return {uint8_t(seq), 0, 0, uint8_t(seq), 0, 0}; }

  private:
    uint8_t m_row[16];
};

std::string CaptureName(uint64_t seq) {
    char name[48];
    std::snprintf(name, sizeof name, "display0-%06llu.png", static_cast<unsigned long long>(seq));
    return name;
}

// The writer is stuck on frame 1: the queue takes the next kMaxQueuedFrames frames, the rest are dropped
// at once (the scan-out never waits), and the end says how many, once.
TEST(CaptureSink, DropsWhatTheQueueCannotHoldAndSaysHowManyAtTheEnd) {
    vrdtest::TempDir dir;
    HeldWriter writer;
    std::vector<std::string> lines;
    CaptureSink sink(
        {dir.file("captures")}, [&](const std::string& line) { lines.push_back(line); }, writer.Writer());
    FrameSource source;
    source.Show(sink, 1);
    writer.WaitUntilWriting();
    for (uint64_t seq = 2; seq <= 40; ++seq) source.Show(sink, seq);
    writer.Open();
    sink.Stop();
    sink.Stop();

    const auto written = writer.Written();
    ASSERT_EQ(written.size(), 1 + CaptureSink::kMaxQueuedFrames);
    for (uint64_t seq = 1; seq <= written.size(); ++seq) {
        EXPECT_EQ(written[seq - 1].first, dir.file("captures/" + CaptureName(seq)));
        EXPECT_EQ(written[seq - 1].second, FrameSource::Expected(seq)) << seq;
    }
    EXPECT_EQ(lines,
              std::vector<std::string>{"zvapi-sim: ZVAPI_SIM_CAPTURE: 23 of 40 frames asked for were not "
                                       "written: the writer fell behind (',wait' writes every one)"});
}

// With `wait` the scan-out waits for room instead: every frame asked for is written, nothing is said.
TEST(CaptureSink, WaitHoldsTheScanoutUntilThereIsRoomAndDropsNothing) {
    vrdtest::TempDir dir;
    HeldWriter writer;
    std::vector<std::string> lines;
    CaptureSettings settings{dir.file("captures")};
    settings.wait = true;
    CaptureSink sink(
        settings, [&](const std::string& line) { lines.push_back(line); }, writer.Writer());
    FrameSource source;
    std::atomic<uint64_t> shown{0};
    std::thread scanout([&] {
        for (uint64_t seq = 1; seq <= 40; ++seq) {
            source.Show(sink, seq);
            shown = seq;
        }
    });
    writer.WaitUntilWriting();
    const uint64_t full = 1 + CaptureSink::kMaxQueuedFrames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown < full && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shown.load(), full);  // the next frame waits for the writer
    writer.Open();
    scanout.join();
    sink.Stop();

    const auto written = writer.Written();
    ASSERT_EQ(written.size(), 40u);
    for (uint64_t seq = 1; seq <= 40; ++seq)
        EXPECT_EQ(written[seq - 1].second, FrameSource::Expected(seq)) << seq;
    EXPECT_TRUE(lines.empty());
}

// Two pixels per format, one row padded: red-ish and a bright mix, each as the format stores it.
TEST(FrameRgb, EveryFormatGivesTheSameColours) {
    struct Case {
        DXGI_FORMAT format;
        std::vector<uint8_t> two;  // two pixels
    };
    auto le32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Half floats: 1.0 = 0x3C00, 0.5 = 0x3800, 0 = 0, 2.0 (clamped) = 0x4000, -1.0 (clamped) = 0xBC00.
    auto halves = [](std::initializer_list<uint16_t> v) {
        std::vector<uint8_t> out;
        for (uint16_t h : v) {
            out.push_back(uint8_t(h));
            out.push_back(uint8_t(h >> 8));
        }
        return out;
    };
    const Case cases[] = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, {0, 0, 255, 255, 64, 128, 255, 0}},
        {DXGI_FORMAT_B8G8R8X8_UNORM, {0, 0, 255, 7, 64, 128, 255, 0}},
        {DXGI_FORMAT_R8G8B8A8_UNORM, {255, 0, 0, 255, 255, 128, 64, 9}},
        {DXGI_FORMAT_R10G10B10A2_UNORM, join(le32(1023u | 3u << 30), le32(1023u | 514u << 10 | 257u << 20))},
        {DXGI_FORMAT_R16G16B16A16_FLOAT,
         join(halves({0x3C00, 0, 0xBC00, 0x3C00}), halves({0x4000, 0x3802, 0x3404, 0}))},
    };
    for (const Case& c : cases) {
        // Rows of two pixels padded to 32 bytes; the second row repeats the first.
        std::vector<uint8_t> surface(64, 0xEE);
        std::memcpy(surface.data(), c.two.data(), c.two.size());
        std::memcpy(surface.data() + 32, c.two.data(), c.two.size());
        const SwPixels pixels{c.format, 2, 2, 32, surface.data()};
        ScanoutFrame frame;
        frame.format = c.format;
        frame.width = frame.height = 2;
        frame.pixels = &pixels;
        const RgbImage image = FrameToRgb(frame);
        const std::vector<uint8_t> row = {255, 0, 0, 255, 128, 64};
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.rgb, join(row, row)) << c.format;
        // The window's 32-bit pixels, at the frame's own size.
        std::vector<uint32_t> window(4);
        ASSERT_TRUE(FrameToXrgbFit(frame, reinterpret_cast<uint8_t*>(window.data()), 8, 2, 2)) << c.format;
        EXPECT_EQ(window, (std::vector<uint32_t>{0xFFFF0000, 0xFFFF8040, 0xFFFF0000, 0xFFFF8040}))
            << c.format;
    }
}

// A 4x2 frame whose pixels are a..h (top row abcd) letterboxed into windows of several shapes: each
// window row as the letters it shows, '.' for the black bars.
TEST(FrameRgb, WindowScalingKeepsTheAspectAndCentresWithBlackBars) {
    const std::string letters = "abcdefgh";
    auto colourOf = [](char letter) {
        return letter == '.' ? 0xFF000000u : 0xFF000000u | uint32_t(letter) << 8;
    };
    // BGRA rows padded to 24 bytes: green carries the letter.
    std::vector<uint8_t> surface(48, 0xEE);
    for (size_t i = 0; i < letters.size(); ++i) {
        uint8_t* pixel = surface.data() + (i / 4) * 24 + (i % 4) * 4;
        pixel[0] = 0, pixel[1] = uint8_t(letters[i]), pixel[2] = 0, pixel[3] = 255;
    }
    const SwPixels pixels{DXGI_FORMAT_B8G8R8A8_UNORM, 4, 2, 24, surface.data()};
    ScanoutFrame frame;
    frame.format = pixels.format;
    frame.width = 4;
    frame.height = 2;
    frame.pixels = &pixels;

    struct Case {
        uint32_t width, height;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {4, 2, {"abcd", "efgh"}},
        {8, 4, {"aabbccdd", "aabbccdd", "eeffgghh", "eeffgghh"}},
        {4, 4, {"....", "abcd", "efgh", "...."}},  // taller: bars above and below
        {6, 2, {".abcd.", ".efgh."}},              // wider: bars left and right
        {2, 1, {"fh"}},                            // halved: the pixel nearest each centre
        {3, 3, {"acd", "egh", "..."}},             // 3x1.5 rounds to 3x2; the odd row's bar below
        {1, 1, {"g"}},
    };
    constexpr uint32_t kUntouched = 0x12345678;
    for (const Case& c : cases) {
        const uint32_t pitch = c.width + 1;  // one pixel of padding per row, left alone
        std::vector<uint32_t> window(size_t(pitch) * c.height, kUntouched);
        ASSERT_TRUE(
            FrameToXrgbFit(frame, reinterpret_cast<uint8_t*>(window.data()), pitch * 4, c.width, c.height));
        std::vector<uint32_t> expected;
        for (const std::string& row : c.rows) {
            for (char letter : row) expected.push_back(colourOf(letter));
            expected.push_back(kUntouched);
        }
        EXPECT_EQ(window, expected) << c.width << "x" << c.height;
    }

    // Blanked: all black; unreadable pixels: nothing written.
    std::vector<uint32_t> window(6, kUntouched);
    frame.blanked = true;
    frame.pixels = nullptr;
    ASSERT_TRUE(FrameToXrgbFit(frame, reinterpret_cast<uint8_t*>(window.data()), 12, 3, 2));
    EXPECT_EQ(window, std::vector<uint32_t>(6, 0xFF000000));
    frame.blanked = false;
    std::fill(window.begin(), window.end(), kUntouched);
    EXPECT_FALSE(FrameToXrgbFit(frame, reinterpret_cast<uint8_t*>(window.data()), 12, 3, 2));
    EXPECT_EQ(window, std::vector<uint32_t>(6, kUntouched));
}

TEST(FrameRgb, BlankedIsBlackAndUnreadableIsEmpty) {
    ScanoutFrame frame;
    frame.format = DXGI_FORMAT_R10G10B10A2_UNORM;
    frame.width = 3;
    frame.height = 2;
    frame.blanked = true;
    EXPECT_EQ(FrameToRgb(frame).rgb, std::vector<uint8_t>(18, 0));
    frame.blanked = false;  // and no pixels
    EXPECT_TRUE(FrameToRgb(frame).rgb.empty());
}

}  // namespace
}  // namespace sim
