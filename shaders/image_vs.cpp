// Native program of image_vs.hlsl: clip-space position and texture coordinate, both passed through.
#include <cstring>

#include "shaders/SwProgram.h"

namespace {

void Run(const float* in, float* out, uint32_t count) {
    // Two registers in, two out, in the same order.
    std::memcpy(out, in, sizeof(float) * 8 * count);
}

const SwShaderProgram kProgram = {
    SW_STAGE_VERTEX,
    {2, {{"POSITION", 0, SW_SV_NONE, 4}, {"TEXCOORD", 0, SW_SV_NONE, 2}}},
    {2, {{"SV_POSITION", 0, SW_SV_POSITION, 4}, {"TEXCOORD", 0, SW_SV_NONE, 2}}},
    0x3,
    0,
    0,
    Run,
    nullptr,
    nullptr,
};

}  // namespace

SW_SHADER_PROGRAM(image_vs, kProgram);
