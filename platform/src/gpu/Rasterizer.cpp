/*
 * Draws triangles into a pixel target on the CPU. For each instance the vertices are shaded into a
 * shared buffer, assembled, clipped, snapped to a 1/256 pixel grid and appended to one triangle
 * list. Once that list is complete, the rows it spans are cut into bands for the thread pool;
 * bands only read the list and each writes its own rows. A band walks the triangles in list order,
 * so later ones land on top of earlier ones. Every covered run of pixels is filled with one
 * colour, copied from the texture, or shaded in batches by the pixel program.
 */
#include "gpu/Rasterizer.h"

#include "gpu/PlaneRows.h"
#include "gpu/StreamCopy.h"
#include "gpu/TexelFill.h"
#include "gpu/ThreadPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace sw {
namespace {

// Also the distance between component planes in the register arrays, even when a batch has fewer
// live pixels.
constexpr uint32_t N = SW_PIXEL_BATCH;
constexpr int32_t kBandRows = 16;
// Clipping keeps w at or above this, so that Setup can divide by it.
constexpr float kMinW = 1e-6f;
// Clip-space guard band: snapped coordinates stay within about 2^17 pixels, so edge functions fit in
// 64-bit integers.
constexpr float kGuardPixels = 65536.0f;
constexpr uint32_t kPlaneInvW = Rasterizer::kMaxVaryings;
constexpr uint32_t kPlaneZ = Rasterizer::kMaxVaryings + 1;
// One plane for w, four for the guard band, two for depth. Clipping a convex polygon by a plane
// adds at most one vertex, hence the 3 + kPlanes room in AssembleAndClip.
constexpr int kPlanes = 7;

// Whether two registers (four floats) hold the same bits. Bits, not values: equal bits give every pixel
// the same inputs; +0/-0 or two NaNs only take the per-pixel path, which is never wrong.
bool SameBits(const float* a, const float* b) {
    return std::memcmp(a, b, 4 * sizeof(float)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    // Integer division truncates towards zero, so a negative inexact quotient is one too high: -7
    // / 2 gives -3 and is lowered to -4.
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
    // Rounding down the negated value rounds the original up: for 7 and 2, FloorDiv(-7, 2) is -4
    // and the result is 4.
    return -FloorDiv(-a, b);
}  // b > 0

int32_t Clamp32(int64_t v, int32_t lo, int32_t hi) {
    // Clamps while still 64 bits wide, so a far-off value lands on a bound instead of wrapping in
    // the cast.
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// The switches and counters are shared by all rasterizers of the process. A draw reads a switch
// while it is being prepared, before its bands start, so all bands of a draw follow the same
// choice.
std::atomic<bool> g_texelCopyEnabled{true};
std::atomic<uint64_t> g_texelCopyDraws{0};
std::atomic<bool> g_runMemoEnabled{true};
std::atomic<uint64_t> g_runMemoDraws{0};

// 1/w at n pixels from the pixel centre (centerCol, centerRow) to the right.
void PixelW(const Rasterizer::Triangle& t, double centerCol, double centerRow, uint32_t n, float* pixelW) {
    // Summed in double, since the plane constant and the slope products can be large and nearly
    // cancel; only the result is rounded to float.
    const double base = t.a[kPlaneInvW] + t.dx[kPlaneInvW] * centerCol + t.dy[kPlaneInvW] * centerRow;
    PlaneRow(PlaneRowKind::kReciprocal, static_cast<float>(base), t.dx[kPlaneInvW], nullptr, n, pixelW);
}

// Varying k at n pixels from the pixel centre (centerCol, centerRow) to the right; `pixelW` holds
// their 1/w when the triangle needs the perspective divide.
void Interpolate(const Rasterizer::Triangle& t, uint32_t k, double centerCol, double centerRow,
                 const float* pixelW, uint32_t n, float* plane) {
    const auto base = static_cast<float>(t.a[k] + t.dx[k] * centerCol + t.dy[k] * centerRow);
    // Perspective planes hold the varying already divided by w, so they need the per-pixel factor
    // from PixelW; the others are used as they are.
    PlaneRow(t.perspective ? PlaneRowKind::kTimes : PlaneRowKind::kPlain, base, t.dx[k], pixelW, n, plane);
}

// SV_Position at n pixels from the pixel centre (centerCol, centerRow) to the right: the centre, z
// and 1/w (registers of N floats per component).
void Position(const Rasterizer::Triangle& t, double centerCol, double centerRow, uint32_t n, float* reg) {
    const double zBase = t.a[kPlaneZ] + t.dx[kPlaneZ] * centerCol + t.dy[kPlaneZ] * centerRow;
    PlaneRow(PlaneRowKind::kPlain, static_cast<float>(centerCol), 1.0f, nullptr, n, reg);
    std::fill_n(reg + N, n, static_cast<float>(centerRow));
    PlaneRow(PlaneRowKind::kPlain, static_cast<float>(zBase), t.dx[kPlaneZ], nullptr, n, reg + 2 * N);
    PixelW(t, centerCol, centerRow, n, reg + 3 * N);
}

}  // namespace

void Rasterizer::EnableTexelCopy(bool enabled) {
    g_texelCopyEnabled.store(enabled);
}

uint64_t Rasterizer::TexelCopyDraws() {
    return g_texelCopyDraws.load();
}

void Rasterizer::EnableRunMemo(bool enabled) {
    g_runMemoEnabled.store(enabled);
}

uint64_t Rasterizer::RunMemoDraws() {
    return g_runMemoDraws.load();
}

// Decides once for the whole draw whether pixels can be copied from the texture. Any doubt returns
// false, which sends the draw through the pixel program.
bool Rasterizer::PrepareTexelCopy(const DrawCall& call) {
    const PipelineDesc& pipeline = *call.pipeline;
    const SwShaderProgram& ps = *pipeline.pixelProgram;
    const SwTextureLookup* lookup = ps.lookup;
    if (!lookup || !g_texelCopyEnabled.load() || !call.bindings)
        return false;
    // The program's word is checked against what it declares: the coordinates are an interpolated
    // input with x and y, and the texture and sampler are bound.
    const auto& sources = pipeline.pixelInputs;
    const uint32_t r = lookup->coordinates;
    if (r >= sources.size() || !(ps.inputsRead >> r & 1) ||
        sources[r].kind != PixelInputSource::Kind::kVertexOutput || ps.inputs.elements[r].components < 2 ||
        lookup->texture >= ShaderBindings::kSlots || lookup->sampler >= ShaderBindings::kSlots ||
        !(ps.textureMask >> lookup->texture & 1) || !(ps.samplerMask >> lookup->sampler & 1)) {
        return false;
    }
    // Masked writes keep bits of the old pixels; those go the general way.
    const DXGI_FORMAT format = call.target.format;
    if (WriteMaskBits(format, pipeline.writeMask) != WriteMaskBits(format, D3D12_COLOR_WRITE_ENABLE_ALL))
        return false;
    // Set only after the checks above, and read by CopyTexels, which runs only when this method
    // returned true.
    m_copyCoordinates = r;
    return m_texelCopy.Prepare(call.bindings->textures[lookup->texture],
                               call.bindings->samplers[lookup->sampler], format);
}

// The pool is held by reference and has to outlive the rasterizer.
Rasterizer::Rasterizer(ThreadPool& pool) : m_pool(pool) {}

Rasterizer::~Rasterizer() = default;

// Runs a draw from start to end: the clip rectangle and guard band come first because
// AssembleAndClip and Setup read them, then the texel copy is prepared, the triangles are
// collected, and the bands are drawn.
void Rasterizer::Draw(const DrawCall& call, CoverageMask* coverage) {
    // Stored before any early return, so a mask passed to an earlier draw is not kept.
    m_coverage = coverage;
    const PipelineDesc& pipeline = *call.pipeline;
    const SwShaderProgram* ps = pipeline.pixelProgram;
    if (!ps || !call.target.data || !pipeline.sampleMaskEnabled || pipeline.writeMask == 0)
        return;
    const D3D12_VIEWPORT& vp = call.viewport;
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(vp.Width > 0.0f) || !(vp.Height > 0.0f))
        return;
    if (call.topology != D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST &&
        call.topology != D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP) {
        return;
    }

    // Pixels whose centres lie in the viewport, the scissor rectangle and the target.
    const auto vx0 = static_cast<int64_t>(std::ceil(vp.TopLeftX - 0.5f));
    // Pixel i has its centre at i + 0.5, so ceil(edge - 0.5) is the first pixel whose centre is at
    // or past the edge: an edge at 0.5 gives 0, one at 0.6 gives 1.
    const auto vy0 = static_cast<int64_t>(std::ceil(vp.TopLeftY - 0.5f));
    // The same formula at the far edge gives an exclusive end: with the edge at 10.5 the result is
    // 10, and pixel 9 is the last one in.
    const auto vx1 = static_cast<int64_t>(std::ceil(vp.TopLeftX + vp.Width - 0.5f));
    const auto vy1 = static_cast<int64_t>(std::ceil(vp.TopLeftY + vp.Height - 0.5f));
    const int32_t w = static_cast<int32_t>(call.target.width);
    const int32_t h = static_cast<int32_t>(call.target.height);
    // Clamping to the target size keeps every later row and column inside the target's memory,
    // whatever the viewport and scissor say.
    m_clip[0] = Clamp32(std::max<int64_t>(vx0, call.scissor.left), 0, w);
    m_clip[1] = Clamp32(std::max<int64_t>(vy0, call.scissor.top), 0, h);
    m_clip[2] = Clamp32(std::min<int64_t>(vx1, call.scissor.right), 0, w);
    m_clip[3] = Clamp32(std::min<int64_t>(vy1, call.scissor.bottom), 0, h);
    if (m_clip[0] >= m_clip[2] || m_clip[1] >= m_clip[3])
        return;
    // The guard band as a multiple of w: a viewport 1920 wide gives 65536 / 960, about 68.3, so x
    // may reach 68.3 w before it is clipped. The floor of 1 keeps huge viewports from losing
    // visible parts.
    m_guardX = std::max(1.0f, kGuardPixels / (vp.Width * 0.5f));
    m_guardY = std::max(1.0f, kGuardPixels / (vp.Height * 0.5f));
    m_varyingCount = ps->inputs.count * 4;
    // The draw writes its target: converted texels made from that memory are stale from here on.
    m_texelCopy.ForgetIfWritten(call.target.data,
                                call.target.data + size_t{call.target.rowPitch} * call.target.height);
    m_useTexelCopy = PrepareTexelCopy(call);
    RunMemo::DrawKey memoKey;
    if (m_useTexelCopy) {
        // The area of the clip rectangle, an upper bound on the distinct pixels the draw can
        // touch.
        const uint64_t pixels = uint64_t(m_clip[2] - m_clip[0]) * uint64_t(m_clip[3] - m_clip[1]);
        m_texelCopy.ConvertWholeTexture(pixels, m_pool);
        memoKey = m_texelCopy.RunsKey(call.target.width, call.target.height);
        if (!g_runMemoEnabled.load())
            memoKey.version = 0;
        m_memoTextureWidth = static_cast<float>(memoKey.width);
    }
    // Called for draws without a texel copy too, with a default key. Switching the memo off also
    // goes through the key, by its version, rather than around this call.
    m_useRunMemo = m_runMemo.BeginDraw(memoKey);
    // Relaxed order is enough for a flag that guards no other data; it only feeds a counter after
    // the bands.
    m_memoFound.store(false, std::memory_order_relaxed);

    // Cleared once per draw, not per instance: the triangles of all instances share the list.
    m_triangles.clear();
    for (uint32_t instance = 0; instance < call.instanceCount; ++instance) {
        // Overwrites the vertex buffers, so this instance's triangles have to be assembled before
        // the next one is shaded.
        ShadeVertices(call, instance);
        if (call.topology == D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST) {
            // Leftover vertices are dropped: 8 vertices give the triangles starting at 0 and 3.
            // The sum k + 2 also avoids subtracting from a count below 2.
            for (uint32_t k = 0; k + 2 < call.vertexCount; k += 3) AssembleAndClip(call, k, k + 1, k + 2);
        } else {
            // Odd triangles of a strip swap their first two vertices to keep the winding.
            for (uint32_t k = 0; k + 2 < call.vertexCount; ++k) {
                // Five vertices give (0, 1, 2), (2, 1, 3) and (2, 3, 4).
                if (k % 2 == 0) {
                    AssembleAndClip(call, k, k + 1, k + 2);
                } else {
                    AssembleAndClip(call, k + 1, k, k + 2);
                }
            }
        }
    }
    if (m_triangles.empty())
        return;
    // Counted here so that draws whose triangles were all culled or clipped away are left out.
    if (m_useTexelCopy)
        g_texelCopyDraws.fetch_add(1, std::memory_order_relaxed);

    // Starts as a reversed range, so the first triangle sets both ends.
    int32_t rowBegin = m_clip[3];
    int32_t rowEnd = m_clip[1];
    for (const Triangle& t : m_triangles) {
        rowBegin = std::min(rowBegin, t.rowBegin);
        rowEnd = std::max(rowEnd, t.rowEnd);
    }
    // Rounded up so that a partial band is kept: 35 rows give (35 + 15) / 16 = 3 bands, the last
    // with 3 rows.
    const auto bands = static_cast<uint32_t>((rowEnd - rowBegin + kBandRows - 1) / kBandRows);
    // Bands are disjoint row ranges, which is what lets threads write the target without locking.
    // Anything a band changes must be kept per row or in its scratch.
    m_pool.ParallelFor(bands, m_scratch, [&](uint32_t band, ThreadScratch& scratch) {
        const int32_t begin = rowBegin + static_cast<int32_t>(band) * kBandRows;
        RasterizeRows(call, begin, std::min(begin + kBandRows, rowEnd), scratch);
    });
    if (m_memoFound.load(std::memory_order_relaxed))
        g_runMemoDraws.fetch_add(1, std::memory_order_relaxed);
}

// Gathers the inputs of all vertices of one instance, then runs the vertex program once over the
// lot. Registers are four floats each, stored vertex after vertex.
void Rasterizer::ShadeVertices(const DrawCall& call, uint32_t instance) {
    const PipelineDesc& pipeline = *call.pipeline;
    const SwShaderProgram& vs = *pipeline.vertexProgram;
    const uint32_t count = call.vertexCount;
    const uint32_t inCount = vs.inputs.count;
    // Zeroed for every instance: registers that no element feeds, and fetches skipped below, would
    // otherwise keep the previous instance's values.
    m_vsIn.assign(size_t{count} * inCount * 4, 0.0f);
    for (const InputElement& e : pipeline.inputElements) {
        const VertexStream& stream = call.streams[e.slot];
        for (uint32_t i = 0; i < count; ++i) {
            // With a step rate of 2, instances 0 and 1 read the same element and 2 and 3 the next;
            // a rate of 0 keeps all instances on startInstance.
            const uint64_t index = e.perInstance
                                       ? call.startInstance + (e.stepRate ? instance / e.stepRate : 0)
                                       : uint64_t{call.startVertex} + i;
            // Computed in 64 bits so that a large index times the stride is not cut short before
            // the bounds check.
            const uint64_t address = index * stream.stride + e.offset;
            float* reg = &m_vsIn[(size_t{i} * inCount + e.vsRegister) * 4];
            // Fetches outside the bound view read as zero.
            if (!stream.data || address + e.byteSize > stream.size)
                continue;
            const uint8_t* texel = stream.data + address;
            e.load(&texel, 1, reg, 1);
        }
    }
    m_vsOut.resize(size_t{count} * vs.outputs.count * 4);
    vs.vertex(m_vsIn.data(), m_vsOut.data(), count);
}

// Takes one of three ways: a triangle inside all planes goes straight to Setup, one wholly beyond
// a single plane is dropped, and the rest are clipped and handed on as a fan.
void Rasterizer::AssembleAndClip(const DrawCall& call, uint32_t a, uint32_t b, uint32_t c) {
    const PipelineDesc& pipeline = *call.pipeline;
    const uint32_t outCount = pipeline.vertexProgram->outputs.count;
    const uint32_t position = pipeline.vertexPositionRegister;
    const auto& sources = pipeline.pixelInputs;
    ClipVertex vertices[3];
    const uint32_t indices[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const float* out = &m_vsOut[size_t{indices[k]} * outCount * 4];
        std::memcpy(vertices[k].position, out + position * 4, sizeof(float) * 4);
        // Inputs that do not come from the vertex program stay zero, so clipping and the flat
        // colour never read unset floats.
        std::memset(vertices[k].varyings, 0, sizeof(float) * m_varyingCount);
        for (size_t r = 0; r < sources.size(); ++r) {
            if (sources[r].kind == PixelInputSource::Kind::kVertexOutput) {
                // Varyings are ordered by pixel input register, which can differ from the vertex
                // output register they come from.
                std::memcpy(&vertices[k].varyings[r * 4], out + sources[r].vertexRegister * 4,
                            sizeof(float) * 4);
            }
        }
    }

    const bool depthClip = pipeline.depthClip;
    const float gx = m_guardX;
    const float gy = m_guardY;
    // Signed distance to a clip plane, zero or more being inside. With depth clipping off the two
    // depth planes answer 1, so no vertex is ever outside them.
    auto distance = [&](const float* p, int plane) -> float {
        switch (plane) {
            case 0:
                return p[3] - kMinW;
            case 1:
                return p[0] + gx * p[3];
            case 2:
                return gx * p[3] - p[0];
            case 3:
                return p[1] + gy * p[3];
            case 4:
                return gy * p[3] - p[1];
            case 5:
                return depthClip ? p[2] : 1.0f;
            default:
                return depthClip ? p[3] - p[2] : 1.0f;
        }
    };
    uint32_t outside[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        for (int plane = 0; plane < kPlanes; ++plane) {
            // The negated test counts a NaN distance as outside.
            if (!(distance(vertices[k].position, plane) >= 0.0f))
                outside[k] |= 1u << plane;
        }
    }
    if ((outside[0] | outside[1] | outside[2]) == 0)
        return Setup(call, vertices[0], vertices[1], vertices[2]);
    // A bit left in all three masks means the whole triangle lies beyond that plane: masks 1, 3
    // and 1 share bit 0. Masks 1, 2 and 4 share none, and that triangle may still cross the view.
    if (outside[0] & outside[1] & outside[2])
        return;

    // Sutherland-Hodgman against each plane a vertex lies outside of; positions and varyings are
    // linear in clip space.
    ClipVertex polygon[2][3 + kPlanes];
    int count = 3;
    std::copy(vertices, vertices + 3, polygon[0]);
    int current = 0;
    for (int plane = 0; plane < kPlanes && count >= 3; ++plane) {
        // The masks of the original vertices stay valid while clipping: new vertices lie between
        // old ones, so a plane with nobody outside it stays that way.
        if (!((outside[0] | outside[1] | outside[2]) >> plane & 1))
            continue;
        const ClipVertex* in = polygon[current];
        // The two buffers swap roles after each plane that is applied, because input and output
        // cannot share one.
        ClipVertex* out = polygon[1 - current];
        int produced = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& p = in[i];
            const ClipVertex& q = in[(i + 1) % count];
            const float dp = distance(p.position, plane);
            const float dq = distance(q.position, plane);
            if (dp >= 0.0f)
                out[produced++] = p;
            // The edge crosses the plane, so dp and dq differ and the division is sound. With dp =
            // 3 and dq = -1, t is 0.75 and the new vertex sits three quarters of the way to q.
            if ((dp >= 0.0f) != (dq >= 0.0f)) {
                const float t = dp / (dp - dq);
                ClipVertex& v = out[produced++];
                for (int f = 0; f < 4; ++f)
                    v.position[f] = p.position[f] + (q.position[f] - p.position[f]) * t;
                for (uint32_t f = 0; f < m_varyingCount; ++f) {
                    v.varyings[f] = p.varyings[f] + (q.varyings[f] - p.varyings[f]) * t;
                }
            }
        }
        count = produced;
        current = 1 - current;
    }
    // The clipped polygon is convex, so a fan covers it: five vertices give (0, 1, 2), (0, 2, 3)
    // and (0, 3, 4). Fewer than three give nothing.
    for (int i = 1; i + 1 < count; ++i)
        Setup(call, polygon[current][0], polygon[current][i], polygon[current][i + 1]);
}

