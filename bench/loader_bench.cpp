// The texture loader's cost against the decoding library alone on the same file in the same run
// (goal: at most 1.2x), the upload that follows it in the image test, and the loader's peak memory
// while loading a 16384 x 8192 picture as a multiple of the texture's size (goal: at most 2.5x).
// Pictures are made once by ImageMagick and libspng.
#include <benchmark/benchmark.h>
#include <objbase.h>
#include <spng.h>
#include <sw_driver.h>
#include <unistd.h>
#include <wrl/client.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

// jmorecfg.h would declare INT32 as long, clashing with the Windows type.
#define XMD_H
#include <jpeglib.h>

#include "render/WICTextureLoader12.h"

#include <d3dx12.h>

#include <dxguids/dxguids.h>

using Microsoft::WRL::ComPtr;

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/vrd-loader-bench-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    return folder;
}

ID3D12Device* Device() {
    static ID3D12Device* device = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ComPtr<IDXGIAdapter1> adapter;
        SwRegisterAdapter(L"Loader bench GPU", LUID{0xBE, 0}, D3D_FEATURE_LEVEL_12_0, 0x5A3B, 0x0300,
                          &adapter);
        ID3D12Device* made = nullptr;
        D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&made));
        return made;
    }();
    return device;
}

// A 4096 x 4096 picture with detail everywhere, as PNG (RGBA) and JPEG, and a 6000 x 4000 JPEG as a
// camera makes (from a smaller plasma blown up: a full-size one takes minutes); empty names without
// ImageMagick.
const std::string& Picture(const char* name) {
    static const std::string png = Folder() + "/picture.png", jpg = Folder() + "/picture.jpg",
                             photo = Folder() + "/photo.jpg";
    static const bool made = [] {
        const std::string base = "/usr/bin/convert -seed 7 -size 4096x4096 plasma:fractal -blur 0x1 ";
        return std::system((base + "-alpha set -define png:exclude-chunk=all PNG32:" + png).c_str()) == 0 &&
               std::system((base + "-quality 90 JPG:" + jpg).c_str()) == 0 &&
               std::system(("/usr/bin/convert -seed 7 -size 1500x1000 plasma:fractal -blur 0x1 -resize "
                            "6000x4000! -quality 90 JPG:" +
                            photo)
                               .c_str()) == 0;
    }();
    static const std::string none;
    if (!made)
        return none;
    const std::string wanted = name;
    return wanted == "png" ? png : wanted == "jpg" ? jpg : photo;
}

std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void DecodePngAlone(const std::vector<uint8_t>& bytes) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    spng_decode_image(ctx, out.get(), size, SPNG_FMT_RGBA8, 0);
    benchmark::DoNotOptimize(out[size - 1]);
    spng_ctx_free(ctx);
}

