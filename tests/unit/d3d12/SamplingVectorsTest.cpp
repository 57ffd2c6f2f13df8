// The general textured path's vector code held against its scalar code at every vector width the
// processor has: 8-bit texels to floats (every code, loaded by address and from gathered words),
// floats to 8-bit pixels (the values where rounding and clamping decide), and sample2D on a bound
// texture, point and linear, inside and across the border.
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gpu/FormatConvert.h"
#include "gpu/ShaderBindings.h"
#include "gpu/TexelGather.h"

namespace {

constexpr DXGI_FORMAT kWordFormats[] = {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM,
                                        DXGI_FORMAT_B8G8R8X8_UNORM};
constexpr uint32_t kWidths[] = {512, 256, 0};

class SamplingVectors : public testing::Test {
  protected:
    void TearDown() override { sw::LimitTexelVectorBits(512); }
};

uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Texel i holds code i in its first byte and other codes in the rest, so each channel sees all 256.
std::vector<uint32_t> EveryCode() {
    std::vector<uint32_t> texels(256);
    for (uint32_t i = 0; i < 256; ++i)
        texels[i] = i | (255 - i) << 8 | ((i * 37) & 255) << 16 | ((i * 101 + 7) & 255) << 24;
    return texels;
}

// What the loads must give: each channel's code divided by 255 (correctly rounded), 1 for X8 alpha.
float Expected(DXGI_FORMAT format, uint32_t texel, uint32_t channel) {
    const bool bgr = format != DXGI_FORMAT_R8G8B8A8_UNORM;
    if (channel == 3 && format == DXGI_FORMAT_B8G8R8X8_UNORM)
        return 1.0f;
    const uint32_t byte = channel == 3 ? 3 : (bgr && channel != 1 ? 2 - channel : channel);
    return static_cast<float>(texel >> (8 * byte) & 0xFF) / 255.0f;
}

TEST_F(SamplingVectors, EveryCodeLoadsAsItsDivisionAtEveryWidth) {
    const std::vector<uint32_t> texels = EveryCode();
    for (const DXGI_FORMAT format : kWordFormats) {
        const sw::TexelLoadFn load = sw::GetTexelLoad(format);
        const sw::TexelWordLoadFn loadWords = sw::GetTexelWordLoad(format);
        ASSERT_NE(load, nullptr);
        ASSERT_NE(loadWords, nullptr);
        for (const uint32_t width : kWidths) {
            sw::LimitTexelVectorBits(width);
            // All of them, and counts that leave part of a vector at the end.
            for (const uint32_t count : {256u, 251u, 7u}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << format << ", width " << width << ", count " << count);
                const uint32_t first = 256 - count;
                std::vector<const uint8_t*> addresses;
                for (uint32_t i = first; i < 256; ++i)
                    addresses.push_back(reinterpret_cast<const uint8_t*>(&texels[i]));
                std::vector<float> byAddress(4 * count, -1.0f);
                std::vector<float> byWord(4 * count, -1.0f);
                load(addresses.data(), count, byAddress.data(), count);
                loadWords(texels.data() + first, count, byWord.data(), count);
                size_t wrong = 0;
                for (uint32_t c = 0; c < 4; ++c) {
                    for (uint32_t i = 0; i < count; ++i) {
                        const uint32_t expected = Bits(Expected(format, texels[first + i], c));
                        wrong += Bits(byAddress[c * count + i]) != expected;
                        wrong += Bits(byWord[c * count + i]) != expected;
                    }
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
}

// Floats where the conversion to 8 bits is decided: each code, the halfway points between codes and
// their neighbours, out of range, NaN, infinities, signed zeros, denormals, and a spread of others.
std::vector<float> DecidingValues() {
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -1.0f,
                                 2.0f,
                                 1e30f,
                                 std::nextafter(1.0f, 2.0f)};
    for (int k = 0; k <= 255; ++k) {
        for (const float v : {k / 255.0f, (k + 0.5f) / 255.0f}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, -1.0f));
            values.push_back(std::nextafter(v, 2.0f));
        }
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-0.1f, 1.1f);
    for (int i = 0; i < 512; ++i) values.push_back(spread(random));
    return values;
}

TEST_F(SamplingVectors, SpanStoresWriteWhatTheScalarEncodingGivesAtEveryWidth) {
    const std::vector<float> values = DecidingValues();
    for (const DXGI_FORMAT format : kWordFormats) {
        const sw::SpanStoreFn store = sw::GetSpanStore(format);
        ASSERT_NE(store, nullptr);
        for (const uint32_t writeMask :
             {uint32_t{D3D12_COLOR_WRITE_ENABLE_ALL},
              uint32_t{D3D12_COLOR_WRITE_ENABLE_RED | D3D12_COLOR_WRITE_ENABLE_ALPHA}}) {
            const uint64_t maskBits = sw::WriteMaskBits(format, writeMask);
            for (const uint32_t width : kWidths) {
                sw::LimitTexelVectorBits(width);
                for (const uint32_t count : {uint32_t(values.size()), uint32_t(values.size() - 5), 13u}) {
                    SCOPED_TRACE(testing::Message() << "format " << format << ", mask " << writeMask
                                                    << ", width " << width << ", count " << count);
                    // Each channel takes the values in a different order, so every value meets every lane.
                    std::vector<float> planes(4 * count);
                    for (uint32_t c = 0; c < 4; ++c) {
                        for (uint32_t i = 0; i < count; ++i)
                            planes[c * count + i] = values[(i + 97 * c) % values.size()];
                    }
                    std::vector<uint32_t> stored(count + 1, 0x5A3C96E1u);  // one past the end stays
                    store(planes.data(), count, count, stored.data(), maskBits);
                    size_t wrong = 0;
                    for (uint32_t i = 0; i < count; ++i) {
                        const float rgba[4] = {planes[i], planes[count + i], planes[2 * count + i],
                                               planes[3 * count + i]};
                        uint32_t encoded = 0;
                        ASSERT_TRUE(sw::EncodeColor(format, rgba, &encoded));
                        const auto mask = static_cast<uint32_t>(maskBits);
                        wrong += stored[i] != ((0x5A3C96E1u & ~mask) | (encoded & mask));
                    }
                    EXPECT_EQ(wrong, 0u);
                    EXPECT_EQ(stored[count], 0x5A3C96E1u);
                }
            }
        }
    }
}

TEST_F(SamplingVectors, Sample2DGivesTheScalarFloatsAtEveryWidth) {
    // Rows padded past the texels, so a position's row and column both count.
    constexpr uint32_t kWidth = 37;
    constexpr uint32_t kHeight = 23;
    constexpr uint32_t kPitch = 256;
    std::mt19937 random(11);
    std::vector<uint8_t> rows(size_t{kPitch} * kHeight);
    for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random());

