// Texture columns of runs of pixels whose u changes only along the row (see Rasterizer::CopyTexels).
// A pixel's u depends on where its batch of SW_PIXEL_BATCH pixels starts, so the columns of a run
// starting at `lo` serve every run starting at lo + k * SW_PIXEL_BATCH: one run per remainder of the
// start. The columns depend on nothing but the u plane's a and dx and the texture's width and address
// mode (ColumnKey), so a thread keeps them from draw to draw for the few keys it saw last (a picture
// drawn into each eye, frame after frame, is two).
#pragma once

#include <sw_shader.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sw {

struct ColumnKey {
    uint64_t a = 0;  // bits of the plane's a and dx: equal bits, equal columns
    uint32_t dx = 0;
    uint64_t texture = 0;  // TexelCopy::ColumnsKey
    bool operator==(const ColumnKey&) const = default;
};

struct ColumnRun {
    int64_t lo = 0;
    int64_t end = 0;  // columns[x - lo] is known for lo <= x < end; none when end == lo
    std::vector<int32_t> columns;
};

class ColumnRuns {
  public:
    // The run for starts at `lo` under `key`; a key not kept replaces the least recently used one.
    // Grown, never shrunk: no allocation once a thread has seen the widest target.
    ColumnRun& For(const ColumnKey& key, int64_t lo);

  private:
    static constexpr std::size_t kKeysKept = 4;
    struct KeyRuns {
        ColumnKey key;
        uint64_t lastUse = 0;  // 0: never used
        std::array<ColumnRun, SW_PIXEL_BATCH> runs;
    };
    std::vector<KeyRuns> m_kept;  // kKeysKept once used: a scratch that never draws costs nothing
    uint64_t m_uses = 0;
};

}  // namespace sw
