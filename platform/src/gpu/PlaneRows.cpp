/*
 * Evaluates base + step * i along a row, optionally times a factor or inverted. PlaneRow turns the
 * run-time kind into a template argument, so the loops carry no branch on it. Row then picks a
 * width from TexelVectorBits: Row16 finishes the whole run, while Row8 does full groups of eight
 * and leaves the rest to Scalar. All three take the pixel index from one shared table.
 */
#include "gpu/PlaneRows.h"
#include "gpu/VectorWarnings.h"

#include "gpu/LaneStores.h"
#include "gpu/TexelGather.h"

#include <sw_shader.h>

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

constexpr uint32_t N = SW_PIXEL_BATCH;

// 0, 1, 2, ... as floats: the same values as converting the pixel index.
alignas(64) constexpr auto kPixelIndex = [] {
    std::array<float, N> values{};
    for (uint32_t i = 0; i < N; ++i) values[i] = static_cast<float>(i);
    return values;
}();

// `factor` is dereferenced only in the kTimes instance, so the other kinds may pass null.
template <PlaneRowKind kKind>
float Scalar(float base, float step, const float* factor, uint32_t i) {
    const float value = base + step * kPixelIndex[i];
    if constexpr (kKind == PlaneRowKind::kTimes)
        return value * factor[i];
    if constexpr (kKind == PlaneRowKind::kReciprocal)
        return 1.0f / value;
    return value;
}

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
// The multiply and the add take the rounding direction explicitly, which keeps the compiler from
// fusing them.
template <PlaneRowKind kKind>
__attribute__((target("avx512f"))) void Row16(float base, float step, const float* factor, uint32_t n,
                                              float* out) {
    const __m512 b = _mm512_set1_ps(base);
    const __m512 s = _mm512_set1_ps(step);
    for (uint32_t i = 0; i < n; i += 16) {
        // With n = 20 the second pass has 4 items left and the mask is 0xF, so only elements 16 to
        // 19 of `factor` and `out` are touched.
        const __mmask16 lanes = LanesLeft16(n - i);
        // The index load is aligned and always takes sixteen entries, even for a partial vector.
        // It relies on the table's 64-byte alignment, on i stepping by 16 and on N being a
        // multiple of 16.
        const __m512 product =
            _mm512_mul_round_ps(s, _mm512_load_ps(kPixelIndex.data() + i), _MM_FROUND_CUR_DIRECTION);
        __m512 value = _mm512_add_round_ps(b, product, _MM_FROUND_CUR_DIRECTION);
        if constexpr (kKind == PlaneRowKind::kTimes)
            value = _mm512_mul_ps(value, LoadLanes16(factor + i, lanes));
        if constexpr (kKind == PlaneRowKind::kReciprocal)
            value = _mm512_div_ps(_mm512_set1_ps(1.0f), value);
        StoreLanes16(out + i, lanes, value);
    }
}
SW_AVX512_CODE_END

// Eight at a time (AVX2 without FMA: nothing to fuse); returns how many it did.
template <PlaneRowKind kKind>
__attribute__((target("avx2"))) uint32_t Row8(float base, float step, const float* factor, uint32_t n,
                                              float* out) {
    const __m256 b = _mm256_set1_ps(base);
    const __m256 s = _mm256_set1_ps(step);
    uint32_t i = 0;
    // Only full groups run, so nothing past n is read or written: n = 20 stops at i = 16 and
    // returns 16.
    for (; i + 8 <= n; i += 8) {
        __m256 value = _mm256_add_ps(b, _mm256_mul_ps(s, _mm256_load_ps(kPixelIndex.data() + i)));
        if constexpr (kKind == PlaneRowKind::kTimes)
            value = _mm256_mul_ps(value, _mm256_loadu_ps(factor + i));
        if constexpr (kKind == PlaneRowKind::kReciprocal)
            value = _mm256_div_ps(_mm256_set1_ps(1.0f), value);
        _mm256_storeu_ps(out + i, value);
    }
    return i;
}
#endif

template <PlaneRowKind kKind>
void Row(float base, float step, const float* factor, uint32_t n, float* out) {
    uint32_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            return Row16<kKind>(base, step, factor, n, out);
        case 256:
            i = Row8<kKind>(base, step, factor, n, out);
            break;
        default:
            break;
    }
#endif
    // Continues where Row8 stopped, or does the whole run from 0 when no vector path was taken.
    for (; i < n; ++i) out[i] = Scalar<kKind>(base, step, factor, i);
}

}  // namespace

void PlaneRow(PlaneRowKind kind, float base, float step, const float* factor, uint32_t n, float* out) {
    switch (kind) {
        case PlaneRowKind::kPlain:
            return Row<PlaneRowKind::kPlain>(base, step, factor, n, out);
        case PlaneRowKind::kTimes:
            return Row<PlaneRowKind::kTimes>(base, step, factor, n, out);
        case PlaneRowKind::kReciprocal:
            return Row<PlaneRowKind::kReciprocal>(base, step, factor, n, out);
    }
}

}  // namespace sw
