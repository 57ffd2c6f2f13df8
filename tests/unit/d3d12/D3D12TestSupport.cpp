/*
 * Gives the Direct3D 12 tests a software adapter, a debug log they can read in slices, and helpers
 * that build resources and pipelines and move texels in and out. A global test environment
 * prepares the log path, debug layer and adapter before the first test, and CreateDevice, LogMark
 * and LogSince draw on it. Helpers record into a Gpu's open command list; nothing runs until
 * Submit, which executes the list, waits for the queue and reopens the list. Both pipeline
 * builders go through the same state setup and differ in root signature, shaders and vertex
 * layout.
 */
#include "unit/d3d12/D3D12TestSupport.h"

#include <d3d12sdklayers.h>
#include <sw_driver.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "image_ps.h"
#include "image_vs.h"
#include "ShaderRecord.h"
#include "support/SharedSurface.h"
#include "support/TestSupport.h"
#include "vertstripe_ps.h"

namespace d3d12test {
namespace {

// Process-wide state shared by all tests. GoogleTest calls SetUp once before the first test and
// TearDown once after the last.
class Environment : public testing::Environment {
  public:
    // The order counts: the log path is set before the debug layer is touched, and the layer is
    // enabled before any device exists, because Direct3D 12 requires it to be on before device
    // creation.
    void SetUp() override {
        m_dir = std::make_unique<vrdtest::TempDir>();
        m_logPath = m_dir->file("d3d12-debug.log");
        // Set once, before any device thread exists.
        setenv("D3D12_DEBUG_LOG", m_logPath.c_str(), 1);
        ComPtr<ID3D12Debug> debug;
        ASSERT_EQ(D3D12GetDebugInterface(IID_PPV_ARGS(&debug)), S_OK);
        debug->EnableDebugLayer();
        ASSERT_EQ(SwRegisterAdapter(L"Software GPU test adapter", LUID{0xD312, 0}, D3D_FEATURE_LEVEL_12_1,
                                    0x5A3B, 0x0D12, &m_adapter),
                  S_OK);
    }
    // Gives up the adapter while the program is still running normally; the directory and the log
    // path last until GoogleTest deletes the environment.
    void TearDown() override { m_adapter.Reset(); }

    std::unique_ptr<vrdtest::TempDir> m_dir;
    std::string m_logPath;
    ComPtr<IDXGIAdapter1> m_adapter;
};

// Registered during static initialisation, before the tests are run. GoogleTest owns the object
// and deletes it, so this pointer must never be deleted here.
Environment* const g_environment =
    static_cast<Environment*>(testing::AddGlobalTestEnvironment(new Environment));

// ASSERT_EQ returns from the enclosing function, which GoogleTest does not allow in constructors,
// destructors or functions that return a value. Wrapping it lets Gpu's constructor use it too. The
// return leaves only Check: the failure is recorded and the caller carries on with its next
// statement.
void Check(HRESULT hr, const char* what) {
    ASSERT_EQ(hr, S_OK) << what;
}

// Copies count vertices of eight floats each, a four-float position and a four-float color; three
// vertices are 96 bytes. Positions are not transformed, so tests supply them in clip space.
void ColorVsRun(const float* in, float* out, uint32_t count) {
    std::memcpy(out, in, sizeof(float) * 8 * count);
}

// Inputs and outputs list the same two four-component values in the same order, which is what
// allows ColorVsRun to be a plain copy. Changing either list means changing the 8 floats per
// vertex there. The object is registered by address, so it has static lifetime.
const SwShaderProgram kColorVs = {
    SW_STAGE_VERTEX,
    {2, {{"POSITION", 0, SW_SV_NONE, 4}, {"COLOR", 0, SW_SV_NONE, 4}}},
    {2, {{"SV_POSITION", 0, SW_SV_POSITION, 4}, {"COLOR", 0, SW_SV_NONE, 4}}},
    0x3,
    0,
    0,
    ColorVsRun,
    nullptr,
    nullptr,
};

// Direct3D 12 creates root signatures only from a serialized blob, hence the two steps. Like the
// other helpers that return a value, it uses EXPECT, since ASSERT can only return from void
// functions.
ComPtr<ID3D12RootSignature> RootSignature(ID3D12Device* device, const D3D12_ROOT_SIGNATURE_DESC& desc) {
    ComPtr<ID3DBlob> blob;
    ComPtr<ID3DBlob> error;
    EXPECT_EQ(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &error), S_OK);
    ComPtr<ID3D12RootSignature> root;
    EXPECT_EQ(
        device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(&root)),
        S_OK);
    return root;
}

