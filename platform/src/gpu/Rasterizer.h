// One draw: vertex fetch and the vertex program, clipping, viewport mapping with 8-bit sub-pixel
// snapping, culling, the top-left fill rule on fixed-point edge functions, perspective-correct
// attribute interpolation, the pixel program over runs of pixels, and the output merger's format
// conversion and write mask. Rows are shared out in bands to the thread pool. A pixel program that
// is a plain point-sampled texture lookup has its pixels copied from the texture instead (TexelCopy).
#pragma once

#include "gpu/CoverageMask.h"
#include "gpu/PipelineDesc.h"
#include "gpu/ShaderBindings.h"
#include "gpu/TexelCopy.h"
#include "gpu/ThreadScratch.h"

#include <windows.h>
#include <d3d12.h>

#include <atomic>
#include <vector>

namespace sw {

class ThreadPool;

struct TargetSurface {
    uint8_t* data = nullptr;  // null: nothing bound
    uint32_t rowPitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
};

struct VertexStream {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint32_t stride = 0;
};

struct DrawCall {
    const PipelineDesc* pipeline = nullptr;
    TargetSurface target;
    D3D12_VIEWPORT viewport{};
    D3D12_RECT scissor{};
    D3D12_PRIMITIVE_TOPOLOGY topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    VertexStream streams[D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t startVertex = 0;
    uint32_t startInstance = 0;
    const ShaderBindings* bindings = nullptr;
};

class Rasterizer {
  public:
    static constexpr uint32_t kMaxVaryings = SW_SHADER_MAX_ELEMENTS * 4;

    // Out of line: the members' constructors need Triangle, which is defined after the class.
    explicit Rasterizer(ThreadPool& pool);
    ~Rasterizer();
    // With `coverage`, every pixel the draw writes is marked there (a mask of the target's size).
    void Draw(const DrawCall& call, CoverageMask* coverage = nullptr);

    // Off: every pixel runs its pixel program, so tests can hold the texel copy against it.
    static void EnableTexelCopy(bool enabled);
    // Draws so far, in this process, whose pixels came from the texel copy.
    static uint64_t TexelCopyDraws();
    // Off: no texel-copy run is kept or read back (RunMemo), so tests can run every gather.
    static void EnableRunMemo(bool enabled);
    // Draws so far, in this process, that read back runs kept from an earlier draw.
    static uint64_t RunMemoDraws();
    // Textures may have changed since the last draw (a new submission, a copy, a clear): converted
    // texels kept from earlier draws are dropped.
    void ForgetConvertedTextures() { m_texelCopy.Forget(); }

    // A triangle ready for scan conversion.
    struct Triangle;

  private:
    struct ClipVertex {
        float position[4];
        float varyings[kMaxVaryings];
    };

    void ShadeVertices(const DrawCall& call, uint32_t instance);
    void AssembleAndClip(const DrawCall& call, uint32_t a, uint32_t b, uint32_t c);
    void Setup(const DrawCall& call, const ClipVertex& v0, const ClipVertex& v1, const ClipVertex& v2);
    void RasterizeRows(const DrawCall& call, int32_t rowBegin, int32_t rowEnd, ThreadScratch& scratch) const;
    // True when this draw's pixels may come from m_texelCopy.
    bool PrepareTexelCopy(const DrawCall& call);
    // Pixels lo..hi of `row` through m_texelCopy.
    void CopyTexels(const Triangle& t, int32_t row, int64_t lo, int64_t hi, uint32_t bpp, uint8_t* rowData,
                    TexelCopy::RowCache& cache, ThreadScratch& scratch) const;

    ThreadPool& m_pool;
    ThreadScratch m_scratch;  // for the bands the drawing thread runs itself
    // Scratch reused from draw to draw: no allocation once warmed up.
    std::vector<float> m_vsIn;
    std::vector<float> m_vsOut;
    std::vector<Triangle> m_triangles;
    uint32_t m_varyingCount = 0;  // floats per vertex handed to the pixel program
    int32_t m_clip[4] = {};       // pixel rectangle: x0, y0, x1, y1 (exclusive)
    float m_guardX = 1.0f;
    float m_guardY = 1.0f;
    TexelCopy m_texelCopy;
    bool m_useTexelCopy = false;
    // Written by the band threads, each only in the rows of its band (RunMemo).
    mutable RunMemo m_runMemo;
    bool m_useRunMemo = false;
    float m_memoTextureWidth = 0.0f;               // texels across the texture the runs read
    mutable std::atomic<bool> m_memoFound{false};  // this draw read back a kept run
    CoverageMask* m_coverage = nullptr;            // of the draw running
    uint32_t m_copyCoordinates = 0;                // input register of the lookup's coordinates
};

struct Rasterizer::Triangle {
    int64_t x[3];  // snapped positions, 1/256 pixel
    int64_t y[3];
    int32_t rowBegin;
    int32_t rowEnd;  // exclusive
    int32_t colBegin;
    int32_t colEnd;  // exclusive
    bool topLeft[3];
    bool flat;         // every pixel gets the same colour
    bool perspective;  // attributes need the divide by w
    alignas(16) uint8_t flatTexel[16];
    // Plane of each varying (already divided by w when perspective): value = a + dx * px + dy * py at
    // pixel position (px, py); plane kMaxVaryings is 1/w, kMaxVaryings + 1 is z.
    double a[kMaxVaryings + 2];
    float dx[kMaxVaryings + 2];
    float dy[kMaxVaryings + 2];
};

}  // namespace sw