// Turns a clipped triangle into at most one entry of the list, with its pixel box, fill rule flags
// and either a finished colour or its attribute planes. Triangles with no area, culled ones and
// those whose box holds no pixel centre in the clip rectangle add nothing.
void Rasterizer::Setup(const DrawCall& call, const ClipVertex& v0, const ClipVertex& v1,
                       const ClipVertex& v2) {
    const PipelineDesc& pipeline = *call.pipeline;
    const D3D12_VIEWPORT& vp = call.viewport;
    const ClipVertex* v[3] = {&v0, &v1, &v2};
    Triangle t;
    float invW[3];
    float z[3];
    for (int k = 0; k < 3; ++k) {
        const float* p = v[k]->position;
        invW[k] = 1.0f / p[3];
        const float xn = p[0] * invW[k];
        const float yn = p[1] * invW[k];
        const float xr = (xn + 1.0f) * (vp.Width * 0.5f) + vp.TopLeftX;
        // Clip space y points up and rows count down, so y = 1 lands on the top of the viewport.
        const float yr = (1.0f - yn) * (vp.Height * 0.5f) + vp.TopLeftY;
        z[k] = vp.MinDepth + p[2] * invW[k] * (vp.MaxDepth - vp.MinDepth);
        // Snap to 8 fractional bits, rounding to nearest even.
        t.x[k] = static_cast<int64_t>(std::nearbyint(xr * 256.0f));
        // For example, 10.3 times 256 is 2636.8 and becomes 2637.
        t.y[k] = static_cast<int64_t>(std::nearbyint(yr * 256.0f));
    }
    // Twice the area, in exact integers on the snapped positions, so a triangle that collapses
    // when snapped is caught by the test for zero.
    const int64_t area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
    if (area == 0)
        return;
    // Positive area is clockwise as seen on the target (y grows downwards).
    const bool clockwise = area > 0;
    const bool front = pipeline.frontCounterClockwise ? !clockwise : clockwise;
    if ((pipeline.cullMode == D3D12_CULL_MODE_BACK && !front) ||
        (pipeline.cullMode == D3D12_CULL_MODE_FRONT && front)) {
        return;
    }
    // From here on all triangles are clockwise, which makes the inside of every edge function
    // positive. All per-vertex values must be swapped together, or the planes below would pair
    // positions with another vertex's attributes.
    if (!clockwise) {
        std::swap(t.x[1], t.x[2]);
        std::swap(t.y[1], t.y[2]);
        std::swap(invW[1], invW[2]);
        std::swap(z[1], z[2]);
        std::swap(v[1], v[2]);
    }
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        const int64_t dx = t.x[b] - t.x[e];
        const int64_t dy = t.y[b] - t.y[e];
        // With clockwise vertices a top edge runs to the right and a left edge runs upwards.
        t.topLeft[e] = (dy == 0 && dx > 0) || dy < 0;
    }
    const int64_t minX = std::min({t.x[0], t.x[1], t.x[2]});
    const int64_t maxX = std::max({t.x[0], t.x[1], t.x[2]});
    const int64_t minY = std::min({t.y[0], t.y[1], t.y[2]});
    const int64_t maxY = std::max({t.y[0], t.y[1], t.y[2]});
    // Column i has its centre at 256 i + 128. A minX of 300 gives CeilDiv(172, 256) = 1, whose
    // centre is 384; a maxX of 900 gives FloorDiv(772, 256) + 1 = 4, so column 3, centred at 896,
    // is the last.
    t.colBegin = Clamp32(CeilDiv(minX - 128, 256), m_clip[0], m_clip[2]);
    t.colEnd = Clamp32(FloorDiv(maxX - 128, 256) + 1, m_clip[0], m_clip[2]);
    t.rowBegin = Clamp32(CeilDiv(minY - 128, 256), m_clip[1], m_clip[3]);
    t.rowEnd = Clamp32(FloorDiv(maxY - 128, 256) + 1, m_clip[1], m_clip[3]);
    if (t.colBegin >= t.colEnd || t.rowBegin >= t.rowEnd)
        return;

    const SwShaderProgram& ps = *pipeline.pixelProgram;
    const auto& sources = pipeline.pixelInputs;
    bool readsPosition = false;
    // Stays true only if no input that the program reads can vary: the pixel position rules it
    // out, as does any bit that differs between vertices. A program that reads no inputs counts as
    // flat.
    t.flat = true;
    for (size_t r = 0; r < sources.size(); ++r) {
        if (!(ps.inputsRead >> r & 1))
            continue;
        if (sources[r].kind == PixelInputSource::Kind::kPosition) {
            readsPosition = true;
            t.flat = false;
        } else if (!SameBits(&v[0]->varyings[r * 4], &v[1]->varyings[r * 4]) ||
                   !SameBits(&v[0]->varyings[r * 4], &v[2]->varyings[r * 4])) {
            t.flat = false;
        }
    }
    // With equal w at all corners, interpolating linearly is already correct and the per-pixel
    // divide can be left out.
    t.perspective = !(invW[0] == invW[1] && invW[1] == invW[2]);

    if (t.flat) {
        // Inputs are the same everywhere: one run of the pixel program colours the whole triangle.
        alignas(16) float in[Rasterizer::kMaxVaryings * N];
        alignas(16) float out[4 * N] = {};
        // One pixel is shaded, so only the first slot of each component plane is filled.
        for (uint32_t k = 0; k < m_varyingCount; ++k) in[k * N] = v[0]->varyings[k];
        const SwPixelSpan span{1, t.colBegin, t.rowBegin, in, call.bindings};
        ps.pixel(&span, out);
        // Cleared because a texel may use fewer than the 16 bytes. The store below then writes all
        // bits; the pipeline's write mask is applied later, when RasterizeRows fills the rows.
        std::memset(t.flatTexel, 0, sizeof t.flatTexel);
        GetSpanStore(call.target.format)(out, N, 1, t.flatTexel, ~uint64_t{0});
        m_triangles.push_back(t);
        return;
    }

    // Attribute planes in pixel units, from the snapped positions.
    const double px[3] = {t.x[0] / 256.0, t.x[1] / 256.0, t.x[2] / 256.0};
    const double py[3] = {t.y[0] / 256.0, t.y[1] / 256.0, t.y[2] / 256.0};
    // This is area / 65536 after the swap, hence positive and never zero.
    const double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    // Solves for the plane through the three vertices. With corners (0, 0), (4, 0) and (0, 2) and
    // values 0, 8 and 6, det is 8, ddx is 16 / 8 = 2 and ddy is 24 / 8 = 3.
    auto plane = [&](uint32_t index, double f0, double f1, double f2) {
        const double ddx = ((f1 - f0) * (py[2] - py[0]) - (f2 - f0) * (py[1] - py[0])) / det;
        const double ddy = ((f2 - f0) * (px[1] - px[0]) - (f1 - f0) * (px[2] - px[0])) / det;
        t.a[index] = f0 - ddx * px[0] - ddy * py[0];
        t.dx[index] = static_cast<float>(ddx);
        t.dy[index] = static_cast<float>(ddy);
    };
    for (size_t r = 0; r < sources.size(); ++r) {
        if (!(ps.inputsRead >> r & 1) || sources[r].kind != PixelInputSource::Kind::kVertexOutput)
            continue;
        for (uint32_t c = 0; c < ps.inputs.elements[r].components; ++c) {
            const uint32_t k = static_cast<uint32_t>(r) * 4 + c;
            // A varying is not linear across the screen under perspective, but the varying divided
            // by w is, so that is what the plane stores.
            if (t.perspective) {
                plane(k, v[0]->varyings[k] * double{invW[0]}, v[1]->varyings[k] * double{invW[1]},
                      v[2]->varyings[k] * double{invW[2]});
            } else {
                plane(k, v[0]->varyings[k], v[1]->varyings[k], v[2]->varyings[k]);
            }
        }
    }
    // Needed without perspective too, because Position reads it.
    plane(kPlaneInvW, invW[0], invW[1], invW[2]);
    if (readsPosition)
        plane(kPlaneZ, z[0], z[1], z[2]);
    m_triangles.push_back(t);
}

