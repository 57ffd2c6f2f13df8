// The interpolated inputs along a row at every vector width the processor has, against the product
// and sum rounded one at a time: plain, times a factor (1/w) and the reciprocal (1/w itself).
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <sw_shader.h>

#include "gpu/PlaneRows.h"
#include "gpu/TexelGather.h"

namespace {

constexpr uint32_t N = SW_PIXEL_BATCH;

uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// The arithmetic the rasterizer's planes are defined by; volatile keeps each step rounded on its own.
float Expected(sw::PlaneRowKind kind, float base, float step, float factor, uint32_t i) {
    volatile float product = step * static_cast<float>(i);
    volatile float value = base + product;
    switch (kind) {
        case sw::PlaneRowKind::kTimes:
            return value * factor;
        case sw::PlaneRowKind::kReciprocal:
            return 1.0f / value;
        default:
            return value;
    }
}

TEST(PlaneRows, EveryWidthGivesTheUnfusedArithmetic) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-3.0f, 3.0f);
    std::vector<float> factor(N);
    for (float& f : factor) f = spread(random);
    // Random bases and steps, where a fused multiply-add differs from the two roundings in many
    // lanes; a row crossing zero (1/w there is infinite); a denormal step; NaN.
    struct Plane {
        float base;
        float step;
    };
    std::vector<Plane> planes = {{-1.5f, 0.046875f},
                                 {0.0f, std::numeric_limits<float>::denorm_min()},
                                 {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                                 {2160.5f, 1.0f}};
    for (int k = 0; k < 64; ++k) planes.push_back({spread(random) * 1000.0f, spread(random) / 7.0f});

    const sw::PlaneRowKind kinds[] = {sw::PlaneRowKind::kPlain, sw::PlaneRowKind::kTimes,
                                      sw::PlaneRowKind::kReciprocal};
    for (const uint32_t width : {512u, 256u, 0u}) {
        sw::LimitTexelVectorBits(width);
        for (const sw::PlaneRowKind kind : kinds) {
            for (const uint32_t n : {N, 45u, 1u}) {
                SCOPED_TRACE(testing::Message()
                             << "width " << width << ", kind " << static_cast<int>(kind) << ", n " << n);
                size_t wrong = 0;
                for (const Plane& plane : planes) {
                    // One past the run stays.
                    std::vector<float> out(N + 1, -7.0f);
                    sw::PlaneRow(kind, plane.base, plane.step, factor.data(), n, out.data());
                    for (uint32_t i = 0; i < n; ++i)
                        wrong += Bits(out[i]) != Bits(Expected(kind, plane.base, plane.step, factor[i], i));
                    wrong += out[n] != -7.0f;
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
    sw::LimitTexelVectorBits(512);
}

}  // namespace
