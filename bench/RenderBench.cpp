// The triangle frame's cost on the software GPU, as a multiple of the cheapest conceivable frame: a
// memset of the same bytes, measured in the same run so that both see the same machine load.
#include <benchmark/benchmark.h>
#include <sw_driver.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "render/D3D12Renderer.h"

// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>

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
    const D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                        D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = width;
    desc.Height = height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    return SUCCEEDED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_SHARED, &desc,
                                                     D3D12_RESOURCE_STATE_PRESENT, nullptr,
                                                     IID_PPV_ARGS(&surface.resource))) &&
           SUCCEEDED(device->CreateSharedHandle(surface.resource.Get(), nullptr, GENERIC_ALL, nullptr,
                                                &surface.handle));
}

// Seconds one memset of `bytes` takes, averaged over enough fills to last about 0.2 s.
double MemsetSeconds(size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    using Clock = std::chrono::steady_clock;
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
    return elapsed / fills;
}

void BM_TriangleFrame(benchmark::State& state) {
    const UINT width = static_cast<UINT>(state.range(0));
    const UINT height = static_cast<UINT>(state.range(1));
    if (BenchAdapter() == nullptr) {
        state.SkipWithError("cannot register the software adapter");
        return;
    }
    D3D12Renderer renderer(BenchAdapter());
    Surface surfaces[2];
    for (Surface& surface : surfaces) {
        if (!CreateSurface(renderer.GetDevice().Get(), width, height, surface)) {
            state.SkipWithError("cannot create the shared surfaces");
            return;
        }
    }
    const HANDLE handles[] = {surfaces[0].handle, surfaces[1].handle};
    renderer.Initialize(2, handles, DXGI_FORMAT_B8G8R8A8_UNORM);

    using Clock = std::chrono::steady_clock;
    double renderSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        renderer.Render();  // waits for the GPU: the whole frame is inside
        renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double perFrame = renderSeconds / static_cast<double>(state.iterations());
    const double memset = MemsetSeconds(size_t(width) * height * 4);
    state.counters["frame_ms"] = perFrame * 1e3;
    state.counters["memset_ms"] = memset * 1e3;
    state.counters["x_memset"] = perFrame / memset;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}

// Headset-like sizes: one 2160 x 1200 panel pair and a 4320 x 2160 one.
BENCHMARK(BM_TriangleFrame)
    ->Args({2160, 1200})
    ->Args({4320, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
