// Native program of triangle_vs.hlsl: the vertex table is already in clip space, so the position
// passes through unchanged.
#include <cstring>

#include "shaders/SwProgram.h"

namespace {

void Run(const float* in, float* out, uint32_t count) {
    std::memcpy(out, in, sizeof(float) * 4 * count);
}

const SwShaderProgram kProgram = {
    SW_STAGE_VERTEX,
    {1, {{"POSITION", 0, SW_SV_NONE, 4}}},
    {1, {{"SV_POSITION", 0, SW_SV_POSITION, 4}}},
    0x1,
    0,
    0,
    Run,
    nullptr,
    nullptr,
};

}  // namespace

SW_SHADER_PROGRAM(triangle_vs, kProgram);
