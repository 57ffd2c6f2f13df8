// The simulated driver's scan-out checksum of one frame (what it costs at every vblank while tracing)
// against a memset and a plain read of the same bytes, in the same run. Frames are taken in turn from
// a set of four, so no frame is checked twice in a row from the nearer caches; how much of the set a
// shared last-level cache holds depends on the machine (a 4320x2160 set is 150 MB).
#include <benchmark/benchmark.h>
#include <sw_driver.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/scanout/ScanoutCrc.h"

namespace {

constexpr int kFrames = 4;

struct Frames {
    uint32_t width;
    uint32_t height;
    uint32_t pitch;
    std::vector<std::vector<uint8_t>> data;

    Frames(uint32_t w, uint32_t h) : width(w), height(h), pitch(w * 4 + 64) {
        for (int f = 0; f < kFrames; ++f) {
            std::vector<uint8_t> frame(size_t{pitch} * height);
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + size_t(f) * 13 + (i >> 11));
            data.push_back(std::move(frame));
        }
    }
    SwPixels Pixels(int f) {
        return SwPixels{DXGI_FORMAT_B8G8R8A8_UNORM, width, height, pitch, data[f].data()};
    }
};

// Mean seconds of `work(frame)` over the frames in turn, for about 0.2 s.
template <typename Work>
double SecondsEach(Work&& work) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int runs = 0;
    double elapsed = 0.0;
    do {
        work(runs % kFrames);
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.2);
    return elapsed / runs;
}

void BM_ScanoutCrc(benchmark::State& state) {
    Frames frames(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const size_t rowBytes = size_t{frames.width} * 4;
    double crcSeconds = 0.0;
    int64_t checked = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sim::PixelsCrc(frames.Pixels(static_cast<int>(checked % kFrames)), 4));
        crcSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++checked;
    }
    const double memsetSeconds = SecondsEach([&](int f) {
        for (uint32_t y = 0; y < frames.height; ++y)
            std::memset(frames.data[f].data() + size_t{y} * frames.pitch, f, rowBytes);
        benchmark::ClobberMemory();
    });
    const double readSeconds = SecondsEach([&](int f) {
        uint64_t sum = 0;
        for (uint32_t y = 0; y < frames.height; ++y) {
            const uint8_t* row = frames.data[f].data() + size_t{y} * frames.pitch;
            for (size_t x = 0; x < rowBytes; x += 8) {
                uint64_t word;
                std::memcpy(&word, row + x, 8);
                sum += word;
            }
        }
        benchmark::DoNotOptimize(sum);
    });
    const double perFrame = crcSeconds / static_cast<double>(checked);
    state.counters["crc_ms"] = perFrame * 1e3;
    state.counters["memset_ms"] = memsetSeconds * 1e3;
    state.counters["read_ms"] = readSeconds * 1e3;
    state.counters["x_memset"] = perFrame / memsetSeconds;
    state.counters["x_read"] = perFrame / readSeconds;
    state.SetBytesProcessed(checked * static_cast<int64_t>(rowBytes) * frames.height);
}

}  // namespace

// The three headset modes of the pacing configurations.
BENCHMARK(BM_ScanoutCrc)->Args({2160, 1200})->Args({2880, 1600})->Args({4320, 2160})->UseRealTime();

BENCHMARK_MAIN();
