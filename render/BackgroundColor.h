// The operator's explicit clear colour, set from the console thread while the worker renders.
#pragma once

#include <atomic>
#include <cstdint>

// No lock: a sequence count guards the three channels. It is odd while a write is under way; a reader
// retries when it saw an odd count or the count moved during its read, so a frame never clears to half
// of one colour and half of another. Count 0 means the colour was never set.
class BackgroundColor {
  public:
    // Replaces the colour; the next frame that reads it uses (r, g, b, 1.0).
    void Set(float r, float g, float b);
    // False until the first Set; then true, with the last colour set in `rgba` (alpha 1.0).
    bool Get(float rgba[4]) const;

  private:
    std::atomic<uint64_t> m_sequence{0};
    std::atomic<float> m_rgb[3]{};
};
