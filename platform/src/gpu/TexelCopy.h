// Pixels of a pixel program that is a plain point-sampled texture lookup, written without running
// the program: the same texel choice as sample2D, and each texel converted to the target's format by
// the same load, component mapping and store that sampling and the output merger use, so the bits
// are the ones the program would give. A row of the texture is converted once and then copied to as
// many pixels as sample it, which is what makes a stretched picture cheap.
#pragma once

#include "gpu/FormatConvert.h"
#include "gpu/RunMemo.h"
#include "gpu/ShaderBindings.h"
#include "gpu/TexelGather.h"

#include <cstdint>
#include <vector>

namespace sw {

class ThreadPool;

class TexelCopy {
  public:
    // Converted texels of the texture row a thread saw last: slot 0 holds the border colour and slot
    // tx + 1 texel tx, valid for tx in [begin, end). One per thread, in `storage` (the thread's own,
    // grown to the widest texture it has seen and reused).
    class RowCache {
      public:
        RowCache(const TexelCopy& copy, std::vector<uint8_t>& storage);

      private:
        friend class TexelCopy;
        uint8_t* m_slots;
        int32_t m_row = -1;
        int32_t m_begin = 0;
        int32_t m_end = 0;
    };

    // Vectors of at most `bits` (512, 256, 0: none) for the gathers, and for the general path's texel
    // loads and stores too, so tests can run each path the processor has; the default is the widest.
    static void LimitVectorWidth(uint32_t bits);

    // Ready for draws that sample `texture` with `sampler` into a target of `format`, all of it
    // written; false when the copy cannot stand in for the program (linear filtering, nothing bound,
    // a format that cannot be sampled or rendered to).
    bool Prepare(const BoundTexture& texture, const BoundSampler& sampler, DXGI_FORMAT format);

    // After Prepare: converts the whole texture at once, shared out to `pool`, when it has no more
    // texels than `pixels` (what the draw may cover); the result serves later draws of the same
    // texture, view, sampler and target format. True when the whole texture is there.
    bool ConvertWholeTexture(uint64_t pixels, ThreadPool& pool);
    // Something may have written the texture since it was converted: before the next use its texels
    // are compared with the ones converted (a picture shown frame after frame is converted once).
    void Forget() { m_whole.confirmed = false; }
    // Forget, when [begin, end) overlaps the memory the converted texture was made from.
    void ForgetIfWritten(const uint8_t* begin, const uint8_t* end);

    // Writes `count` (at most SW_PIXEL_BATCH) consecutive target texels at `dst`, sampled at (u[i], v[i]).
    void WriteBatch(const float* u, const float* v, uint32_t count, uint8_t* dst, RowCache& cache) const;

    // For runs whose v is the same at every pixel: the texture row (-1: border) of coordinate v, the
    // columns (-1: border) of coordinates u, and the run written from them: from the whole texture
    // converted, from the texture itself where the conversion only moves bytes, else converted texel
    // by texel (a picture shown smaller than its size, whose texels outnumber its pixels).
    int32_t RowAt(float v) const;
    void ColumnsAt(const float* u, uint32_t count, int32_t* columns) const;
    // What ColumnsAt depends on besides the coordinates: equal keys, equal columns.
    uint64_t ColumnsKey() const {
        return uint64_t{m_texture.width} << 32 | static_cast<uint32_t>(m_sampler.addressU);
    }
    // What the runs' pixels depend on besides each run's own columns and row, for a target of this size.
    RunMemo::DrawKey RunsKey(uint32_t targetWidth, uint32_t targetHeight) const;
    // `staging` is the calling thread's own buffer, for runs gathered before they are copied out.
    void WriteRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst,
                  std::vector<uint32_t>& staging) const;

  private:
    // The whole texture in the target's format, rows of width + 1 slots as in RowCache, and what it
    // was made from: the texture's description and a copy of its texels (rows without padding).
    struct ConvertedTexture {
        bool valid = false;
        bool confirmed = false;  // the texels are known to be the ones converted
        std::vector<uint8_t> slots;
        size_t rowBytes = 0;
        std::vector<uint8_t> source;
        BoundTexture texture;
        D3D12_TEXTURE_ADDRESS_MODE addressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
        DXGI_FORMAT target = DXGI_FORMAT_UNKNOWN;
        uint8_t border[16] = {};
    };

    // Converts texels given by address to consecutive target texels at `dst` (count <= SW_PIXEL_BATCH).
    void Convert(const uint8_t* const* texels, uint32_t count, uint8_t* dst) const;
    // Converts texels [begin, end) of texture row `row` into `slots` (slot tx + 1 for texel tx).
    void ConvertRow(int32_t row, int32_t begin, int32_t end, uint8_t* slots) const;
    bool WholeTextureMatches() const;
    // Whether the texture still holds the texels m_whole was converted from, compared on `pool`.
    bool SourceUnchanged(ThreadPool& pool) const;
    // Brings texels [lo, hi] of `row` into the cache; false when that would convert far more texels
    // than the batch has pixels.
    bool Cover(int32_t row, int32_t lo, int32_t hi, uint32_t count, RowCache& cache) const;
    // Converts each pixel's texel on its own: rows that vary along the batch, or sparse columns.
    void WriteEach(const int32_t* xs, const int32_t* ys, uint32_t count, uint8_t* dst) const;
    void FillBorder(uint32_t count, uint8_t* dst) const;
    // Copies target texels from `slots` (slot c + 1 for column c, slot 0 the border).
    void Gather(const uint8_t* slots, const int32_t* columns, uint32_t count, uint8_t* dst) const;
    // WriteRun's runs read from the texture: bytes moved (m_movesBytes) or moved and looked up in
    // m_lut where the processor can do that a vector at a time, else each texel converted.
    void MoveRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst,
                 std::vector<uint32_t>& staging) const;
    void ConvertRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst) const;

    BoundTexture m_texture;
    DXGI_FORMAT m_target = DXGI_FORMAT_UNKNOWN;
    BoundSampler m_sampler;
    SpanStoreFn m_store = nullptr;
    uint64_t m_fullBits = 0;
    uint32_t m_targetBytes = 0;
    alignas(16) uint8_t m_border[16] = {};
    // 8-bit four-channel texels to 8-bit four-channel targets: output byte j is m_lut[j] of source byte
    // m_shift[j] / 8, tables made by the general conversion itself.
    bool m_useLut = false;
    uint8_t m_lut[4][256] = {};
    uint32_t m_shift[4] = {};
    // The tables change no byte: the conversion is m_move, done on the texture's own texels.
    bool m_movesBytes = false;
    ByteMove m_move = {};
    ByteTables m_tables;  // m_lut for the vectors
    ConvertedTexture m_whole;
    bool m_useWhole = false;  // this draw reads m_whole
};

}  // namespace sw