    // Coordinates scattered inside, scattered beyond the texture (taken from the border or wrapped
    // round), some groups of a batch inside and others not, along a row as a magnified picture takes
    // them (texels close together, some vectors up to the row's last texel) or one shown a little
    // smaller, and down a column.
    constexpr uint32_t N = SW_PIXEL_BATCH;
    std::uniform_real_distribution<float> inside(0.0f, 1.0f);
    std::uniform_real_distribution<float> across(-0.5f, 1.5f);
    float scatteredU[N], scatteredV[N], acrossU[N], acrossV[N], rowU[N], edgeU[N], sameV[N], wildU[N],
        wildV[N], leavingU[N], shrunkU[N];
    // And the values where the texel index is decided: NaN, infinities, huge values, signed zeros and
    // texel edges a 1/256 step either side.
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1e30f,
                          -1e30f,
                          -0.0f,
                          0.0f,
                          1.0f};
    for (uint32_t i = 0; i < N; ++i) {
        scatteredU[i] = inside(random);
        scatteredV[i] = inside(random);
        acrossU[i] = across(random);
        acrossV[i] = across(random);
        rowU[i] = 0.02f + 0.0075f * static_cast<float>(i);
        edgeU[i] = 0.999f - 0.0041f * static_cast<float>(N - 1 - i);
        sameV[i] = 0.43f;
        // Left of the texture for the first group of sixteen, inside for the next two, then past it.
        leavingU[i] = (static_cast<float>(i) - 14.0f) / 40.0f;
        // Sixteen pixels over seventeen texels of a row: the last one just past a single load's reach.
        shrunkU[i] = (0.25f + static_cast<float>(i) * 16.0f / 15.0f) / kWidth;
        // Texel edges a 1/256 step before, on and after them.
        const float step = static_cast<float>(int(i / 24) - 1) / 256.0f;
        const float edge = static_cast<float>(i % 24);
        wildU[i] = i % 3 == 0 ? wild[i / 3 % 8] : (edge + step) / kWidth;
        wildV[i] = i % 5 == 0 ? wild[(i / 5 + 3) % 8] : (edge + step) / kHeight;
    }
    struct Coordinates {
        const char* name;
        const float* u;
        const float* v;
    };
    const Coordinates coordinates[] = {{"scattered", scatteredU, scatteredV},
                                       {"across", acrossU, acrossV},
                                       {"along a row", rowU, sameV},
                                       {"up to the row's end", edgeU, sameV},
                                       {"down a column", sameV, rowU},
                                       {"texel edges and wild values", wildU, wildV},
                                       {"leaving the texture", leavingU, sameV},
                                       {"a little smaller than its size", shrunkU, sameV}};

    for (const DXGI_FORMAT format : kWordFormats) {
        sw::ShaderBindings bindings;
        sw::BoundTexture& texture = bindings.textures[0];
        texture.data = rows.data();
        texture.rowPitch = kPitch;
        texture.width = kWidth;
        texture.height = kHeight;
        texture.bytesPerTexel = 4;
        texture.load = sw::GetTexelLoad(format);
        texture.format = format;
        for (const bool linear : {false, true}) {
            for (const auto mode : {D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_TEXTURE_ADDRESS_MODE_WRAP}) {
                sw::BoundSampler& sampler = bindings.samplers[0];
                sampler = {linear, mode, mode, {0.25f, 2.0f, -1.0f, 0.5f}};
                for (const Coordinates& at : coordinates) {
                    for (const uint32_t count : {N, 45u, 1u}) {
                        SCOPED_TRACE(testing::Message()
                                     << "format " << format << (linear ? ", linear" : ", point") << ", mode "
                                     << mode << ", " << at.name << ", count " << count);
                        // The scalar path: texels read by address, no vectors.
                        sw::LimitTexelVectorBits(0);
                        texture.loadWords = nullptr;
                        std::vector<float> expected(4 * N, -7.0f);
                        bindings.sample2D(&bindings, 0, 0, at.u, at.v, count, expected.data());
                        // Gathered as words, and read by address as formats without a word load are.
                        for (const bool words : {true, false}) {
                            texture.loadWords = words ? sw::GetTexelWordLoad(format) : nullptr;
                            for (const uint32_t width : kWidths) {
                                sw::LimitTexelVectorBits(width);
                                std::vector<float> sampled(4 * N, -7.0f);
                                bindings.sample2D(&bindings, 0, 0, at.u, at.v, count, sampled.data());
                                size_t wrong = 0;
                                for (uint32_t c = 0; c < 4; ++c) {
                                    for (uint32_t i = 0; i < count; ++i) {
                                        const size_t k = c * N + i;
                                        wrong += Bits(sampled[k]) != Bits(expected[k]);
                                    }
                                }
                                EXPECT_EQ(wrong, 0u)
                                    << "width " << width << (words ? ", words" : ", by address");
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
