// A display's vblank times at a refresh rate of numerator/denominator hertz. Every vblank is computed
// from the start, never from the previous one, so no rounding error builds up: the n-th vblank is
// start + n * denominator / numerator seconds, rounded up to the nanosecond.
#pragma once

#include "sim/timing/Clock.h"

#include <cstdint>

namespace sim {

class VblankClock {
  public:
    // Both parts of the rate must be non-zero (the configuration guarantees it).
    VblankClock(Clock::time_point start, uint32_t numerator, uint32_t denominator);

    // How many vblanks have happened by `now` (the first comes one period after the start).
    uint64_t CountAt(Clock::time_point now) const;
    // When vblank `n` (from 1) happens.
    Clock::time_point Deadline(uint64_t n) const;

  private:
    Clock::time_point m_start;
    uint32_t m_numerator;
    uint32_t m_denominator;
};

}  // namespace sim