void DecodeJpegAlone(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    std::unique_ptr<uint8_t[]> out(new uint8_t[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(out[0]);
}

void Load(const std::string& file) {
    const std::wstring wide(file.begin(), file.end());
    ComPtr<ID3D12Resource> texture;
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource{};
    DXGI_FORMAT format;
    if (FAILED(DirectX::LoadTextureFromFile(Device(), wide.c_str(), &texture, pixels, subresource, &format)))
        std::abort();
    benchmark::DoNotOptimize(pixels[0]);
}

double Seconds(const std::function<void()>& work);

// What the image test does with a loaded picture before its first frame: the pixels staged in an
// upload buffer and copied into the texture on the GPU, waited for.
class Uploader {
  public:
    Uploader() {
        const D3D12_COMMAND_QUEUE_DESC desc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0,
                                               D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        if (FAILED(Device()->CreateCommandQueue(&desc, IID_PPV_ARGS(&m_queue))) ||
            FAILED(Device()->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                    IID_PPV_ARGS(&m_allocator))) ||
            FAILED(Device()->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, m_allocator.Get(), nullptr,
                                               IID_PPV_ARGS(&m_list))) ||
            FAILED(m_list->Close()) ||
            FAILED(Device()->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_fence))))
            std::abort();
    }

    // Seconds of the load and of the upload after it.
    std::pair<double, double> LoadAndUpload(const std::string& file) {
        const std::wstring wide(file.begin(), file.end());
        ComPtr<ID3D12Resource> texture;
        std::unique_ptr<uint8_t[]> pixels;
        D3D12_SUBRESOURCE_DATA subresource{};
        DXGI_FORMAT format;
        const double load = Seconds([&] {
            if (FAILED(DirectX::LoadTextureFromFile(Device(), wide.c_str(), &texture, pixels, subresource,
                                                    &format)))
                std::abort();
        });
        const double upload = Seconds([&] {
            ComPtr<ID3D12Resource> staging;
            const CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_UPLOAD);
            const CD3DX12_RESOURCE_DESC desc =
                CD3DX12_RESOURCE_DESC::Buffer(GetRequiredIntermediateSize(texture.Get(), 0, 1));
            if (FAILED(Device()->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                         D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                         IID_PPV_ARGS(&staging))) ||
                FAILED(m_allocator->Reset()) || FAILED(m_list->Reset(m_allocator.Get(), nullptr)))
                std::abort();
            UpdateSubresources(m_list.Get(), texture.Get(), staging.Get(), 0, 0, 1, &subresource);
            m_list->Close();
            ID3D12CommandList* lists[] = {m_list.Get()};
            m_queue->ExecuteCommandLists(1, lists);
            m_queue->Signal(m_fence.Get(), ++m_value);
            while (m_fence->GetCompletedValue() < m_value) Sleep(0);
        });
        return {load, upload};
    }

  private:
    ComPtr<ID3D12CommandQueue> m_queue;
    ComPtr<ID3D12CommandAllocator> m_allocator;
    ComPtr<ID3D12GraphicsCommandList> m_list;
    ComPtr<ID3D12Fence> m_fence;
    UINT64 m_value = 0;
};

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the loader per iteration; the library alone runs alternately in the same loop, and the
// counter is the ratio of the two totals.
void BM_Load(benchmark::State& state, const char* name, void (*alone)(const std::vector<uint8_t>&)) {
    const std::string& file = Picture(name);
    if (file.empty()) {
        state.SkipWithError("ImageMagick is needed to make the picture");
        return;
    }
    const std::vector<uint8_t> bytes = ReadAll(file);
    Device();
    double loader = 0, library = 0;
    for (auto _ : state) {
        loader += Seconds([&] { Load(file); });
        state.PauseTiming();
        library += Seconds([&] { alone(bytes); });
        state.ResumeTiming();
    }
    state.counters["ratio_to_library"] = loader / library;
    state.counters["library_ms"] = 1000 * library / double(state.iterations());
}
// The load and the upload that follows it in the image test, each against the library alone: what
// a large picture's wait before its first frame goes to.
void BM_LoadAndUpload(benchmark::State& state, const char* name, void (*alone)(const std::vector<uint8_t>&)) {
    const std::string& file = Picture(name);
    if (file.empty()) {
        state.SkipWithError("ImageMagick is needed to make the picture");
        return;
    }
    const std::vector<uint8_t> bytes = ReadAll(file);
    Uploader uploader;
    double load = 0, upload = 0, library = 0;
    for (auto _ : state) {
        const auto [loaded, uploaded] = uploader.LoadAndUpload(file);
        load += loaded;
        upload += uploaded;
        state.PauseTiming();
        library += Seconds([&] { alone(bytes); });
        state.ResumeTiming();
    }
    state.counters["load_to_library"] = load / library;
    state.counters["upload_to_library"] = upload / library;
    state.counters["library_ms"] = 1000 * library / double(state.iterations());
}
BENCHMARK_CAPTURE(BM_LoadAndUpload, png_4096_rgba, "png", &DecodePngAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndUpload, jpeg_6000x4000, "photo", &DecodeJpegAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

BENCHMARK_CAPTURE(BM_Load, png_4096_rgba, "png", &DecodePngAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_Load, jpeg_4096, "jpg", &DecodeJpegAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_Load, jpeg_6000x4000, "photo", &DecodeJpegAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// Peak resident memory above what the process held before the load, over the texture's bytes.
void BM_PeakMemory16384x8192(benchmark::State& state) {
    const std::string file = Folder() + "/big.png";
    static const bool made = [&file] {
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        FILE* out = std::fopen(file.c_str(), "wb");
        spng_set_png_file(ctx, out);
        spng_ihdr ihdr = {16384, 8192, 8, 6, 0, 0, 0};
        spng_set_ihdr(ctx, &ihdr);
        spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        std::vector<uint8_t> row(16384 * 4);
        for (uint32_t y = 0; y < 8192; ++y) {
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t((i * 7 + y * 3) ^ (i >> 9));
            spng_encode_row(ctx, row.data(), row.size());
        }
        spng_ctx_free(ctx);
        std::fclose(out);
        return true;
    }();
    benchmark::DoNotOptimize(made);
    Device();
    const double textureBytes = 16384.0 * 8192 * 4;
    double ratio = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // peak back to the current size
        const long before = StatusKilobytes("VmRSS:");
        Load(file);
        ratio = (StatusKilobytes("VmHWM:") - before) * 1024.0 / textureBytes;
    }
    state.counters["peak_over_texture"] = ratio;
}
BENCHMARK(BM_PeakMemory16384x8192)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