// Builds the state common to both pipelines: one render target, triangles, one sample, and neither
// blending nor depth testing, which stay off because the description starts zeroed.
ComPtr<ID3D12PipelineState> PipelineState(ID3D12Device* device, ID3D12RootSignature* root, const void* vs,
                                          size_t vsSize, const void* ps, size_t psSize,
                                          const std::vector<D3D12_INPUT_ELEMENT_DESC>& layout,
                                          const PipelineOptions& options) {
    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = {};
    desc.pRootSignature = root;
    desc.VS = {vs, vsSize};
    desc.PS = {ps, psSize};
    // Zero is not a valid blend factor or blend operation, so every target entry gets explicit
    // values even though only the first is used. ONE, ZERO and ADD let the source replace the
    // destination.
    for (auto& target : desc.BlendState.RenderTarget) {
        target.SrcBlend = D3D12_BLEND_ONE;
        target.DestBlend = D3D12_BLEND_ZERO;
        target.BlendOp = D3D12_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D12_BLEND_ONE;
        target.DestBlendAlpha = D3D12_BLEND_ZERO;
        target.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        target.LogicOp = D3D12_LOGIC_OP_NOOP;
        target.RenderTargetWriteMask = options.writeMask;
    }
    // A mask left at zero would disable every sample, and nothing would be drawn.
    desc.SampleMask = UINT_MAX;
    desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    desc.RasterizerState.CullMode = options.cull;
    desc.RasterizerState.FrontCounterClockwise = options.frontCounterClockwise;
    desc.RasterizerState.DepthClipEnable = options.depthClip;
    // Only points into the caller's vector, which therefore has to live until the creation call
    // below.
    desc.InputLayout = {layout.data(), static_cast<UINT>(layout.size())};
    desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    desc.NumRenderTargets = 1;
    desc.RTVFormats[0] = options.format;
    desc.SampleDesc = {1, 0};
    ComPtr<ID3D12PipelineState> state;
    EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&state)), S_OK);
    return state;
}

}  // namespace

// Returns a borrowed pointer without adding a reference. It is null until the environment's SetUp
// has run, so it must not be used from static initialisers.
IDXGIAdapter1* Adapter() {
    return g_environment->m_adapter.Get();
}

// 12_0 is the minimum level asked for; the adapter is registered with 12_1. On failure the test
// records an error and gets a null pointer.
ComPtr<ID3D12Device> CreateDevice() {
    ComPtr<ID3D12Device> device;
    EXPECT_EQ(D3D12CreateDevice(Adapter(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device)), S_OK);
    return device;
}

// The mark is simply the log's current length in bytes. It relies on the log only growing, so that
// later messages lie beyond it.
size_t LogMark() {
    return vrdtest::readFile(g_environment->m_logPath).size();
}

// Returns what was added after the mark, or an empty string when nothing was. With mark 120, a log
// of 150 bytes yields its last 30, and one of 120 bytes yields an empty string.
std::string LogSince(size_t mark) {
    const std::string all = vrdtest::readFile(g_environment->m_logPath);
    return mark < all.size() ? all.substr(mark) : std::string();
}

// A new command list is created open, so helpers can record into it straight away, without a
// Reset.
Gpu::Gpu(ID3D12Device* device) : m_device(device) {
    const D3D12_COMMAND_QUEUE_DESC desc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE,
                                           0};
    Check(device->CreateCommandQueue(&desc, IID_PPV_ARGS(&m_queue)), "CreateCommandQueue");
    Check(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&m_allocator)),
          "CreateCommandAllocator");
    Check(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, m_allocator.Get(), nullptr,
                                    IID_PPV_ARGS(&m_list)),
          "CreateCommandList");
    Check(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_fence)), "CreateFence");
    // The second argument makes this an auto-reset event: each successful wait clears it, so
    // Finish can reuse it without resetting it.
    m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Waits so that the allocator, list and queue are not released while submitted work may still use
// them. Commands recorded but never submitted are dropped.
Gpu::~Gpu() {
    // A removed device runs nothing more; there is nothing to wait for.
    if (m_device->GetDeviceRemovedReason() == S_OK)
        Finish();
    CloseHandle(m_event);
}

// Signals the next fence value and blocks until the queue reaches it, which covers all work
// submitted to this queue before, including Direct3D 11 work flushed to it. The fence starts at 0
// and the value is raised first, so the first call waits for 1.
void Gpu::Finish() {
    Check(m_queue->Signal(m_fence.Get(), ++m_value), "Signal");
    Check(m_fence->SetEventOnCompletion(m_value, m_event), "SetEventOnCompletion");
    // The limit of 10 seconds turns a stuck queue into a test failure instead of a hang.
    ASSERT_EQ(WaitForSingleObject(m_event, 10000), WAIT_OBJECT_0);
}

