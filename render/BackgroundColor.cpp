#include "render/BackgroundColor.h"

#include <thread>

// Every access is sequentially consistent: one total order over the count and the channels is what
// makes "the count did not move" mean "no channel changed", without fences.

void BackgroundColor::Set(float r, float g, float b) {
    // Claim the write by moving the count from even to odd; a second writer waits for the first.
    uint64_t sequence = m_sequence.load();
    for (;;) {
        if (sequence & 1) {
            std::this_thread::yield();
            sequence = m_sequence.load();
        } else if (m_sequence.compare_exchange_weak(sequence, sequence + 1)) {
            break;
        }
    }
    m_rgb[0].store(r);
    m_rgb[1].store(g);
    m_rgb[2].store(b);
    m_sequence.store(sequence + 2);
}

bool BackgroundColor::Get(float rgba[4]) const {
    for (;;) {
        const uint64_t before = m_sequence.load();
        if (before == 0)
            return false;
        if (before & 1) {
            std::this_thread::yield();
            continue;
        }
        const float r = m_rgb[0].load();
        const float g = m_rgb[1].load();
        const float b = m_rgb[2].load();
        if (m_sequence.load() == before) {
            rgba[0] = r;
            rgba[1] = g;
            rgba[2] = b;
            rgba[3] = 1.0f;
            return true;
        }
    }
}
