/*
 * Converts between elapsed time and vblank numbers in whole-number arithmetic, rounding counts
 * down and deadlines up so that the two agree.
 */
#include "sim/timing/VblankClock.h"

namespace sim {
namespace {

using Wide = unsigned __int128;  // the products below overflow 64 bits after a few hours
constexpr Wide kNanosPerSecond = 1'000'000'000;

}  // namespace

VblankClock::VblankClock(Clock::time_point start, uint32_t numerator, uint32_t denominator)
    : m_start(start), m_numerator(numerator), m_denominator(denominator) {}

uint64_t VblankClock::CountAt(Clock::time_point now) const {
    if (now <= m_start) {
        return 0;
    }
    Wide elapsed = Wide(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count());
    return uint64_t(elapsed * m_numerator / (Wide(m_denominator) * kNanosPerSecond));
}

Clock::time_point VblankClock::Deadline(uint64_t n) const {
    Wide numerator = Wide(n) * m_denominator * kNanosPerSecond;
    // Rounding up makes CountAt(Deadline(n)) at least n: at 60/1 the first deadline is 16666667
    // ns, where CountAt gives 1, while 16666666 would still give 0.
    Wide nanos = (numerator + m_numerator - 1) / m_numerator;
    return m_start + std::chrono::nanoseconds(int64_t(nanos));
}

}  // namespace sim
