// Native program of vertstripe_ps.hlsl: the interpolated colour. A rectangle's vertices share one
// colour, so the device shades each of its triangles from one call.
#include <cstring>

#include "shaders/SwProgram.h"

namespace {

constexpr uint32_t kColor = 1;  // input register of COLOR0

void Run(const SwPixelSpan* span, float* out) {
    for (uint32_t c = 0; c < 4; ++c) {
        std::memcpy(out + c * SW_PIXEL_BATCH, span->in + (kColor * 4 + c) * SW_PIXEL_BATCH,
                    sizeof(float) * span->count);
    }
}

const SwShaderProgram kProgram = {
    SW_STAGE_PIXEL,
    {2, {{"SV_POSITION", 0, SW_SV_POSITION, 4}, {"COLOR", 0, SW_SV_NONE, 4}}},
    {1, {{"SV_TARGET", 0, SW_SV_TARGET, 4}}},
    1u << kColor,
    0,
    0,
    nullptr,
    Run,
    nullptr,
};

}  // namespace

SW_SHADER_PROGRAM(vertstripe_ps, kProgram);
