#include "render/ColorAnimation.h"

namespace {

constexpr std::array<float, 3> kStep{0.005f, 0.003f, 0.001f};

}  // namespace

std::array<float, 4> ColorAnimation::Advance() {
    // All three channels move first, then all three are tested: a channel that crossed a bound keeps
    // its crossed value for this frame and turns back from the next one.
    for (std::size_t i = 0; i < 3; ++i) m_color[i] += m_direction[i] * kStep[i];
    for (std::size_t i = 0; i < 3; ++i) {
        if (m_color[i] >= 1.0f || m_color[i] <= 0.0f)
            m_direction[i] *= -1.0f;
    }
    return {m_color[0], m_color[1], m_color[2], 1.0f};
}
