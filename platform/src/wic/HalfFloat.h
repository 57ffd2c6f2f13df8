// IEEE 754 binary16 <-> binary32. Narrowing rounds to nearest even, keeps denormals, turns values
// beyond the half range into infinity and keeps NaN a NaN.
#pragma once

#include <cstdint>
#include <cstring>

namespace sw::wic {

inline float HalfToFloat(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Denormal: normalise into the wider exponent range.
        int shift = 0;
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            ++shift;
        }
        bits = sign | (uint32_t(113 - shift) << 23) | ((mantissa & 0x3FF) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint16_t FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude > 0x7F800000)
        return sign | 0x7E00 | static_cast<uint16_t>((magnitude >> 13) & 0x3FF);
    if (magnitude >= 0x477FF000)
        return sign | 0x7C00;  // rounds past 65504: infinity
    if (magnitude < 0x38800000) {
        // Denormal or zero in half precision.
        if (magnitude < 0x33000000)
            return sign;
        const uint32_t exponent = magnitude >> 23;
        const uint32_t mantissa = (magnitude & 0x7FFFFF) | 0x800000;
        const uint32_t shift = 126 - exponent;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1)))
            ++half;
        return sign | static_cast<uint16_t>(half);
    }
    uint32_t half = ((magnitude - 0x38000000) >> 13);
    const uint32_t rest = magnitude & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half;
    return sign | static_cast<uint16_t>(half);
}

}  // namespace sw::wic
