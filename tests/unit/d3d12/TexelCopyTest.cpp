// The rasterizer's texel copy for image_ps (a plain point-sampled lookup) against running the pixel
// program on every pixel: the same bytes in the target for every pair of formats, odd sizes, stretched
// and shrunk pictures (photos and panoramas with more texels than pixels), every address mode with
// coordinates outside the picture, and tilted quads with perspective.
#include <gmock/gmock.h>

#include <cstring>
#include <random>

#include "gpu/Rasterizer.h"
#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

struct CopyCase {
    const char* name;
    DXGI_FORMAT textureFormat;
    UINT textureWidth, textureHeight;
    DXGI_FORMAT targetFormat;
    UINT width, height;
    D3D12_TEXTURE_ADDRESS_MODE mode;
    float u0, v0, u1, v1;  // coordinates at the top-left and bottom-right corners of each quad
    bool tilted;           // quads turned and with w other than 1
};

UINT BytesPerTexel(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            return 16;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            return 8;
        case DXGI_FORMAT_B5G6R5_UNORM:
            return 2;
        case DXGI_FORMAT_R8_UNORM:
            return 1;
        default:
            return 4;
    }
}

// Two triangles of opaque red covering the whole target, for ColorPipeline.
ComPtr<ID3D12Resource> RedFill(ID3D12Device* device) {
    return VertexBuffer(device, {-1, 1, 0, 1, 1, 0, 0, 1, 1, 1,  0, 1, 1, 0, 0, 1, 1,  -1, 0, 1, 1, 0, 0, 1,
                                 -1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1, 1, 0, 0, 1, -1, -1, 0, 1, 1, 0, 0, 1});
}

class TexelCopy : public testing::Test {
  protected:
    void TearDown() override {
        sw::Rasterizer::EnableTexelCopy(true);
        sw::Rasterizer::EnableRunMemo(true);
        sw::TexelCopy::LimitVectorWidth(512);
    }

