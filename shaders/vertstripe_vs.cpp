// Native program of vertstripe_vs.hlsl: the position passes through, and each vertex gets the colour of
// the quadrant of its eye's 2 x 2 grid.
#include <cstring>

#include "shaders/SwProgram.h"

namespace {

constexpr float kOrange[4] = {1.0f, 0.482f, 0.0f, 1.0f};    // upper left
constexpr float kBlue[4] = {0.357f, 0.988f, 1.0f, 1.0f};    // lower left
constexpr float kPurple[4] = {1.0f, 0.0f, 1.0f, 1.0f};      // upper right
constexpr float kYellow[4] = {1.0f, 0.976f, 0.337f, 1.0f};  // lower right

void Run(const float* in, float* out, uint32_t count) {
    for (uint32_t v = 0; v < count; ++v) {
        const float* position = in + v * 4;
        float* position_out = out + v * 8;
        float* color_out = position_out + 4;
        std::memcpy(position_out, position, sizeof(float) * 4);
        // Each eye's grid centre (x = -0.445 or +0.445) moves to 0, so one quadrant test serves both eyes.
        const float x = position[0] < 0.0f ? position[0] - 0.055f + 0.5f : position[0] + 0.055f - 0.5f;
        const bool left = x < 0.0f;
        const bool upper = position[1] >= 0.0f;
        const float* color = upper ? (left ? kOrange : kPurple) : (left ? kBlue : kYellow);
        std::memcpy(color_out, color, sizeof(float) * 4);
    }
}

const SwShaderProgram kProgram = {
    SW_STAGE_VERTEX,
    {1, {{"POSITION", 0, SW_SV_NONE, 4}}},
    {2, {{"SV_POSITION", 0, SW_SV_POSITION, 4}, {"COLOR", 0, SW_SV_NONE, 4}}},
    0x1,
    0,
    0,
    Run,
    nullptr,
    nullptr,
};

}  // namespace

SW_SHADER_PROGRAM(vertstripe_vs, kProgram);
