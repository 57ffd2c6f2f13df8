// What a thread that runs the pool's tasks keeps from task to task and draw to draw: buffers grown to
// the widest row it has seen (no allocation once warmed up) and the texture columns of the draws it
// ran last. Each thread has its own — the pool's helpers one each, a caller the one it passes in — so
// nothing in it is shared between threads.
#pragma once

#include "gpu/ColumnRuns.h"

#include <cstdint>
#include <vector>

namespace sw {

struct ThreadScratch {
    std::vector<uint8_t> rowSlots;  // TexelCopy::RowCache's converted texture row
    std::vector<uint32_t> staging;  // gathered texels on their way to the target
    ColumnRuns columns;             // Rasterizer::CopyTexels's texture columns
};

}  // namespace sw
