// Sampling through image_vs/image_ps: point sampling with every address mode and border colour, and
// every format the texture loader can produce read back as the documented float values. The target is
// 32-bit float RGBA so results compare exactly.
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

using Rgba = std::array<float, 4>;
// Pixels are stored as unclamped floats, so expected values such as 2.0, -1.5 and infinity reach
// the comparison intact. Its 16 bytes per pixel also match the size of Rgba, which the copy in
// Draw relies on.
constexpr DXGI_FORMAT kTargetFormat = DXGI_FORMAT_R32G32B32A32_FLOAT;

// Each test uploads its texels with Texture, renders them through Draw with a point sampler, and
// compares the returned pixels with values computed on the CPU.
class Sampling : public testing::Test {
  protected:
    // Draws a full-target quad whose texture coordinates run from uv0 (top left) to uv1 (bottom right)
    // and returns the target's pixels.
    std::vector<Rgba> Draw(UINT width, UINT height, ID3D12Resource* texture, DXGI_FORMAT viewFormat,
                           const D3D12_STATIC_SAMPLER_DESC& sampler, float u0, float v0, float u1, float v1) {
        Target target = CreateTarget(m_device.Get(), width, height, kTargetFormat);
        const Pipeline pipeline = ImagePipeline(m_device.Get(), {kTargetFormat}, sampler);
        ComPtr<ID3D12DescriptorHeap> heap;
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                                     D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and
        // Draw has to return one. The heap must be shader visible for the pixel shader to read its
        // view during the draw.
        EXPECT_EQ(m_device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = viewFormat;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Texture2D.MipLevels = 1;
        m_device->CreateShaderResourceView(texture, &view, heap->GetCPUDescriptorHandleForHeapStart());
        // Six floats a vertex: clip position x, y, z, w, then u, v. With w = 1 throughout, the
        // coordinates interpolate linearly, so the pixel in column x samples u0 + (u1 - u0) * (x +
        // 0.5) / width.
        const std::vector<float> quad = {-1, 1, 0, 1, u0, v0, 1, 1,  0, 1, u1, v0, 1,  -1, 0, 1, u1, v1,
                                         -1, 1, 0, 1, u0, v0, 1, -1, 0, 1, u1, v1, -1, -1, 0, 1, u0, v1};
        auto vertices = VertexBuffer(m_device.Get(), quad);
        // The command list holds no references to what it records, so the heap, pipeline, vertex
        // buffer and target stay in locals until the pixels have been read back.
        RecordDraw(m_gpu.list(), target, width, height, pipeline, vertices.Get(), 6, 6, heap.Get());
        const auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
        // Row by row from the top left, so pixel (x, y) is at y * width + x. The byte count read
        // back must equal width * height * 16 or the copy below would not fit.
        std::vector<Rgba> pixels(size_t{width} * height);
        std::memcpy(pixels.data(), bytes.data(), bytes.size());
        return pixels;
    }

    // A texture in PIXEL_SHADER_RESOURCE holding the given rows.
    ComPtr<ID3D12Resource> Texture(UINT width, UINT height, DXGI_FORMAT format,
                                   const std::vector<uint8_t>& rows) {
        // The rows are passed back to back without padding: a 2x2 R8 texture is given as just four
        // bytes.
        auto texture = CreateTexture(m_device.Get(), width, height, format, D3D12_RESOURCE_STATE_COMMON,
                                     D3D12_RESOURCE_FLAG_NONE);
        WriteTexture(m_gpu, texture.Get(), rows, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        return texture;
    }

    // Declared before m_gpu, whose initializer uses it; members are initialized in declaration
    // order.
    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

// Texel index of coordinate u on a texture of n texels under an address mode; -1 for the border.
int AddressTexel(double u, int n, D3D12_TEXTURE_ADDRESS_MODE mode) {
    // Floor, not truncation: u = -0.1 on 4 texels gives -0.4, which must become texel -1 and not
    // 0. A coordinate exactly on a boundary belongs to the higher texel.
    const int t = static_cast<int>(std::floor(u * n));
    if (t >= 0 && t < n)
        return t;
    switch (mode) {
        case D3D12_TEXTURE_ADDRESS_MODE_WRAP:
            // The remainder keeps the sign of t in C++, hence the added n: for n = 4, t = -5 gives
            // -1, then 3.
            return ((t % n) + n) % n;
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR: {
            // The pattern repeats every 2n texels, the second half reversed. For n = 4, t = -1
            // gives m = 7 and texel 0, and t = 5 gives m = 5 and texel 2.
            const int m = ((t % (2 * n)) + 2 * n) % (2 * n);
            return m < n ? m : 2 * n - 1 - m;
        }
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE:
            // Mirrored about zero only, then clamped to the last texel: for n = 4, t = -2 gives 1,
            // while t = -5 gives 4, clamped to 3.
            return std::min(t < 0 ? -t - 1 : t, n - 1);
        case D3D12_TEXTURE_ADDRESS_MODE_CLAMP:
            return t < 0 ? 0 : n - 1;
        default:
            return -1;
    }
}

// Across, u * 4 is x - 4.5, the middle of texels -5 to 8; down, v * 2 is y - 2, exactly on the
// boundaries of texels -2 to 4. Both axes thus leave the texture on both sides.
TEST_F(Sampling, PointSamplingWithEveryAddressMode) {
    // 4x2 RGBA8 texels with distinct values; u and v run from -1.25 to 2.25 over 14x7 pixels, so pixel
    // centres land on texel boundaries too (exactly, after the coordinate's snapping to 1/256).
    constexpr int kTw = 4, kTh = 2;
    std::vector<uint8_t> rows;
    for (int i = 0; i < kTw * kTh; ++i)
        rows.insert(rows.end(), {uint8_t(20 * i + 10), uint8_t(255 - 20 * i), 51, 204});
    auto texture = Texture(kTw, kTh, DXGI_FORMAT_R8G8B8A8_UNORM, rows);
    struct Case {
        D3D12_TEXTURE_ADDRESS_MODE mode;
        D3D12_STATIC_BORDER_COLOR border;
        Rgba borderValue;
    };
    // The modes that never reach the border still name opaque white: no texel is all ones, so a
    // border read by mistake would show. Their empty borderValue is always overwritten, as
    // AddressTexel returns no -1 for them.
    const Case cases[] = {
        {D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK, {0, 0, 0, 0}},
        {D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK, {0, 0, 0, 1}},
        {D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE, {1, 1, 1, 1}},
        {D3D12_TEXTURE_ADDRESS_MODE_CLAMP, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE, {}},
        {D3D12_TEXTURE_ADDRESS_MODE_WRAP, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE, {}},
        {D3D12_TEXTURE_ADDRESS_MODE_MIRROR, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE, {}},
        {D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE, {}},
    };
    constexpr UINT kW = 14, kH = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " border " << c.border);
        const auto pixels = Draw(kW, kH, texture.Get(), DXGI_FORMAT_R8G8B8A8_UNORM,
                                 PointSampler(c.mode, c.border), -1.25f, -1.25f, 2.25f, 2.25f);
        for (UINT y = 0; y < kH; ++y) {
            for (UINT x = 0; x < kW; ++x) {
                // The span 3.5 is 2.25 - (-1.25). These steps are exact in double, so a coordinate
                // on a boundary is not pushed to the wrong side before the floor.
                const double u = -1.25 + 3.5 * (x + 0.5) / kW;
                const double v = -1.25 + 3.5 * (y + 0.5) / kH;
                const int tx = AddressTexel(u, kTw, c.mode);
                const int ty = AddressTexel(v, kTh, c.mode);
                // One axis outside is enough for the border colour; a texel is read only when both
                // indices are valid.
                Rgba expected = c.borderValue;
                if (tx >= 0 && ty >= 0) {
                    const uint8_t* texel = &rows[(size_t(ty) * kTw + tx) * 4];
                    for (int k = 0; k < 4; ++k) expected[k] = texel[k] / 255.0f;
                }
                EXPECT_EQ(pixels[size_t(y) * kW + x], expected) << x << "," << y << " u " << u << " v " << v;
            }
        }
    }
}

TEST_F(Sampling, BorderReadsOnlyTheChannelsAFormatHas) {
    // Transparent black on a one-channel format: red 0, green and blue 0, alpha the default 1.
    auto texture = Texture(2, 2, DXGI_FORMAT_R8_UNORM, {10, 20, 30, 40});
    // The four pixel centres have u = -0.75, -0.25, 0.25 and 0.75, so the first two fall on the
    // border and the last two on texels 0 and 1. At v = 0.25 they all stay in the first row.
    const auto pixels =
        Draw(4, 1, texture.Get(), DXGI_FORMAT_R8_UNORM,
             PointSampler(D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE), -1.0f,
             0.0f, 1.0f, 0.5f);
    EXPECT_EQ(pixels[0], (Rgba{1, 0, 0, 1}));  // border: white's red, no green or blue
    EXPECT_EQ(pixels[2], (Rgba{10 / 255.0f, 0, 0, 1}));
}

// One texel of a format and the values the documented conversions give for it.
struct SampledCase {
    const char* name;
    DXGI_FORMAT format;
    // Bytes in memory order, least significant first for channels or packed words wider than a
    // byte.
    std::vector<uint8_t> texel;
    Rgba expected;
};

// Code 10 (0.0392) is the highest on the linear segment, while 20 and up take the power curve, so
// the sRGB cases cover both branches. Alpha is never passed through here, since it is stored
// linearly.
double SrgbToLinear(int code) {
    const double c = code / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST_F(Sampling, EveryFormatTheLoaderProduces) {
    // Multiplying by this rounded reciprocal can differ in the last place from a true division by
    // 255, which the relative tolerance below absorbs.
    const float k255 = 1.0f / 255.0f;
    // Worked examples: half float 0x0001 is the smallest denormal, 2^-24; the XR format decodes a
    // colour code as (code - 384) / 510, so 384 gives 0 and 0 gives a negative value. Channels a
    // format lacks read as 0, alpha as 1, and the X8 formats ignore their fourth byte, set to 0
    // here to prove it.
    const SampledCase cases[] = {
        {"R32G32B32A32_FLOAT",
         DXGI_FORMAT_R32G32B32A32_FLOAT,
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0xC0, 0xBF, 0, 0, 0, 0x3F},
         {1.0f, 2.0f, -1.5f, 0.5f}},
        {"R32G32B32_FLOAT",
         DXGI_FORMAT_R32G32B32_FLOAT,
         {0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F, 0, 0, 0, 0},
         {0.25f, 1, 0, 1}},
        {"R16G16B16A16_FLOAT",
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         {0x00, 0x3C, 0x00, 0xB8, 0x00, 0x7C, 0x01, 0x00},
         {1.0f, -0.5f, INFINITY, 5.9604645e-8f}},
        {"R16G16B16A16_UNORM",
         DXGI_FORMAT_R16G16B16A16_UNORM,
         {0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 0x01, 0},
         {1.0f, 0.0f, 32767 / 65535.0f, 1 / 65535.0f}},
        {"R10G10B10A2_UNORM",
         DXGI_FORMAT_R10G10B10A2_UNORM,
         {0xFF, 0x03, 0x00, 0x80},  // R 1023, G 0, B 0, A 2
         {1.0f, 0.0f, 0.0f, 2 / 3.0f}},
        {"R10G10B10_XR_BIAS_A2",
         DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM,
         {0x80, 0x01, 0x00, 0xC0},  // R 384, A 3
         {0.0f, -384 / 510.0f, -384 / 510.0f, 1.0f}},
        {"R8G8B8A8_UNORM", DXGI_FORMAT_R8G8B8A8_UNORM, {255, 128, 0, 64}, {1, 128 * k255, 0, 64 * k255}},
        {"R8G8B8A8_UNORM_SRGB",
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
         {255, 128, 10, 64},
         {1, float(SrgbToLinear(128)), float(SrgbToLinear(10)), 64 * k255}},
        {"B8G8R8A8_UNORM",
         DXGI_FORMAT_B8G8R8A8_UNORM,
         {10, 20, 30, 40},
         {30 * k255, 20 * k255, 10 * k255, 40 * k255}},
        {"B8G8R8A8_UNORM_SRGB",
         DXGI_FORMAT_B8G8R8A8_UNORM_SRGB,
         {10, 200, 30, 40},
         {float(SrgbToLinear(30)), float(SrgbToLinear(200)), float(SrgbToLinear(10)), 40 * k255}},
        {"B8G8R8X8_UNORM", DXGI_FORMAT_B8G8R8X8_UNORM, {10, 20, 30, 0}, {30 * k255, 20 * k255, 10 * k255, 1}},
        {"B8G8R8X8_UNORM_SRGB",
         DXGI_FORMAT_B8G8R8X8_UNORM_SRGB,
         {10, 20, 30, 0},
         {float(SrgbToLinear(30)), float(SrgbToLinear(20)), float(SrgbToLinear(10)), 1}},
        {"R32_FLOAT", DXGI_FORMAT_R32_FLOAT, {0, 0, 0x20, 0x41}, {10.0f, 0, 0, 1}},
        {"R16_FLOAT", DXGI_FORMAT_R16_FLOAT, {0x00, 0x35}, {0.3125f, 0, 0, 1}},
        {"R16_UNORM", DXGI_FORMAT_R16_UNORM, {0x00, 0x80}, {32768 / 65535.0f, 0, 0, 1}},
        {"R8_UNORM", DXGI_FORMAT_R8_UNORM, {51}, {51 * k255, 0, 0, 1}},
        {"A8_UNORM", DXGI_FORMAT_A8_UNORM, {102}, {0, 0, 0, 102 * k255}},
        {"B5G6R5_UNORM",
         DXGI_FORMAT_B5G6R5_UNORM,
         {0x1F, 0xF8},  // B 31, G 0, R 31
         {1, 0, 1, 1}},
        {"B5G5R5A1_UNORM",
         DXGI_FORMAT_B5G5R5A1_UNORM,
         {0xE0, 0x83},  // B 0, G 31, R 0, A 1
         {0, 1, 0, 1}},
    };
    for (const SampledCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With a single texel and coordinates inside 0 to 1, all four pixels read the same value;
        // the checks use the last one.
        auto texture = Texture(1, 1, c.format, c.texel);
        const auto pixels =
            Draw(2, 2, texture.Get(), c.format,
                 PointSampler(D3D12_TEXTURE_ADDRESS_MODE_CLAMP, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE), 0, 0,
                 1, 1);
        for (int k = 0; k < 4; ++k) {
            // Infinity minus infinity is NaN, which would fail any EXPECT_NEAR, so infinities are
            // compared for equality. For finite values the tolerance scales with the expectation,
            // so an expected 0 must be met exactly.
            if (std::isinf(c.expected[k])) {
                EXPECT_EQ(pixels[3][k], c.expected[k]) << "channel " << k;
                continue;
            }
            // Within one part in a million: the sRGB decode may differ from the double-precision formula
            // by the documented half unit in the last place.
            EXPECT_NEAR(pixels[3][k], c.expected[k], 1e-6 * std::fabs(c.expected[k])) << "channel " << k;
        }
    }
}

}  // namespace
}  // namespace d3d12test
