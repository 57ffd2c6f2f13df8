// Which pixels of a render target the draws since a clear have written. A clear followed by draws
// that overwrite every pixel they cover then only fills what they left, instead of writing the
// target twice. A row's covered pixels are kept as a few runs (the triangles of a row usually meet);
// a row with more runs apart than that falls back to one bit per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sw {

class CoverageMask {
  public:
    // A width x height mask with no pixel covered.
    void Reset(uint32_t width, uint32_t height);
    // Pixels [begin, end) of `row` are covered. Rows are independent: threads may mark different rows
    // at once.
    void Mark(int32_t row, int32_t begin, int32_t end);

    // Calls gap(begin, end) for every run of uncovered pixels of `row` within [x0, x1), left to right.
    template <typename Gap>
    void ForEachGap(int32_t row, int32_t x0, int32_t x1, Gap&& gap) const {
        const Runs& runs = m_runs[size_t(row)];
        if (runs.count > kRuns) {
            for (int32_t x = Next(row, x0, x1, false); x < x1; x = Next(row, x, x1, false)) {
                const int32_t end = Next(row, x, x1, true);
                gap(x, end);
                x = end;
            }
            return;
        }
        int32_t x = x0;
        for (uint32_t i = 0; i < runs.count && x < x1; ++i) {
            if (runs.begin[i] > x)
                gap(x, runs.begin[i] < x1 ? runs.begin[i] : x1);
            if (runs.end[i] > x)
                x = runs.end[i];
        }
        if (x < x1)
            gap(x, x1);
    }

  private:
    static constexpr uint32_t kRuns = 4;
    // Covered runs of a row, left to right, apart from each other; count > kRuns: the row's bits
    // hold its coverage instead.
    struct Runs {
        uint32_t count = 0;
        int32_t begin[kRuns];
        int32_t end[kRuns];
    };

    uint64_t* Bits(int32_t row) { return m_bits.data() + size_t(row) * m_words; }
    const uint64_t* Bits(int32_t row) const { return m_bits.data() + size_t(row) * m_words; }
    void SetBits(int32_t row, int32_t begin, int32_t end);
    // The first pixel of `row` in [x, limit) whose bit is `covered`; limit when there is none.
    int32_t Next(int32_t row, int32_t x, int32_t limit, bool covered) const;

    size_t m_words = 0;  // per row of bits
    std::vector<Runs> m_runs;
    // Rows of bits, sized once per target size; a row's bits are cleared when the row first needs them.
    std::vector<uint64_t> m_bits;
};

}  // namespace sw
