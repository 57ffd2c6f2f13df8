// Pipeline creation checks what a real runtime checks: the shader bytecode (here: the record naming a
// native program), the input layout against the vertex shader, the link between the stages and the
// root signature against the pixel shader's texture and sampler registers.
#include <gmock/gmock.h>

#include <cstring>

#include "image_ps.h"
#include "image_vs.h"
#include "triangle_ps.h"
#include "triangle_vs.h"
#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// A borrowed view of shader bytecode. It owns nothing, so the array or vector behind it must
// outlive the Create call. The size is passed separately so that a case can claim fewer bytes than
// the array has, as the truncated one does with 16.
struct Bytes {
    const void* data;
    size_t size;
};

class PipelineCreation : public testing::Test {
  protected:
    // Varies only the two shaders, the input layout and the root signature; the rest of the
    // description is fixed, so a different result comes from these arguments. The HRESULT is
    // returned unchecked because most callers expect a failure, and the created pipeline is
    // released on return.
    HRESULT Create(Bytes vs, Bytes ps, const std::vector<D3D12_INPUT_ELEMENT_DESC>& layout,
                   ID3D12RootSignature* root) {
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = {};
        desc.pRootSignature = root;
        desc.VS = {vs.data, vs.size};
        desc.PS = {ps.data, ps.size};
        // The description starts zeroed, and zero here would mean that no colour channel is
        // written. The sample mask below needs a value for the same reason: zero would discard
        // every sample.
        desc.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
        desc.SampleMask = UINT_MAX;
        desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        desc.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
        // Only the pointer is stored, so the vector has to stay unchanged until the pipeline has
        // been created.
        desc.InputLayout = {layout.data(), UINT(layout.size())};
        desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        desc.NumRenderTargets = 1;
        desc.RTVFormats[0] = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc = {1, 0};
        ComPtr<ID3D12PipelineState> state;
        return m_device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&state));
    }
    // Serializes the description to a blob and creates the signature from that. The result keeps
    // no pointer into desc, so callers may change or reuse their parameters afterwards.
    ComPtr<ID3D12RootSignature> Root(const D3D12_ROOT_SIGNATURE_DESC& desc) {
        ComPtr<ID3DBlob> blob;
        EXPECT_EQ(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, nullptr), S_OK);
        ComPtr<ID3D12RootSignature> root;
        EXPECT_EQ(m_device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                IID_PPV_ARGS(&root)),
                  S_OK);
        return root;
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    const std::vector<D3D12_INPUT_ELEMENT_DESC> m_position = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0}};
    // The appended TEXCOORD lands at byte 12, right after the three 4-byte floats of POSITION.
    const std::vector<D3D12_INPUT_ELEMENT_DESC> m_positionAndUv = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0}};
};