// Draws the part of every triangle that falls in one band. Several threads run this at once on the
// same object, so it must write only to rows from rowBegin up to rowEnd and to its own scratch.
void Rasterizer::RasterizeRows(const DrawCall& call, int32_t rowBegin, int32_t rowEnd,
                               ThreadScratch& scratch) const {
    const PipelineDesc& pipeline = *call.pipeline;
    const SwShaderProgram& ps = *pipeline.pixelProgram;
    const TargetSurface& target = call.target;
    const SpanStoreFn store = GetSpanStore(target.format);
    const uint64_t maskBits = WriteMaskBits(target.format, pipeline.writeMask);
    const uint64_t fullBits = WriteMaskBits(target.format, D3D12_COLOR_WRITE_ENABLE_ALL);
    const auto& sources = pipeline.pixelInputs;
    const uint32_t bpp = target.bytesPerPixel;
    alignas(16) float in[kMaxVaryings * N];
    alignas(16) float out[4 * N];
    alignas(16) float pixelW[N];
    std::optional<TexelCopy::RowCache> copyCache;
    if (m_useTexelCopy) {
        // One cache serves all triangles of the band.
        copyCache.emplace(m_texelCopy, scratch.rowSlots);
    }

    for (const Triangle& t : m_triangles) {
        const int32_t first = std::max(rowBegin, t.rowBegin);
        const int32_t last = std::min(rowEnd, t.rowEnd);
        for (int32_t row = first; row < last; ++row) {
            // Columns where all three edge functions pass at the pixel centres of this row.
            int64_t lo = t.colBegin;
            int64_t hi = t.colEnd - 1;
            // Row centre in 1/256 pixel: row 3 is at 896.
            const int64_t centerY = int64_t{row} * 256 + 128;
            for (int e = 0; e < 3 && lo <= hi; ++e) {
                const int b = (e + 1) % 3;
                const int64_t dx = t.x[b] - t.x[e];
                const int64_t dy = t.y[b] - t.y[e];
                // E(i) = c + s * i at column i; inside when E(i) > 0, or E(i) = 0 on a top or left edge.
                const int64_t c = dx * (centerY - t.y[e]) - dy * (128 - t.x[e]) + (t.topLeft[e] ? 1 : 0);
                // One column to the right moves x by 256 units.
                const int64_t s = -256 * dy;
                if (s > 0) {
                    // First column with E above 0: c = -512 and s = 256 give 2 + 1 = 3, where E is
                    // 256, while E(2) is 0 and stays out.
                    lo = std::max(lo, FloorDiv(-c, s) + 1);
                } else if (s < 0) {
                    // Last column with E above 0: c = 512 and s = -256 give 2 - 1 = 1, where E is
                    // 256, while E(2) is 0.
                    hi = std::min(hi, CeilDiv(c, -s) - 1);
                } else if (c <= 0) {
                    // The edge is horizontal, so E is the same along the row and the whole row is
                    // out.
                    hi = lo - 1;
                }
            }
            if (lo > hi)
                continue;
            if (m_coverage)
                m_coverage->Mark(row, static_cast<int32_t>(lo), static_cast<int32_t>(hi + 1));
            uint8_t* rowData = target.data + size_t(row) * target.rowPitch;
            const auto count = static_cast<uint32_t>(hi - lo + 1);
            // Has to come before the other two paths: Setup returns early for flat triangles and
            // leaves their attribute planes unset.
            if (t.flat) {
                FillTexels(rowData + size_t(lo) * bpp, bpp, count, t.flatTexel, maskBits, fullBits);
                continue;
            }
            const double centerRow = row + 0.5;
            if (m_useTexelCopy) {
                CopyTexels(t, row, lo, hi, bpp, rowData, *copyCache, scratch);
                continue;
            }
            // Batches start at the run's first pixel, not at a multiple of N; the last one may be
            // short.
            for (int64_t x = lo; x <= hi; x += N) {
                const auto n = static_cast<uint32_t>(std::min<int64_t>(N, hi - x + 1));
                const double centerCol = x + 0.5;
                // Must precede the loop below, where Interpolate takes pixelW as input.
                if (t.perspective)
                    PixelW(t, centerCol, centerRow, n, pixelW);
                for (size_t r = 0; r < sources.size(); ++r) {
                    // Registers the program does not read are left unset in the array.
                    if (!(ps.inputsRead >> r & 1))
                        continue;
                    float* reg = in + r * 4 * N;
                    if (sources[r].kind == PixelInputSource::Kind::kPosition) {
                        Position(t, centerCol, centerRow, n, reg);
                        continue;
                    }
                    // Only the components the pixel program declares.
                    for (uint32_t c = 0; c < ps.inputs.elements[r].components; ++c) {
                        const uint32_t k = static_cast<uint32_t>(r) * 4 + c;
                        Interpolate(t, k, centerCol, centerRow, pixelW, n, reg + c * N);
                    }
                }
                const SwPixelSpan span{n, static_cast<int32_t>(x), row, in, call.bindings};
                ps.pixel(&span, out);
                store(out, N, n, rowData + size_t(x) * bpp, maskBits);
            }
        }
    }
}