    // Renders the case as the image renderer does (one quad per half of the target, after a clear)
    // and returns the target's bytes.
    std::vector<uint8_t> Render(const CopyCase& c, ID3D12Resource* texture) {
        Target target = CreateTarget(m_device.Get(), c.width, c.height, c.targetFormat);
        PipelineOptions options;
        options.format = c.targetFormat;
        options.cull = D3D12_CULL_MODE_NONE;
        const Pipeline pipeline = ImagePipeline(m_device.Get(), options,
                                                PointSampler(c.mode, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE));
        ComPtr<ID3D12DescriptorHeap> heap;
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                                     D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        EXPECT_EQ(m_device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = c.textureFormat;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Texture2D.MipLevels = 1;
        m_device->CreateShaderResourceView(texture, &view, heap->GetCPUDescriptorHandleForHeapStart());

        std::vector<float> vertices;
        for (const float left : {-1.0f, 0.0f}) {
            const float right = left + 1.0f;
            // Corners top left, top right, bottom right, bottom left as (x, y, w).
            float corners[4][3] = {{left, 1, 1}, {right, 1, 1}, {right, -1, 1}, {left, -1, 1}};
            if (c.tilted) {
                const float turn[4][3] = {
                    {0.1f, -0.05f, 1.0f}, {0.03f, 0.1f, 1.6f}, {-0.1f, 0.07f, 0.7f}, {0.05f, -0.1f, 1.2f}};
                for (int k = 0; k < 4; ++k) {
                    const float w = turn[k][2];
                    corners[k][0] = (corners[k][0] * 0.8f + turn[k][0]) * w;
                    corners[k][1] = (corners[k][1] * 0.8f + turn[k][1]) * w;
                    corners[k][2] = w;
                }
            }
            const float uv[4][2] = {{c.u0, c.v0}, {c.u1, c.v0}, {c.u1, c.v1}, {c.u0, c.v1}};
            for (const int k : {0, 1, 2, 2, 3, 0}) {
                vertices.insert(vertices.end(),
                                {corners[k][0], corners[k][1], 0.0f, corners[k][2], uv[k][0], uv[k][1]});
            }
        }
        auto buffer = VertexBuffer(m_device.Get(), vertices);
        const float clear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        m_gpu.list()->ClearRenderTargetView(target.rtv, clear, 0, nullptr);
        RecordDraw(m_gpu.list(), target, c.width, c.height, pipeline, buffer.Get(), 6, 12, heap.Get());
        return ReadRenderTarget(m_gpu, target.texture.Get());
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

TEST_F(TexelCopy, GivesTheBytesThePixelProgramGives) {
    constexpr auto kBorder = D3D12_TEXTURE_ADDRESS_MODE_BORDER;
    constexpr auto kClamp = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    constexpr auto kWrap = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
    constexpr auto kMirror = D3D12_TEXTURE_ADDRESS_MODE_MIRROR;
    constexpr auto kMirrorOnce = D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE;
    constexpr auto kRgba8 = DXGI_FORMAT_R8G8B8A8_UNORM;
    constexpr auto kBgra8 = DXGI_FORMAT_B8G8R8A8_UNORM;
    const CopyCase cases[] = {
        // The image renderer's own: the picture stretched, shrunk and at odd sizes onto each surface format.
        {"rgba8 stretched onto bgra8", kRgba8, 37, 23, kBgra8, 203, 131, kBorder, 0, 0, 1, 1, false},
        {"rgba8 shrunk onto bgra8", kRgba8, 301, 157, kBgra8, 97, 61, kBorder, 0, 0, 1, 1, false},
        {"rgba8 onto rgba8", kRgba8, 64, 64, kRgba8, 130, 66, kBorder, 0, 0, 1, 1, false},
        // Runs of pixels longer than the copy handles in one piece.
        {"rgba8 onto a very wide bgra8", kRgba8, 37, 5, kBgra8, 9600, 8, kBorder, 0, 0, 1, 1, false},
        // Runs long enough to go to the target in whole vectors, starting on and off a vector boundary,
        // with columns that skip texels, cross the border and wrap back.
        {"rgba8 shrunk onto a wide bgra8", kRgba8, 700, 4, kBgra8, 1100, 6, kBorder, 0, 0, 1, 1, false},
        {"border on a wide bgra8", kRgba8, 40, 5, kBgra8, 1030, 6, kBorder, -0.6f, -0.3f, 1.7f, 1.4f, false},
        {"wrap on a wide bgra8", kRgba8, 40, 5, kBgra8, 1030, 6, kWrap, -2.6f, -1.3f, 3.7f, 2.4f, false},
        // Pictures with more texels than the draw has pixels, read from the texture itself: a photo
        // shown smaller across and down, a panorama shown smaller across and larger down, in formats
        // whose conversion only moves bytes and in ones converted texel by texel.
        {"photo onto bgra8", kRgba8, 1500, 90, kBgra8, 1100, 50, kBorder, 0, 0, 1, 1, false},
        {"photo onto rgba8", kRgba8, 1500, 90, kRgba8, 1100, 50, kBorder, 0, 0, 1, 1, false},
        {"panorama onto bgra8", kRgba8, 3000, 20, kBgra8, 1000, 47, kClamp, 0, 0, 1, 1, false},
        {"srgb panorama onto bgra8", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 3000, 20, kBgra8, 1000, 47, kClamp, 0,
         0, 1, 1, false},
        {"bgrx8 photo onto bgra8", DXGI_FORMAT_B8G8R8X8_UNORM, 1500, 90, kBgra8, 1100, 50, kBorder, 0, 0, 1,
         1, false},
        {"rgba16 photo onto bgra8", DXGI_FORMAT_R16G16B16A16_UNORM, 900, 40, kBgra8, 300, 21, kBorder, 0, 0,
         1, 1, false},
        {"border round a photo", kRgba8, 2000, 30, kBgra8, 1030, 12, kBorder, -0.6f, -0.3f, 1.7f, 1.4f,
         false},
        {"wrap round a photo", kRgba8, 2000, 30, kBgra8, 1030, 12, kWrap, -2.6f, -1.3f, 3.7f, 2.4f, false},
        {"srgb border round a photo", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 2000, 30, kBgra8, 1030, 12, kBorder,
         -0.6f, -0.3f, 1.7f, 1.4f, false},
        {"bgra8 onto rgba8", kBgra8, 33, 17, kRgba8, 71, 45, kBorder, 0, 0, 1, 1, false},
        {"bgrx8 onto bgra8", DXGI_FORMAT_B8G8R8X8_UNORM, 19, 29, kBgra8, 57, 53, kBorder, 0, 0, 1, 1, false},
        {"rgba8 srgb onto bgra8", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 41, 13, kBgra8, 83, 39, kBorder, 0, 0, 1,
         1, false},
        {"bgra8 onto bgra8 srgb", kBgra8, 41, 13, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 83, 39, kBorder, 0, 0, 1,
         1, false},
        {"bgrx8 srgb onto rgba8 srgb", DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 23, 31,
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 65, 67, kBorder, 0, 0, 1, 1, false},
        {"rgba16 onto bgra8", DXGI_FORMAT_R16G16B16A16_UNORM, 45, 27, kBgra8, 151, 77, kBorder, 0, 0, 1, 1,
         false},
        {"rgba16 onto half floats", DXGI_FORMAT_R16G16B16A16_UNORM, 45, 27, DXGI_FORMAT_R16G16B16A16_FLOAT,
         99, 35, kBorder, 0, 0, 1, 1, false},
        {"half floats onto bgra8", DXGI_FORMAT_R16G16B16A16_FLOAT, 29, 11, kBgra8, 73, 41, kBorder, 0, 0, 1,
         1, false},
        {"10:10:10:2 onto 10:10:10:2", DXGI_FORMAT_R10G10B10A2_UNORM, 31, 21, DXGI_FORMAT_R10G10B10A2_UNORM,
         67, 43, kBorder, 0, 0, 1, 1, false},
        {"grey onto bgra8", DXGI_FORMAT_R8_UNORM, 35, 19, kBgra8, 89, 47, kBorder, 0, 0, 1, 1, false},
        {"565 onto rgba8", DXGI_FORMAT_B5G6R5_UNORM, 25, 15, kRgba8, 61, 33, kBorder, 0, 0, 1, 1, false},
        {"float4 onto float4", DXGI_FORMAT_R32G32B32A32_FLOAT, 13, 9, DXGI_FORMAT_R32G32B32A32_FLOAT, 47, 29,
         kBorder, 0, 0, 1, 1, false},
        // Coordinates beyond the picture under every address mode.
        {"border", kRgba8, 11, 7, kBgra8, 93, 41, kBorder, -0.6f, -0.3f, 1.7f, 1.4f, false},
        {"clamp", kRgba8, 11, 7, kBgra8, 93, 41, kClamp, -0.6f, -0.3f, 1.7f, 1.4f, false},
        {"wrap", kRgba8, 11, 7, kBgra8, 93, 41, kWrap, -2.6f, -1.3f, 3.7f, 2.4f, false},
        {"mirror", kRgba8, 11, 7, kBgra8, 93, 41, kMirror, -2.6f, -1.3f, 3.7f, 2.4f, false},
        {"mirror once", kRgba8, 11, 7, kBgra8, 93, 41, kMirrorOnce, -2.6f, -1.3f, 3.7f, 2.4f, false},
        {"mirrored the other way", kRgba8, 11, 7, kBgra8, 93, 41, kWrap, 1.0f, 1.0f, 0.0f, 0.0f, false},
        {"many times round", kRgba8, 3, 5, kBgra8, 211, 37, kWrap, 0.0f, 0.0f, 40.0f, 3.0f, false},
        // Turned quads: the texture row changes along a run of pixels.
        {"tilted", kRgba8, 23, 19, kBgra8, 131, 97, kBorder, -0.2f, -0.2f, 1.2f, 1.2f, true},
        {"tilted rgba16", DXGI_FORMAT_R16G16B16A16_UNORM, 23, 19, DXGI_FORMAT_R16G16B16A16_FLOAT, 101, 87,
         kWrap, -0.2f, -0.2f, 1.2f, 1.2f, true},
    };
    std::mt19937 random(2024);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Any bit pattern: NaNs, infinities and out-of-range values must come out the same too.
        std::vector<uint8_t> rows(size_t{c.textureWidth} * c.textureHeight * BytesPerTexel(c.textureFormat));
        for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random());
        auto texture = CreateTexture(m_device.Get(), c.textureWidth, c.textureHeight, c.textureFormat,
                                     D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_FLAG_NONE);
        WriteTexture(m_gpu, texture.Get(), rows, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);

        sw::Rasterizer::EnableTexelCopy(false);
        const auto expected = Render(c, texture.Get());
        sw::Rasterizer::EnableTexelCopy(true);
        const auto expectSame = [&](const std::vector<uint8_t>& copied) {
            ASSERT_EQ(copied.size(), expected.size());
            const size_t pixelBytes = BytesPerTexel(c.targetFormat);
            size_t differing = 0;
            size_t first = copied.size();
            for (size_t i = 0; i < copied.size(); i += pixelBytes) {
                if (std::memcmp(&copied[i], &expected[i], pixelBytes) != 0) {
                    first = std::min(first, i / pixelBytes);
                    ++differing;
                }
            }
            EXPECT_EQ(differing, 0u) << "first differing pixel " << first % c.width << "," << first / c.width;
        };
        // Each path the processor has: the widest vectors, the narrower ones, none; every run gathered.
        sw::Rasterizer::EnableRunMemo(false);
        for (const uint32_t vectorBits : {512u, 256u, 0u}) {
            SCOPED_TRACE(vectorBits);
            sw::TexelCopy::LimitVectorWidth(vectorBits);
            const uint64_t copiedBefore = sw::Rasterizer::TexelCopyDraws();
            expectSame(Render(c, texture.Get()));
            EXPECT_GT(sw::Rasterizer::TexelCopyDraws(), copiedBefore) << "the texel copy was not used";
        }
        // The same picture drawn again: a picture with more texels across than the draw has pixels
        // keeps its runs from its second draw and reads them back in its third.
        sw::Rasterizer::EnableRunMemo(true);
        sw::TexelCopy::LimitVectorWidth(512);
        const uint64_t keptBefore = sw::Rasterizer::RunMemoDraws();
        for (int draw = 1; draw <= 3; ++draw) {
            SCOPED_TRACE(draw);
            expectSame(Render(c, texture.Get()));
        }
        if (c.textureWidth > c.width) {
            EXPECT_EQ(sw::Rasterizer::RunMemoDraws() - keptBefore, 1u) << "no run was read back";
        }
    }
}

TEST_F(TexelCopy, DrawsSeeTheTextureAsItIsWhenTheyRun) {
    // One submission samples a texture, copies new texels into it, samples it, draws into it and
    // samples it again: each draw must show what the texture held at that point.
    constexpr UINT kSize = 8;
    constexpr auto kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    const std::vector<uint8_t> first = {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40};
    const std::vector<uint8_t> copied = {50, 60, 70, 80, 50, 60, 70, 80, 50, 60, 70, 80, 50, 60, 70, 80};
    auto texture = CreateTexture(m_device.Get(), 2, 2, kFormat, D3D12_RESOURCE_STATE_COMMON);
    WriteTexture(m_gpu, texture.Get(), first, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);

    ComPtr<ID3D12DescriptorHeap> heap;
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                                 D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ASSERT_EQ(m_device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    m_device->CreateShaderResourceView(texture.Get(), nullptr, heap->GetCPUDescriptorHandleForHeapStart());
    const Pipeline image =
        ImagePipeline(m_device.Get(), {},
                      PointSampler(D3D12_TEXTURE_ADDRESS_MODE_CLAMP, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE));
    auto quad = VertexBuffer(m_device.Get(), {-1, 1, 0, 1, 0, 0, 1, 1,  0, 1, 1, 0, 1,  -1, 0, 1, 1, 1,
                                              -1, 1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 1, -1, -1, 0, 1, 0, 1});
    const Pipeline color = ColorPipeline(m_device.Get(), {});
    auto red = RedFill(m_device.Get());

    // The new texels, staged as the copy's footprint wants them.
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    UINT64 total = 0;
    m_device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, nullptr, nullptr, &total);
    auto upload =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_UPLOAD, total, D3D12_RESOURCE_STATE_GENERIC_READ);
    uint8_t* mapped = nullptr;
    ASSERT_EQ(upload->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    for (UINT row = 0; row < 2; ++row)
        std::memcpy(mapped + row * footprint.Footprint.RowPitch, &copied[row * 8], 8);
    upload->Unmap(0, nullptr);
    D3D12_TEXTURE_COPY_LOCATION dst = {};
    dst.pResource = texture.Get();
    dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    D3D12_TEXTURE_COPY_LOCATION src = {};
    src.pResource = upload.Get();
    src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    src.PlacedFootprint = footprint;

    ID3D12GraphicsCommandList* list = m_gpu.list();
    const Target targets[] = {CreateTarget(m_device.Get(), kSize, kSize, kFormat),
                              CreateTarget(m_device.Get(), kSize, kSize, kFormat),
                              CreateTarget(m_device.Get(), kSize, kSize, kFormat)};
    RecordDraw(list, targets[0], kSize, kSize, image, quad.Get(), 6, 6, heap.Get());
    Transition(list, texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
               D3D12_RESOURCE_STATE_COPY_DEST);
    list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    Transition(list, texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST,
               D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    RecordDraw(list, targets[1], kSize, kSize, image, quad.Get(), 6, 6, heap.Get());
    Transition(list, texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    const Target into = {texture, targets[0].heap, targets[0].rtv};
    m_device->CreateRenderTargetView(texture.Get(), nullptr, into.rtv);  // target 0 is drawn already
    RecordDraw(list, into, 2, 2, color, red.Get(), 8, 6);
    Transition(list, texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    RecordDraw(list, targets[2], kSize, kSize, image, quad.Get(), 6, 6, heap.Get());
    for (const Target& target : targets) {
        Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                   D3D12_RESOURCE_STATE_COPY_SOURCE);
    }
    m_gpu.Submit();

    const uint8_t expected[3][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {255, 0, 0, 255}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto pixels = ReadTexture(m_gpu, targets[k].texture.Get());
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4),
                      std::vector<uint8_t>(expected[k], expected[k] + 4))
                << "pixel " << i / 4;
        }
    }
}

