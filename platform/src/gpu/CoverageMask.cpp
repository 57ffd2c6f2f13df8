/*
 * Records the covered pixels of each row in one of two forms. Mark merges a span into a short
 * sorted list of runs; once a row needs more than kRuns of them it moves to bits, where SetBits
 * adds spans and Next finds the gaps for ForEachGap. A row returns to runs only through Reset.
 */
#include "gpu/CoverageMask.h"

#include <algorithm>

namespace sw {
namespace {

// Bits [begin, end) of one word, 0 <= begin < end <= 64.
uint64_t WordBits(int32_t begin, int32_t end) {
    // Shifting a 64-bit value by 64 is undefined, so a full end has its own case. WordBits(4, 8)
    // is 0xFF & ~0xF = 0xF0.
    const uint64_t upTo = end == 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
    return upTo & ~((uint64_t{1} << begin) - 1);
}

}  // namespace

void CoverageMask::Reset(uint32_t width, uint32_t height) {
    // Rounded up to whole words: a width of 100 takes 163 / 64 = 2.
    m_words = (size_t{width} + 63) / 64;
    m_runs.assign(height, Runs{});
    if (m_bits.size() < m_words * height)
        m_bits.resize(m_words * height);
}

void CoverageMask::Mark(int32_t row, int32_t begin, int32_t end) {
    if (begin >= end)
        return;
    Runs& runs = m_runs[size_t(row)];
    if (runs.count > kRuns)
        return SetBits(row, begin, end);
    // The runs the new one overlaps or touches merge with it; the others stay in order around it.
    int32_t b[kRuns + 1];
    int32_t e[kRuns + 1];
    uint32_t count = 0;
    bool placed = false;
    for (uint32_t i = 0; i < runs.count; ++i) {
        // Strict comparisons here and below make touching spans merge: run [0, 4) and new span [4,
        // 8) become [0, 8).
        if (runs.end[i] < begin) {
            b[count] = runs.begin[i];
            e[count++] = runs.end[i];
        } else if (runs.begin[i] > end) {
            if (!placed) {
                b[count] = begin;
                e[count++] = end;
                placed = true;
            }
            b[count] = runs.begin[i];
            e[count++] = runs.end[i];
        } else {
            begin = std::min(begin, runs.begin[i]);
            end = std::max(end, runs.end[i]);
        }
    }
    if (!placed) {
        b[count] = begin;
        e[count++] = end;
    }
    if (count > kRuns) {
        std::fill_n(Bits(row), m_words, 0);
        for (uint32_t i = 0; i < count; ++i) SetBits(row, b[i], e[i]);
        // A count above kRuns is the mark that this row now lives in bits; its begin and end
        // arrays are not read again.
        runs.count = count;
        return;
    }
    std::copy_n(b, count, runs.begin);
    std::copy_n(e, count, runs.end);
    runs.count = count;
}

void CoverageMask::SetBits(int32_t row, int32_t begin, int32_t end) {
    uint64_t* words = Bits(row);
    const int32_t first = begin / 64;
    const int32_t last = (end - 1) / 64;
    if (first == last) {
        // (end - 1) % 64 + 1 turns an end on a word boundary into 64, where end % 64 would give 0.
        words[first] |= WordBits(begin % 64, (end - 1) % 64 + 1);
        return;
    }
    words[first] |= WordBits(begin % 64, 64);
    std::fill(words + first + 1, words + last, ~uint64_t{0});
    words[last] |= WordBits(0, (end - 1) % 64 + 1);
}

int32_t CoverageMask::Next(int32_t row, int32_t x, int32_t limit, bool covered) const {
    const uint64_t* words = Bits(row);
    const uint64_t flip = covered ? 0 : ~uint64_t{0};
    while (x < limit) {
        // Flipping the word lets both searches look for a set bit; the mask drops the pixels
        // before x.
        const uint64_t word = (words[x / 64] ^ flip) & ~((uint64_t{1} << (x % 64)) - 1);
        // The minimum matters because bits past the limit, such as the unused end of the last
        // word, may match too.
        if (word != 0)
            return std::min(limit, (x & ~63) + __builtin_ctzll(word));
        x = (x & ~63) + 64;
    }
    return limit;
}

}  // namespace sw
