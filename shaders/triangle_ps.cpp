// Native program of triangle_ps.hlsl: opaque white. It reads no input, so the device shades a whole
// triangle from one call.
#include "shaders/SwProgram.h"

namespace {

void Run(const SwPixelSpan* span, float* out) {
    for (uint32_t c = 0; c < 4; ++c) {
        float* plane = out + c * SW_PIXEL_BATCH;
        for (uint32_t i = 0; i < span->count; ++i) plane[i] = 1.0f;
    }
}

const SwShaderProgram kProgram = {
    SW_STAGE_PIXEL,
    {1, {{"SV_POSITION", 0, SW_SV_POSITION, 4}}},
    {1, {{"SV_TARGET", 0, SW_SV_TARGET, 4}}},
    0,
    0,
    0,
    nullptr,
    Run,
    nullptr,
};

}  // namespace

SW_SHADER_PROGRAM(triangle_ps, kProgram);