TEST_F(TexelCopy, KeptRunsShowEveryWriteToThePicture) {
    // A picture shown smaller than its size, three frames at a time, changed between them by copies
    // and by a draw into it, each in a submission of its own: every frame shows the texture as it is,
    // though its runs are kept from frame to frame.
    constexpr auto kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    constexpr auto kTarget = DXGI_FORMAT_B8G8R8A8_UNORM;
    constexpr auto kClamp = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    const CopyCase c = {"photo", kFormat, 300, 7, kTarget, 200, 9, kClamp, 0, 0, 1, 1, false};
    auto texture = CreateTexture(m_device.Get(), c.textureWidth, c.textureHeight, kFormat,
                                 D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    const Pipeline color = ColorPipeline(m_device.Get(), {});
    auto red = RedFill(m_device.Get());
    std::mt19937 random(7);
    std::vector<uint8_t> rows(size_t{c.textureWidth} * c.textureHeight * 4);
    std::vector<uint8_t> shown;
    const char* const changes[] = {"copied", "copied again", "drawn into"};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(changes[step]);
        ID3D12GraphicsCommandList* list = m_gpu.list();
        if (step < 2) {
            if (step > 0) {
                Transition(list, texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                           D3D12_RESOURCE_STATE_COMMON);
                m_gpu.Submit();
            }
            for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random());
            WriteTexture(m_gpu, texture.Get(), rows, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        } else {
            ComPtr<ID3D12DescriptorHeap> rtvHeap;
            const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1,
                                                         D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
            ASSERT_EQ(m_device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&rtvHeap)), S_OK);
            const Target into = {texture, rtvHeap, rtvHeap->GetCPUDescriptorHandleForHeapStart()};
            m_device->CreateRenderTargetView(texture.Get(), nullptr, into.rtv);
            Transition(list, texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                       D3D12_RESOURCE_STATE_RENDER_TARGET);
            RecordDraw(list, into, c.textureWidth, c.textureHeight, color, red.Get(), 8, 6);
            Transition(list, texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                       D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
            m_gpu.Submit();
        }
        sw::Rasterizer::EnableTexelCopy(false);
        const auto expected = Render(c, texture.Get());
        sw::Rasterizer::EnableTexelCopy(true);
        ASSERT_NE(expected, shown) << "the change made no difference to the picture";
        const uint64_t keptBefore = sw::Rasterizer::RunMemoDraws();
        for (int frame = 1; frame <= 3; ++frame) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(Render(c, texture.Get()) == expected) << "the frame is not the texture as it is";
        }
        EXPECT_EQ(sw::Rasterizer::RunMemoDraws() - keptBefore, 1u) << "no run was read back";
        shown = expected;
    }
}

}  // namespace
}  // namespace d3d12test