// Runs what has been recorded and leaves the list open again. Finish must come before the resets,
// because an allocator may only be reset once the GPU is done with its commands. The reset list
// keeps no bindings, so later recording must set its state anew.
void Gpu::Submit() {
    Check(m_list->Close(), "Close");
    ID3D12CommandList* lists[] = {m_list.Get()};
    m_queue->ExecuteCommandLists(1, lists);
    Finish();
    Check(m_allocator->Reset(), "allocator Reset");
    Check(m_list->Reset(m_allocator.Get(), nullptr), "list Reset");
}

// The null argument is the optimized clear value, so a render target made here names no preferred
// clear color.
ComPtr<ID3D12Resource> CreateTexture(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                     D3D12_RESOURCE_STATES state, D3D12_RESOURCE_FLAGS flags,
                                     D3D12_HEAP_FLAGS heapFlags) {
    const D3D12_HEAP_PROPERTIES heap = vrdtest::defaultHeapProperties();
    const D3D12_RESOURCE_DESC desc = vrdtest::texture2DDesc(width, height, format, flags);
    ComPtr<ID3D12Resource> texture;
    EXPECT_EQ(
        device->CreateCommittedResource(&heap, heapFlags, &desc, state, nullptr, IID_PPV_ARGS(&texture)),
        S_OK);
    return texture;
}

// Buffers must be described with height, depth and mip count 1, an unknown format (the zero left
// by the initialiser) and row-major layout. The state has to suit the heap: UPLOAD requires
// GENERIC_READ and READBACK requires COPY_DEST.
ComPtr<ID3D12Resource> CreateBuffer(ID3D12Device* device, D3D12_HEAP_TYPE type, UINT64 size,
                                    D3D12_RESOURCE_STATES state) {
    const D3D12_HEAP_PROPERTIES heap = {type, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1,
                                        1};
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    desc.Width = size;
    desc.Height = 1;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.SampleDesc = {1, 0};
    desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    ComPtr<ID3D12Resource> buffer;
    EXPECT_EQ(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr,
                                              IID_PPV_ARGS(&buffer)),
              S_OK);
    return buffer;
}

// Only records the barrier; it takes effect when the list is executed. The before state must be
// the one the resource is in at that point, otherwise the debug layer reports a mismatch.
void Transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition = {resource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
    list->ResourceBarrier(1, &barrier);
}

// Returns subresource 0 as tightly packed rows. The texture must be in COPY_SOURCE, or in COMMON,
// from which the copy promotes it. Calling this submits everything already recorded in the Gpu's
// list along with the copy.
std::vector<uint8_t> ReadTexture(Gpu& gpu, ID3D12Resource* texture) {
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    UINT rows = 0;
    UINT64 rowSize = 0;
    UINT64 total = 0;
    gpu.device()->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, &rows, &rowSize, &total);
    auto readback =
        CreateBuffer(gpu.device(), D3D12_HEAP_TYPE_READBACK, total, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION dst = {};
    dst.pResource = readback.Get();
    dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    dst.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION src = {};
    src.pResource = texture;
    src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    gpu.list()->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    // Submit waits for the copy to finish; mapping the buffer before that could show old contents.
    gpu.Submit();
    void* mapped = nullptr;
    EXPECT_EQ(readback->Map(0, nullptr, &mapped), S_OK);
    std::vector<uint8_t> packed(rowSize * rows);
    for (UINT r = 0; r < rows; ++r) {
        // Drops the row padding. A 37-texel RGBA8 row has 148 bytes at a pitch of 256, so row 2
        // moves from byte 512 to byte 296.
        std::memcpy(packed.data() + r * rowSize,
                    static_cast<uint8_t*>(mapped) + r * footprint.Footprint.RowPitch, rowSize);
    }
    readback->Unmap(0, nullptr);
    return packed;
}

