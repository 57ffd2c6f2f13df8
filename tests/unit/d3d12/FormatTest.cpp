// Render-target formats: what a clear and a draw store, against the documented conversions written out
// here (UNORM: clamp, scale, add 0.5, truncate; sRGB encode; 10:10:10:2; float32 to float16 rounding
// toward zero), read back through a copy into a readback buffer.
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

uint32_t Unorm(float v, uint32_t bits) {
    if (std::isnan(v))
        return 0;
    const float clamped = std::fmin(std::fmax(v, 0.0f), 1.0f);
    return static_cast<uint32_t>(clamped * float((1u << bits) - 1) + 0.5f);
}

uint32_t Srgb8(float v) {
    if (std::isnan(v))
        return 0;
    const double c = std::fmin(std::fmax(double(v), 0.0), 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint32_t>(encoded * 255.0 + 0.5);
}

// float32 to float16 by the rule for narrowing float conversions: toward zero, saturating to the largest
// finite value, NaN and infinity kept.
uint16_t Half(float v) {
    const uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v))
        return 0x7E00;
    if (std::isinf(v))
        return sign | 0x7C00;
    const double a = std::fabs(double(v));
    if (a == 0)
        return sign;
    if (a >= 65504.0)
        return sign | 0x7BFF;
    int exponent;
    const double mantissa = std::frexp(a, &exponent);  // a = mantissa * 2^exponent, mantissa in [0.5, 1)
    if (exponent - 1 < -14)
        return sign | static_cast<uint16_t>(std::floor(a * std::ldexp(1.0, 24)));  // denormal
    const auto fraction = static_cast<uint16_t>(std::floor((mantissa * 2 - 1) * 1024));
    return sign | static_cast<uint16_t>((exponent - 1 + 15) << 10) | fraction;
}

std::vector<uint8_t> Encode(DXGI_FORMAT format, const float c[4]) {
    std::vector<uint8_t> bytes;
    auto push32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return {uint8_t(Unorm(c[0], 8)), uint8_t(Unorm(c[1], 8)), uint8_t(Unorm(c[2], 8)),
                    uint8_t(Unorm(c[3], 8))};
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return {uint8_t(Srgb8(c[0])), uint8_t(Srgb8(c[1])), uint8_t(Srgb8(c[2])),
                    uint8_t(Unorm(c[3], 8))};
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return {uint8_t(Unorm(c[2], 8)), uint8_t(Unorm(c[1], 8)), uint8_t(Unorm(c[0], 8)),
                    uint8_t(Unorm(c[3], 8))};
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
            return {uint8_t(Srgb8(c[2])), uint8_t(Srgb8(c[1])), uint8_t(Srgb8(c[0])),
                    uint8_t(Unorm(c[3], 8))};
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            push32(Unorm(c[0], 10) | Unorm(c[1], 10) << 10 | Unorm(c[2], 10) << 20 | Unorm(c[3], 2) << 30);
            return bytes;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            for (int i = 0; i < 4; ++i) {
                const uint16_t h = Half(c[i]);
                bytes.push_back(uint8_t(h));
                bytes.push_back(uint8_t(h >> 8));
            }
            return bytes;
        default:
            ADD_FAILURE() << "no encoder for format " << format;
            return bytes;
    }
}

struct FormatCase {
    const char* name;
    DXGI_FORMAT format;
    // X formats have no alpha: only the first three bytes are compared.
    size_t comparedBytes;
};