// Each rejected case spoils only the vertex shader argument; pixel shader, layout and root
// signature fit throughout.
TEST_F(PipelineCreation, BytecodeIsChecked) {
    // No parameters and no samplers, but the flag is still needed because the pipelines here have
    // an input layout.
    const auto empty =
        Root({0, nullptr, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT});
    std::vector<uint8_t> badMagic(g_triangle_vs, g_triangle_vs + sizeof g_triangle_vs);
    // Flipping all the bits guarantees a different first byte, whatever it was.
    badMagic[0] ^= 0xFF;
    std::vector<uint8_t> unknown(g_triangle_vs, g_triangle_vs + sizeof g_triangle_vs);
    // 15 bytes are the 14 characters plus the terminating null, which cuts off anything left of
    // the old, longer or shorter, name.
    std::memcpy(unknown.data() + offsetof(SwShaderBytecode, name), "no_such_shader", 15);
    // A record whose signature no longer matches the registered program, as after a stale build.
    std::vector<uint8_t> stale(g_triangle_vs, g_triangle_vs + sizeof g_triangle_vs);
    // The name stays intact, so the program is still found and it is the signature comparison that
    // has to reject the record.
    reinterpret_cast<SwShaderBytecode*>(stale.data())->inputs.elements[0].components = 3;
    struct Case {
        const char* name;
        Bytes vs;
        Bytes ps;
        const char* logged;
    };
    const Case cases[] = {
        {"bad magic",
         {badMagic.data(), badMagic.size()},
         {g_triangle_ps, sizeof g_triangle_ps},
         "not software-GPU"},
        {"truncated", {g_triangle_vs, 16}, {g_triangle_ps, sizeof g_triangle_ps}, "too short"},
        {"pixel shader as vertex shader",
         {g_triangle_ps, sizeof g_triangle_ps},
         {g_triangle_ps, sizeof g_triangle_ps},
         "stage 1 given where stage 0"},
        {"unknown program",
         {unknown.data(), unknown.size()},
         {g_triangle_ps, sizeof g_triangle_ps},
         "no native program registered for shader 'no_such_shader'"},
        {"stale record",
         {stale.data(), stale.size()},
         {g_triangle_ps, sizeof g_triangle_ps},
         "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call so that a message logged by an earlier case cannot satisfy this
        // one.
        const size_t mark = LogMark();
        // Every fault gives the same error code; only the logged text shows which check refused
        // the pipeline.
        EXPECT_EQ(Create(c.vs, c.ps, m_position, empty.Get()), E_INVALIDARG);
        EXPECT_THAT(LogSince(mark), testing::HasSubstr(c.logged));
    }
    // The control: the unaltered bytes with the same layout and root signature succeed, so the
    // failures above come from the edits.
    EXPECT_EQ(Create({g_triangle_vs, sizeof g_triangle_vs}, {g_triangle_ps, sizeof g_triangle_ps}, m_position,
                     empty.Get()),
              S_OK);
}

TEST_F(PipelineCreation, StagesAndRootSignatureMustFit) {
    const auto empty =
        Root({0, nullptr, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT});
    // One shader resource view starting at register 0 in space 0, which is t0. The table below
    // points to this variable, so it must live until the last root signature is built.
    D3D12_DESCRIPTOR_RANGE range = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0,
                                    D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
    D3D12_ROOT_PARAMETER table = {};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {1, &range};
    table.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    const auto sampler =
        PointSampler(D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK);
    // The same table without the static sampler: t0 is bound and s0 is not.
    const auto noSampler =
        Root({1, &table, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT});
    const auto complete =
        Root({1, &table, 1, &sampler, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT});
    // Changing the shared table is harmless to the two signatures already built from it, but this
    // line must stay after them. The sampler is kept, so t0 is the only thing the pixel shader
    // lacks.
    table.ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
    const auto wrongStage =
        Root({1, &table, 1, &sampler, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT});
    const Bytes imageVs = {g_image_vs, sizeof g_image_vs};
    const Bytes imagePs = {g_image_ps, sizeof g_image_ps};
    const Bytes triangleVs = {g_triangle_vs, sizeof g_triangle_vs};
    struct Case {
        const char* name;
        Bytes vs;
        Bytes ps;
        // Points to one of the fixture's layouts and is dereferenced for every row, so it may not
        // be null. The root signature below may be: that is a case of its own.
        const std::vector<D3D12_INPUT_ELEMENT_DESC>* layout;
        ID3D12RootSignature* root;
        HRESULT expected;
        const char* logged;
    };
    const Case cases[] = {
        {"complete", imageVs, imagePs, &m_positionAndUv, complete.Get(), S_OK, ""},
        {"layout lacks TEXCOORD", imageVs, imagePs, &m_position, complete.Get(), E_INVALIDARG,
         "needs TEXCOORD0"},
        {"vertex shader writes no TEXCOORD", triangleVs, imagePs, &m_position, complete.Get(), E_INVALIDARG,
         "reads TEXCOORD0, which the vertex shader does not write"},
        {"no sampler for s0", imageVs, imagePs, &m_positionAndUv, noSampler.Get(), E_INVALIDARG,
         "does not bind s0"},
        {"t0 visible to the vertex stage only", imageVs, imagePs, &m_positionAndUv, wrongStage.Get(),
         E_INVALIDARG, "does not bind t0"},
        {"no root signature", imageVs, imagePs, &m_positionAndUv, nullptr, E_INVALIDARG,
         "root signature is required"},
        {"texture-free pixel shader on an empty root signature",
         triangleVs,
         {g_triangle_ps, sizeof g_triangle_ps},
         &m_position,
         empty.Get(),
         S_OK,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = LogMark();
        EXPECT_EQ(Create(c.vs, c.ps, *c.layout, c.root), c.expected);
        EXPECT_THAT(LogSince(mark), testing::HasSubstr(c.logged));
    }
}

}  // namespace
}  // namespace d3d12test