// Expects the target in RENDER_TARGET and leaves it in COPY_SOURCE, so drawing to it or calling
// this again needs a transition back first.
std::vector<uint8_t> ReadRenderTarget(Gpu& gpu, ID3D12Resource* target) {
    Transition(gpu.list(), target, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    gpu.Submit();
    return ReadTexture(gpu, target);
}

// Fills subresource 0 from tightly packed rows by way of an upload buffer. The texture should be
// in COMMON or COPY_DEST on entry, because no barrier is recorded before the copy; it ends in
// finalState.
void WriteTexture(Gpu& gpu, ID3D12Resource* texture, const std::vector<uint8_t>& rows,
                  D3D12_RESOURCE_STATES finalState) {
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    UINT rowCount = 0;
    UINT64 rowSize = 0;
    UINT64 total = 0;
    gpu.device()->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, &rowCount, &rowSize, &total);
    // The data must match the texture's unpadded size exactly. On a mismatch the function returns
    // here, before anything is recorded.
    ASSERT_EQ(rows.size(), rowSize * rowCount);
    auto upload =
        CreateBuffer(gpu.device(), D3D12_HEAP_TYPE_UPLOAD, total, D3D12_RESOURCE_STATE_GENERIC_READ);
    void* mapped = nullptr;
    ASSERT_EQ(upload->Map(0, nullptr, &mapped), S_OK);
    for (UINT r = 0; r < rowCount; ++r) {
        // The reverse of ReadTexture: packed rows are spread out to the padded pitch that the
        // footprint prescribes.
        std::memcpy(static_cast<uint8_t*>(mapped) + r * footprint.Footprint.RowPitch,
                    rows.data() + r * rowSize, rowSize);
    }
    upload->Unmap(0, nullptr);
    D3D12_TEXTURE_COPY_LOCATION dst = {};
    dst.pResource = texture;
    dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    D3D12_TEXTURE_COPY_LOCATION src = {};
    src.pResource = upload.Get();
    src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    src.PlacedFootprint = footprint;
    gpu.list()->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    // The copy promoted the texture to COPY_DEST, a write state, which does not decay.
    if (finalState != D3D12_RESOURCE_STATE_COPY_DEST) {
        // Skipped when the caller wants COPY_DEST, since a transition needs two different states.
        Transition(gpu.list(), texture, D3D12_RESOURCE_STATE_COPY_DEST, finalState);
    }
    // The wait inside Submit also keeps the upload buffer alive long enough: it is released when
    // this function returns, and the GPU must have read it by then.
    gpu.Submit();
}

// Copies the record's raw bytes into a vector, which can then be passed as shader bytecode with a
// pointer and a size.
std::vector<uint8_t> Bytecode(const char* name, const SwShaderProgram& program) {
    const SwShaderBytecode bytecode = MakeShaderRecord(name, program);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&bytecode);
    return std::vector<uint8_t>(bytes, bytes + sizeof bytecode);
}

// The static local registers the program and builds its record once, on first use, even with
// several threads. The reference stays valid for later calls, so pipelines may point at its data.
const std::vector<uint8_t>& ColorVertexShader() {
    static const std::vector<uint8_t> bytecode = [] {
        SwRegisterShaderProgram("test_color_vs", &kColorVs);
        return Bytecode("test_color_vs", kColorVs);
    }();
    return bytecode;
}

// By default a vertex is eight interleaved floats in slot 0, with the color 16 bytes after the
// position. That matches the input of the vertex shader defined above.
Pipeline ColorPipeline(ID3D12Device* device, const PipelineOptions& options) {
    D3D12_ROOT_SIGNATURE_DESC desc = {};
    desc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    Pipeline pipeline;
    pipeline.root = RootSignature(device, desc);
    std::vector<D3D12_INPUT_ELEMENT_DESC> layout = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    if (options.colorPerInstance) {
        // Moves the color to slot 1 at offset 0, advancing by one element per instance. The caller
        // must then bind a second vertex buffer itself, because RecordDraw binds slot 0 only.
        layout[1] = {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT,
                     1,       0, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA,
                     1};
    }
    const auto& vs = ColorVertexShader();
    pipeline.state = PipelineState(device, pipeline.root.Get(), vs.data(), vs.size(), g_vertstripe_ps,
                                   sizeof g_vertstripe_ps, layout, options);
    return pipeline;
}

// Applies one address mode to all three axes; the border color matters only in BORDER mode. The
// register and space stay 0 from the initialiser.
D3D12_STATIC_SAMPLER_DESC PointSampler(D3D12_TEXTURE_ADDRESS_MODE mode, D3D12_STATIC_BORDER_COLOR border) {
    D3D12_STATIC_SAMPLER_DESC sampler = {};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = mode;
    sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sampler.BorderColor = border;
    // Left at zero, this would limit sampling to the most detailed mip.
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    return sampler;
}