class FormatTest : public testing::TestWithParam<FormatCase> {
  protected:
    std::vector<uint8_t> ClearAndRead(const Target& target, const float color[4]) {
        m_gpu.list()->ClearRenderTargetView(target.rtv, color, 0, nullptr);
        auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
        Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
                   D3D12_RESOURCE_STATE_RENDER_TARGET);
        return bytes;
    }

    // The X formats store like their alpha twins; only the byte layout of colour is compared.
    static DXGI_FORMAT Reference(DXGI_FORMAT format) {
        if (format == DXGI_FORMAT_B8G8R8X8_UNORM)
            return DXGI_FORMAT_B8G8R8A8_UNORM;
        if (format == DXGI_FORMAT_B8G8R8X8_UNORM_SRGB)
            return DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
        return format;
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

// Colours chosen away from rounding ties of every conversion, plus the out-of-range and special values.
const float kColors[][4] = {
    {0.0f, 1.0f, 0.5f, 1.0f},
    {0.25f, 0.75f, 0.333f, 0.1f},
    {0.0025f, 0.04f, 0.9f, 0.6f},  // the linear segment of the sRGB curve
    {-0.5f, 1.5f, 2.0f, -1.0f},    // clamped (UNORM) or kept (float)
    {std::numeric_limits<float>::quiet_NaN(), 70000.0f, -70000.0f, 1e-6f},  // NaN, beyond float16, denormal
    {0.005f, 0.003f, 0.001f, 1.0f},  // the first frame of the scene's colour animation
};

TEST_P(FormatTest, ClearStoresTheDocumentedConversion) {
    const FormatCase& param = GetParam();
    Target target = CreateTarget(m_device.Get(), 5, 3, param.format);
    for (const auto& color : kColors) {
        SCOPED_TRACE(testing::Message() << color[0] << " " << color[1] << " " << color[2] << " " << color[3]);
        const auto bytes = ClearAndRead(target, color);
        const auto expected = Encode(Reference(param.format), color);
        const size_t texel = expected.size();
        ASSERT_EQ(bytes.size(), texel * 15);
        for (size_t p = 0; p < bytes.size(); p += texel) {
            ASSERT_TRUE(
                std::equal(expected.begin(), expected.begin() + param.comparedBytes, bytes.begin() + p))
                << "texel " << p / texel;
        }
    }
}

TEST_P(FormatTest, DrawStoresTheSameAsAClearAndHonoursTheWriteMask) {
    const FormatCase& param = GetParam();
    constexpr UINT kW = 6, kH = 4;
    Target target = CreateTarget(m_device.Get(), kW, kH, param.format);
    const float background[4] = {0.125f, 0.375f, 0.625f, 0.875f};
    const float color[4] = {0.25f, 0.75f, 0.333f, 0.1f};
    // Two triangles over the whole target. Alpha differs between vertices (so the pixel program runs per
    // pixel) but the write mask keeps the target's alpha.
    std::vector<float> vertices;
    const float corners[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 6; ++k) {
        vertices.insert(vertices.end(), {corners[k][0], corners[k][1], 0.5f, 1.0f, color[0], color[1],
                                         color[2], k % 2 ? 0.2f : 0.9f});
    }
    PipelineOptions options{param.format};
    options.writeMask =
        D3D12_COLOR_WRITE_ENABLE_RED | D3D12_COLOR_WRITE_ENABLE_GREEN | D3D12_COLOR_WRITE_ENABLE_BLUE;
    const Pipeline pipeline = ColorPipeline(m_device.Get(), options);
    auto buffer = VertexBuffer(m_device.Get(), vertices);
    m_gpu.list()->ClearRenderTargetView(target.rtv, background, 0, nullptr);
    RecordDraw(m_gpu.list(), target, kW, kH, pipeline, buffer.Get(), 8, 6);
    const auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
    const float mixed[4] = {color[0], color[1], color[2], background[3]};
    const auto expected = Encode(Reference(param.format), mixed);
    for (size_t p = 0; p < bytes.size(); p += expected.size()) {
        ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + param.comparedBytes, bytes.begin() + p))
            << "texel " << p / expected.size();
    }
}

TEST_P(FormatTest, ClearWithRectanglesChangesOnlyThem) {
    const FormatCase& param = GetParam();
    constexpr UINT kW = 7, kH = 5;
    Target target = CreateTarget(m_device.Get(), kW, kH, param.format);
    const float background[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    m_gpu.list()->ClearRenderTargetView(target.rtv, background, 0, nullptr);
    // The second rectangle reaches past the target and is cut at its edge.
    const D3D12_RECT rects[] = {{1, 1, 3, 2}, {5, 3, 20, 20}};
    m_gpu.list()->ClearRenderTargetView(target.rtv, color, 2, rects);
    const auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
    const auto inside = Encode(Reference(param.format), color);
    const auto outside = Encode(Reference(param.format), background);
    const size_t texel = inside.size();
    for (UINT y = 0; y < kH; ++y) {
        for (UINT x = 0; x < kW; ++x) {
            const bool cleared = (x >= 1 && x < 3 && y == 1) || (x >= 5 && y >= 3);
            const auto& expected = cleared ? inside : outside;
            ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + param.comparedBytes,
                                   bytes.begin() + (size_t(y) * kW + x) * texel))
                << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RenderTargets, FormatTest,
                         testing::Values(FormatCase{"B8G8R8A8", DXGI_FORMAT_B8G8R8A8_UNORM, 4},
                                         FormatCase{"B8G8R8A8_SRGB", DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4},
                                         FormatCase{"B8G8R8X8", DXGI_FORMAT_B8G8R8X8_UNORM, 3},
                                         FormatCase{"B8G8R8X8_SRGB", DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 3},
                                         FormatCase{"R8G8B8A8", DXGI_FORMAT_R8G8B8A8_UNORM, 4},
                                         FormatCase{"R8G8B8A8_SRGB", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4},
                                         FormatCase{"R10G10B10A2", DXGI_FORMAT_R10G10B10A2_UNORM, 4},
                                         FormatCase{"R16G16B16A16_FLOAT", DXGI_FORMAT_R16G16B16A16_FLOAT, 8}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FormatConversion, Float16NarrowingFacts) {
    // Spot values of the rule itself, so the encoder above is known to follow it.
    EXPECT_EQ(Half(1.0f), 0x3C00);
    EXPECT_EQ(Half(-2.0f), 0xC000);
    EXPECT_EQ(Half(65504.0f), 0x7BFF);
    EXPECT_EQ(Half(65535.0f), 0x7BFF);       // rounds toward zero, not to infinity
    EXPECT_EQ(Half(0.333f), 0x3553);         // 0.33325195 would be the nearest; toward zero is 0x3553
    EXPECT_EQ(Half(5.9604645e-8f), 0x0001);  // the smallest denormal
}

}  // namespace
}  // namespace d3d12test
