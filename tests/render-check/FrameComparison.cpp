/*
 * Compares two decoded pictures sample by sample under one rule for the whole picture. Pictures of
 * unlike size or depth are rejected before any sample is read, which lets both arrays share one
 * index. Pixels that break the rule are counted as allowed or as differing, and only the first
 * differing one is described in text.
 */
#include "FrameComparison.h"

#include <cstdlib>

namespace rendercheck {

namespace {

bool SameHalfWithinRounding(uint16_t a, uint16_t b) {
    if (a == b)
        return true;
    // An exponent of all ones is infinity or NaN. Without this test 0x7BFF (65504) and 0x7C00
    // (infinity) would pass as neighbours.
    const bool infOrNan = (a & 0x7C00) == 0x7C00 || (b & 0x7C00) == 0x7C00;
    if (infOrNan)
        return false;
    // +0 and -0 are one value; otherwise one sign, and magnitudes one half-float step apart.
    if ((a & 0x7FFF) == 0 && (b & 0x7FFF) == 0)
        return true;
    if ((a & 0x8000) != (b & 0x8000))
        return false;
    // Magnitude bits of one sign sort like the values, even across exponents: 0x3BFF and 0x3C00
    // (1.0) are one step apart.
    return std::abs(int(a & 0x7FFF) - int(b & 0x7FFF)) == 1;
}

bool SameSample(uint16_t a, uint16_t b, SampleRule rule) {
    switch (rule) {
        case SampleRule::Equal:
            return a == b;
        case SampleRule::WithinOneTenBitStep:
            // The shift drops the repeated low bits: 512 is held as 32800 and 513 as 32864, which
            // give 512 and 513 again.
            return std::abs(int(a >> 6) - int(b >> 6)) <= 1;
        case SampleRule::HalfFloatRounding:
            return SameHalfWithinRounding(a, b);
    }
    return false;
}

std::string Samples(const uint16_t* s) {
    return "(" + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ", " + std::to_string(s[2]) + ", " +
           std::to_string(s[3]) + ")";
}

}  // namespace

Comparison ComparePixels(const PngPixels& ours, const PngPixels& theirs, SampleRule rule,
                         const std::vector<bool>& eitherWay) {
    Comparison result;
    if (ours.width != theirs.width || ours.height != theirs.height || ours.bitDepth != theirs.bitDepth) {
        result.differingPixels = size_t(ours.width) * ours.height;
        result.first = "size or depth: ours " + std::to_string(ours.width) + "x" +
                       std::to_string(ours.height) + " at " + std::to_string(ours.bitDepth) +
                       " bits, theirs " + std::to_string(theirs.width) + "x" + std::to_string(theirs.height) +
                       " at " + std::to_string(theirs.bitDepth) + " bits";
        return result;
    }
    for (size_t i = 0; i < size_t(ours.width) * ours.height; ++i) {
        const uint16_t* a = ours.samples.data() + i * 4;
        const uint16_t* b = theirs.samples.data() + i * 4;
        bool same = true;
        for (int c = 0; c < 4 && same; ++c) same = SameSample(a[c], b[c], rule);
        if (same)
            continue;
        // The bounds check makes an empty or short list mean that the remaining pixels may not
        // differ.
        if (i < eitherWay.size() && eitherWay[i]) {
            ++result.allowedPixels;
            continue;
        }
        if (result.differingPixels++ == 0) {
            result.first = "(" + std::to_string(i % ours.width) + ", " + std::to_string(i / ours.width) +
                           "): ours " + Samples(a) + ", theirs " + Samples(b);
        }
    }
    return result;
}

}  // namespace rendercheck
