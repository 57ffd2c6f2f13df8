// Runs of pixels read straight from a texture row whose conversion to the target's format only
// moves bytes (8-bit four-channel texels onto 8-bit four-channel targets, no value changed): no
// converted copy of the texture is needed, so a picture shown smaller than its size costs what its
// pixels cost, not what its texels cost. A vector of pixels is one load and one permute where their
// texels lie close together (a picture shown at its size or larger), else one gather.
#pragma once

#include <cstdint>

namespace sw {

// Widest vectors the texel copy and the general path's texel loads and stores may use (512, 256, 0:
// none): what the processor has, within what tests allow (see TexelCopy::LimitVectorWidth). 512 means
// AVX-512 with its byte and word instructions.
uint32_t TexelVectorBits();
void LimitTexelVectorBits(uint32_t bits);

struct ByteMove {
    uint8_t sourceByte[4];  // target byte j is source byte sourceByte[j] of the texel
    uint32_t border;        // the border colour as the target stores it
};

// dst[i] = texel columns[i] of `row` (`width` texels of 4 bytes) with its bytes moved, or the border
// where columns[i] is -1. `dst` is 4-byte aligned; with `stream`, whole aligned vectors go to it with
// streaming stores.
void GatherMovedTexels(const uint8_t* row, uint32_t width, const int32_t* columns, uint32_t count,
                       const ByteMove& move, bool stream, uint32_t* dst);

// Byte tables as the vectors read them: the distinct ones among four (one per target byte) that
// change some byte, each with the bytes of a 64-byte vector it maps.
struct ByteTables {
    alignas(64) uint8_t distinct[4][256];
    uint64_t bytes[4];
    uint32_t count = 0;
};
void PrepareByteTables(const uint8_t (*tables)[256], ByteTables* prepared);

// The same with byte tables after the move: target byte j is tables[j][moved byte j] (the border is
// not looked up); `prepared` is PrepareByteTables of them. Vectors only where the processor has
// 512-bit byte permutes (CanGatherThroughTables); else texel by texel.
bool CanGatherThroughTables();
void GatherTabledTexels(const uint8_t* row, uint32_t width, const int32_t* columns, uint32_t count,
                        const ByteMove& move, const uint8_t (*tables)[256], const ByteTables& prepared,
                        bool stream, uint32_t* dst);

}  // namespace sw