// Copies one run of pixels from the texture. Axis-aligned mappings use one texture row and a
// reusable list of texture columns; any other mapping works out both coordinates per pixel.
void Rasterizer::CopyTexels(const Triangle& t, int32_t row, int64_t lo, int64_t hi, uint32_t bpp,
                            uint8_t* rowData, TexelCopy::RowCache& cache, ThreadScratch& scratch) const {
    alignas(16) float u[N];
    alignas(16) float v[N];
    alignas(16) float pixelW[N] = {};
    const double centerRow = row + 0.5;
    const uint32_t ku = m_copyCoordinates * 4;
    const uint32_t kv = ku + 1;
    if (!t.perspective && t.dy[ku] == 0.0f && t.dx[kv] == 0.0f) {
        // u changes only along the row and v only down the column: with a zero slope the arithmetic
        // below gives every pixel of the row the same v, and each column the same u on every row
        // whose batches start at the same places.
        Interpolate(t, kv, lo + 0.5, centerRow, pixelW, 1, v);
        // The key holds the exact bits of the plane constant and slope, so columns are shared only
        // where the arithmetic would be identical.
        const ColumnKey key{std::bit_cast<uint64_t>(t.a[ku]), std::bit_cast<uint32_t>(t.dx[ku]),
                            m_texelCopy.ColumnsKey()};
        const int32_t textureRow = m_texelCopy.RowAt(v[0]);
        const auto count = static_cast<uint32_t>(hi - lo + 1);
        uint8_t* dst = rowData + size_t(lo) * bpp;
        // Runs that read more than they write (more than a texel across per pixel) are kept, and
        // read back in a later draw of the same picture in the same place.
        const RunMemo::RunKey memoRun{key, lo, count, textureRow};
        // The slope times the width is the number of texels stepped per pixel: 1/400 on a 1000
        // texel texture gives 2.5 and is kept, 1/400 on 300 texels gives 0.75 and is not. Negative
        // texture rows are left out as well.
        const bool memo = m_useRunMemo && textureRow >= 0 && std::fabs(t.dx[ku]) * m_memoTextureWidth > 1.0f;
        if (memo) {
            if (const uint8_t* kept = m_runMemo.Find(row, memoRun)) {
                // Loading first avoids repeated stores, which would keep pulling the flag's cache
                // line between the threads.
                if (!m_memoFound.load(std::memory_order_relaxed))
                    m_memoFound.store(true, std::memory_order_relaxed);
                return StreamCopy(kept, size_t{count} * bpp, dst);
            }
        }
        // Kept in the thread's own scratch, so the rows of a band can reuse and extend it without
        // locking.
        ColumnRun& run = scratch.columns.For(key, lo);
        // The columns of the batch starting at x, into their place in the run.
        const auto batchColumns = [&](int64_t x) {
            // Computes a full batch even at the end of a run, which is why the column list needs
            // spare room.
            Interpolate(t, ku, x + 0.5, centerRow, pixelW, N, u);
            m_texelCopy.ColumnsAt(u, N, run.columns.data() + (x - run.lo));
        };
        if (run.end == run.lo) {
            run.lo = run.end = lo;
        } else if (lo < run.lo) {
            // Further left than before: whole batches in front of the columns known (same remainder).
            run.columns.insert(run.columns.begin(), size_t(run.lo - lo), 0);
            // The old start is saved and run.lo moved before any batch runs, because batchColumns
            // finds its place in the list relative to run.lo.
            const int64_t known = run.lo;
            run.lo = lo;
            for (int64_t x = lo; x < known; x += N) batchColumns(x);
        }
        // The last batch can reach up to N - 1 columns past hi, hence the extra N.
        if (run.columns.size() < size_t(hi - run.lo + 1) + N)
            run.columns.resize(size_t(hi - run.lo + 1) + N);
        // Continues where earlier runs stopped. The end can pass hi, and those columns then serve
        // a later, longer run.
        for (; run.end <= hi; run.end += N) batchColumns(run.end);
        m_texelCopy.WriteRun(textureRow, run.columns.data() + (lo - run.lo), count, dst, scratch.staging);
        // Keep is given dst, so it has to follow WriteRun, which fills those pixels.
        if (memo)
            m_runMemo.Keep(row, memoRun, dst);
        return;
    }
    // Batches and coordinates exactly as the pixel program would get them.
    for (int64_t x = lo; x <= hi; x += N) {
        // The last batch is cut to the pixels left, so nothing past hi is written.
        const auto n = static_cast<uint32_t>(std::min<int64_t>(N, hi - x + 1));
        const double centerCol = x + 0.5;
        if (t.perspective)
            PixelW(t, centerCol, centerRow, n, pixelW);
        Interpolate(t, ku, centerCol, centerRow, pixelW, n, u);
        Interpolate(t, kv, centerCol, centerRow, pixelW, n, v);
        m_texelCopy.WriteBatch(u, v, n, rowData + size_t(x) * bpp, cache);
    }
}

}  // namespace sw
