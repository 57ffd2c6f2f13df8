// The triangle and image frames' cost on the software GPU, as a multiple of the cheapest conceivable
// frame: a memset of the same bytes, measured in the same run so that both see the same machine load.
#include <benchmark/benchmark.h>
#include <objbase.h>
#include <spng.h>
#include <sw_driver.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>

#include "gpu/Rasterizer.h"
#include "render/D3D12RenderImage.h"
#include "render/D3D12Renderer.h"
#include "support/SharedSurface.h"

using Microsoft::WRL::ComPtr;

namespace {

IDXGIAdapter* BenchAdapter() {
    static ComPtr<IDXGIAdapter1> adapter = [] {
        ComPtr<IDXGIAdapter1> registered;
        if (FAILED(SwRegisterAdapter(L"Bench GPU", LUID{0x5A, 0}, D3D_FEATURE_LEVEL_12_1, 0x5A3B, 0x0100,
                                     &registered))) {
            registered.Reset();
        }
        return registered;
    }();
    return adapter.Get();
}

// A presentable surface as the driver makes one: shared, in the PRESENT state.
struct Surface {
    ComPtr<ID3D12Resource> resource;
    HANDLE handle = nullptr;
    ~Surface() {
        if (handle)
            CloseHandle(handle);
    }
};

bool CreateSurface(ID3D12Device* device, UINT width, UINT height, Surface& surface) {
    return SUCCEEDED(vrdtest::createSharedSurface(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM,
                                                  &surface.resource, &surface.handle));
}

// Processor seconds used so far by every thread of the process: on a machine shared with other work,
// the frame's own work shows here even when its wall time waits for a core.
double ProcessSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct MemsetCost {
    double seconds;     // wall time
    double cpuSeconds;  // processor time: what a shared machine's waits for a core leave out
};

// What one memset of `bytes` costs, averaged over enough fills to last about 0.2 s.
MemsetCost MemsetSeconds(size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    memset(buffer.data(), 0xFF, bytes);  // the pages exist before the clock starts
    using Clock = std::chrono::steady_clock;
    const double cpuStart = ProcessSeconds();
    const auto start = Clock::now();
    int fills = 0;
    double elapsed = 0.0;
    do {
        memset(buffer.data(), fills & 0xFF, bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        ++fills;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.2);
    return {elapsed / fills, (ProcessSeconds() - cpuStart) / fills};
}

// An RGBA PNG of 8 or 16 bits per channel with detail everywhere, written once per run: random
// texels for the 1024 x 1024 picture, a quicker pattern for large ones (a photo, a panorama), whose
// texels' values do not change what drawing them costs. With `srgb` it carries an sRGB chunk, as
// pictures saved by image editors do: the loader makes an sRGB texture of it, whose texels are
// converted on their way to the target.
std::string BenchPicture(int bits, uint32_t width = 1024, uint32_t height = 1024, bool srgb = false) {
    static const std::string folder = [] {
        char name[] = "/tmp/vrd-render-bench-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    const std::string file = folder + "/picture" + std::to_string(bits) + "-" + std::to_string(width) + "x" +
                             std::to_string(height) + (srgb ? "-srgb" : "") + ".png";
    if (access(file.c_str(), R_OK) == 0)
        return file;
    const size_t bytesPerTexel = bits / 2;
    const size_t rowBytes = size_t{width} * bytesPerTexel;
    std::vector<uint8_t> pixels(rowBytes * height);
    if (width * height <= 1024 * 1024) {
        uint32_t seed = 12345;
        for (uint8_t& byte : pixels) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
    } else {
        for (size_t y = 0; y < height; ++y) {
            for (size_t i = 0; i < rowBytes; ++i)
                pixels[y * rowBytes + i] = uint8_t((i * 7 + y * 3) ^ (i >> 9));
        }
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    FILE* out = std::fopen(file.c_str(), "wb");
    bool written = false;
    if (ctx && out) {
        spng_ihdr ihdr = {};
        ihdr.width = width;
        ihdr.height = height;
        ihdr.bit_depth = static_cast<uint8_t>(bits);
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        spng_set_png_file(ctx, out);
        spng_set_ihdr(ctx, &ihdr);
        if (srgb)
            spng_set_srgb(ctx, 0);  // rendering intent: perceptual
        written =
            spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    }
    if (out)
        std::fclose(out);
    spng_ctx_free(ctx);
    return written ? file : std::string();
}

// Renders frames into two shared surfaces of the benchmark's size and reports the mean frame time
// next to a memset of one surface.
template <typename Renderer>
void MeasureFrames(benchmark::State& state, Renderer& renderer, UINT width, UINT height) {
    Surface surfaces[2];
    for (Surface& surface : surfaces) {
        if (!CreateSurface(renderer.GetDevice().Get(), width, height, surface)) {
            state.SkipWithError("cannot create the shared surfaces");
            return;
        }
    }
    const HANDLE handles[] = {surfaces[0].handle, surfaces[1].handle};
    renderer.Initialize(2, handles, DXGI_FORMAT_B8G8R8A8_UNORM);

    // Every surface drawn once before the clock starts: the first touch of their pages is not a frame's.
    for (int frame = 0; frame < 4; ++frame) renderer.Render();

    using Clock = std::chrono::steady_clock;
    double renderSeconds = 0.0;
    const double processStart = ProcessSeconds();
    for (auto _ : state) {
        const auto start = Clock::now();
        renderer.Render();  // waits for the GPU: the whole frame is inside
        renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    const double perFrame = renderSeconds / frames;
    const double cpuPerFrame = (ProcessSeconds() - processStart) / frames;
    const MemsetCost memset = MemsetSeconds(size_t(width) * height * 4);
    state.counters["frame_ms"] = perFrame * 1e3;
    state.counters["frame_cpu_ms"] = cpuPerFrame * 1e3;  // all threads: the software GPU's helpers too
    state.counters["memset_ms"] = memset.seconds * 1e3;
    state.counters["x_memset"] = perFrame / memset.seconds;
    // The frame's processor time (all its threads) over one memset's: on a busy machine the wall
    // times above include waits for a core, these do not.
    state.counters["x_memset_cpu"] = cpuPerFrame / memset.cpuSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}

void BM_TriangleFrame(benchmark::State& state) {
    if (BenchAdapter() == nullptr) {
        state.SkipWithError("cannot register the software adapter");
        return;
    }
    D3D12Renderer renderer(BenchAdapter());
    MeasureFrames(state, renderer, static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1)));
}

// The -image scene: a 1024 x 1024 picture of range(2) bits per channel stretched into each eye half;
// range(3) 0 makes every pixel run the pixel program, for comparison with the texel copy.
void BM_ImageFrame(benchmark::State& state) {
    sw::Rasterizer::EnableTexelCopy(state.range(3) != 0);
    if (BenchAdapter() == nullptr) {
        state.SkipWithError("cannot register the software adapter");
        return;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // the texture loader's imaging factory
    const std::string picture = BenchPicture(static_cast<int>(state.range(2)));
    if (picture.empty()) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    const std::wstring path(picture.begin(), picture.end());
    D3D12RenderImage renderer(BenchAdapter(), path.c_str());
    MeasureFrames(state, renderer, static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1)));
    sw::Rasterizer::EnableTexelCopy(true);
}

// The -image scene with a picture larger than each eye: range(2) x range(3) texels of 8 bits per
// channel, shown smaller (a photo) or smaller across and larger down (a panorama); range(4) 0 makes
// every pixel run the pixel program; range(5) 1 tags the picture sRGB; range(6) 0 gathers every run
// from the texture in every frame, as for a picture that changes from frame to frame (1: the runs of
// the unchanged picture are kept from the frame before).
void BM_LargeImageFrame(benchmark::State& state) {
    sw::Rasterizer::EnableTexelCopy(state.range(4) != 0);
    sw::Rasterizer::EnableRunMemo(state.range(6) != 0);
    if (BenchAdapter() == nullptr) {
        state.SkipWithError("cannot register the software adapter");
        return;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::string picture = BenchPicture(8, static_cast<uint32_t>(state.range(2)),
                                             static_cast<uint32_t>(state.range(3)), state.range(5) != 0);
    if (picture.empty()) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    const std::wstring path(picture.begin(), picture.end());
    D3D12RenderImage renderer(BenchAdapter(), path.c_str());
    MeasureFrames(state, renderer, static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1)));
    sw::Rasterizer::EnableTexelCopy(true);
    sw::Rasterizer::EnableRunMemo(true);
}

// Headset-like sizes: one 2160 x 1200 panel pair and a 4320 x 2160 one.
BENCHMARK(BM_TriangleFrame)
    ->Args({2160, 1200})
    ->Args({4320, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The modes the headsets run the image test on, with 8- and 16-bit pictures; the last two without the
// texel copy.
BENCHMARK(BM_ImageFrame)
    ->Args({2160, 1200, 8, 1})
    ->Args({2880, 1600, 8, 1})
    ->Args({4320, 2160, 8, 1})
    ->Args({4320, 2160, 16, 1})
    ->Args({2160, 1200, 8, 0})
    ->Args({4320, 2160, 8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 6000 x 4000 photo and an 8000 x 1000 panorama on the smallest and largest modes; the photo once
// more without the texel copy; a 4096 x 4096 sRGB-tagged render (the pacing script's PNG) on the
// 144 Hz and the largest mode; the photo and the render on the largest mode once more with every run
// gathered in every frame.
BENCHMARK(BM_LargeImageFrame)
    ->Args({2160, 1200, 6000, 4000, 1, 0, 1})
    ->Args({4320, 2160, 6000, 4000, 1, 0, 1})
    ->Args({2160, 1200, 8000, 1000, 1, 0, 1})
    ->Args({4320, 2160, 8000, 1000, 1, 0, 1})
    ->Args({4320, 2160, 6000, 4000, 0, 0, 1})
    ->Args({2880, 1600, 4096, 4096, 1, 1, 1})
    ->Args({4320, 2160, 4096, 4096, 1, 1, 1})
    ->Args({4320, 2160, 6000, 4000, 1, 0, 0})
    ->Args({4320, 2160, 4096, 4096, 1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
