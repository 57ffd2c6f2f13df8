// The triangle scene's cycling background colour.
#pragma once

#include <array>
#include <cstddef>

// Each channel runs like a triangle wave between 0 and 1: it moves by its step every frame (R 0.005,
// G 0.003, B 0.001, single precision) and turns round on the frame it reaches or passes a bound. The
// value that crossed the bound is the one used for that frame, unclamped.
class ColorAnimation {
  public:
    // Advances one frame; returns this frame's clear colour (R, G, B, 1.0).
    std::array<float, 4> Advance();

  private:
    std::array<float, 3> m_color{0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_direction{1.0f, 1.0f, 1.0f};
};
