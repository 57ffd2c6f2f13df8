// Native program of image_ps.hlsl: the picture in t0, sampled with s0 at the interpolated coordinate.
#include "shaders/SwProgram.h"

namespace {

constexpr uint32_t kUv = 1;  // input register of TEXCOORD0

void Run(const SwPixelSpan* span, float* out) {
    const float* u = span->in + (kUv * 4 + 0) * SW_PIXEL_BATCH;
    const float* v = span->in + (kUv * 4 + 1) * SW_PIXEL_BATCH;
    span->resources->sample2D(span->resources, 0, 0, u, v, span->count, out);
}

// The colour is the sample itself, so the software GPU may copy texels instead of running Run.
const SwTextureLookup kLookup = {0, 0, kUv};

const SwShaderProgram kProgram = {
    SW_STAGE_PIXEL,
    {2, {{"SV_POSITION", 0, SW_SV_POSITION, 4}, {"TEXCOORD", 0, SW_SV_NONE, 2}}},
    {1, {{"SV_TARGET", 0, SW_SV_TARGET, 4}}},
    1u << kUv,
    0x1,
    0x1,
    nullptr,
    Run,
    &kLookup,
};

}  // namespace

SW_SHADER_PROGRAM(image_ps, kProgram);