// The root signature has one table with a single texture view at parameter 0, where RecordDraw
// puts the start of srvHeap, and one static sampler. The description points at range, parameter
// and sampler, so they must outlive the RootSignature call.
Pipeline ImagePipeline(ID3D12Device* device, const PipelineOptions& options,
                       const D3D12_STATIC_SAMPLER_DESC& sampler) {
    D3D12_DESCRIPTOR_RANGE range = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0,
                                    D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
    D3D12_ROOT_PARAMETER parameter = {};
    parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameter.DescriptorTable = {1, &range};
    parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    D3D12_ROOT_SIGNATURE_DESC desc = {1, &parameter, 1, &sampler,
                                      D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
    Pipeline pipeline;
    pipeline.root = RootSignature(device, desc);
    // A vertex here is six floats: a four-float position, then two texture coordinates at byte 16.
    // The stride to give RecordDraw is 6.
    const std::vector<D3D12_INPUT_ELEMENT_DESC> layout = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 16, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    pipeline.state = PipelineState(device, pipeline.root.Get(), g_image_vs, sizeof g_image_vs, g_image_ps,
                                   sizeof g_image_ps, layout, options);
    return pipeline;
}

// The data stays in the upload heap, whose GENERIC_READ state includes use as a vertex buffer, so
// no copy or barrier is needed. The list must not be empty, because a buffer of zero bytes cannot
// be created.
ComPtr<ID3D12Resource> VertexBuffer(ID3D12Device* device, const std::vector<float>& floats) {
    auto buffer = CreateBuffer(device, D3D12_HEAP_TYPE_UPLOAD, floats.size() * sizeof(float),
                               D3D12_RESOURCE_STATE_GENERIC_READ);
    void* mapped = nullptr;
    EXPECT_EQ(buffer->Map(0, nullptr, &mapped), S_OK);
    std::memcpy(mapped, floats.data(), floats.size() * sizeof(float));
    buffer->Unmap(0, nullptr);
    return buffer;
}

// Returns the texture in RENDER_TARGET, ready to draw. The rtv handle merely points into the
// descriptor heap, so Target keeps the heap next to it to hold it alive. The null view description
// takes the format from the texture.
Target CreateTarget(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format) {
    Target target;
    target.texture = CreateTexture(device, width, height, format, D3D12_RESOURCE_STATE_RENDER_TARGET);
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1,
                                                 D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    EXPECT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&target.heap)), S_OK);
    target.rtv = target.heap->GetCPUDescriptorHandleForHeapStart();
    device->CreateRenderTargetView(target.texture.Get(), nullptr, target.rtv);
    return target;
}

// Records one complete draw into a target that is already in RENDER_TARGET. It sets all the state
// it needs each time, as nothing survives the Reset in Submit. The stride is counted in floats,
// not bytes: 8 for ColorPipeline's interleaved layout becomes 32.
void RecordDraw(ID3D12GraphicsCommandList* list, const Target& target, UINT width, UINT height,
                const Pipeline& pipeline, ID3D12Resource* vertices, UINT stride, UINT vertexCount,
                ID3D12DescriptorHeap* srvHeap) {
    list->OMSetRenderTargets(1, &target.rtv, TRUE, nullptr);
    list->SetGraphicsRootSignature(pipeline.root.Get());
    // Needed for pipelines from ImagePipeline and left null for ColorPipeline, whose root
    // signature has no parameters. The root signature must be set before the table, and the heap
    // must be bound before a handle into it is used.
    if (srvHeap) {
        ID3D12DescriptorHeap* heaps[] = {srvHeap};
        list->SetDescriptorHeaps(1, heaps);
        list->SetGraphicsRootDescriptorTable(0, srvHeap->GetGPUDescriptorHandleForHeapStart());
    }
    const D3D12_VIEWPORT viewport = {0, 0, float(width), float(height), 0, 1};
    const D3D12_RECT scissor = {0, 0, LONG(width), LONG(height)};
    list->RSSetViewports(1, &viewport);
    // Scissoring cannot be turned off in Direct3D 12, so without a rectangle covering the target
    // every pixel would be cut away.
    list->RSSetScissorRects(1, &scissor);
    list->SetPipelineState(pipeline.state.Get());
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The view spans the whole buffer, since a buffer's Width is its size in bytes.
    const D3D12_VERTEX_BUFFER_VIEW view = {vertices->GetGPUVirtualAddress(),
                                           static_cast<UINT>(vertices->GetDesc().Width),
                                           static_cast<UINT>(stride * sizeof(float))};
    list->IASetVertexBuffers(0, 1, &view);
    list->DrawInstanced(vertexCount, 1, 0, 0);
}

}  // namespace d3d12test
