#include "gpu/RunMemo.h"

#include <algorithm>
#include <cstring>

namespace sw {

bool RunMemo::BeginDraw(const DrawKey& key) {
    // Draws that keep nothing leave the runs for the next draw of the picture kept.
    m_on = key.version != 0 && key == m_key;
    if (m_on || key.version == 0)
        return m_on;
    m_key = key;
    for (Row& row : m_rows) row.runs.clear();
    m_rows.resize(key.targetHeight);
    return false;
}

bool RunMemo::Holds(int32_t y, const RunKey& run) const {
    // m_rows has targetHeight rows whenever m_on: BeginDraw sized them when it took the key.
    return m_on && y >= 0 && static_cast<uint32_t>(y) < m_key.targetHeight && run.lo >= 0 &&
           uint64_t(run.lo) + run.count <= m_key.targetWidth;
}

const uint8_t* RunMemo::Find(int32_t y, const RunKey& run) const {
    if (!Holds(y, run))
        return nullptr;
    const Row& row = m_rows[size_t(y)];
    if (std::find(row.runs.begin(), row.runs.end(), run) == row.runs.end())
        return nullptr;
    return row.pixels.data() + size_t(run.lo) * m_key.bytesPerPixel;
}

void RunMemo::Keep(int32_t y, const RunKey& run, const uint8_t* pixels) {
    if (!Holds(y, run))
        return;
    Row& row = m_rows[size_t(y)];
    std::erase_if(row.runs, [&](const RunKey& kept) {
        return kept.lo < run.lo + run.count && run.lo < kept.lo + kept.count;
    });
    if (row.runs.size() >= kRunsPerRow)
        return;
    const size_t rowBytes = size_t{m_key.targetWidth} * m_key.bytesPerPixel;
    if (row.pixels.size() < rowBytes)
        row.pixels.resize(rowBytes);
    std::memcpy(row.pixels.data() + size_t(run.lo) * m_key.bytesPerPixel, pixels,
                size_t{run.count} * m_key.bytesPerPixel);
    row.runs.push_back(run);
}

}  // namespace sw
