/*
 * Turns the application's graphics pipeline description into the PipelineDesc that draws use.
 * Create allocates the object and Build fills it in a fixed order: root signature and shaders,
 * then checks that refuse unsupported features, then the fixed-function fields, then three linking
 * steps. Those steps read the shader programs, the render target count and the root signature
 * stored before them, so they cannot move ahead. The first failure ends the build with m_desc
 * partly filled, and Create then releases the object instead of handing it out.
 */
#include "d3d12/PipelineState.h"

#include "gpu/Formats.h"
#include "d3d12/ShaderRegistry.h"
#include "d3d12/Validation.h"

#include <strings.h>

#include <new>

namespace sw {
namespace {

// The name is compared without regard to case and the index separately: "texcoord" with index 1
// matches TEXCOORD 1, but the string "TEXCOORD1" with index 0 does not. A null name, which an
// input layout may contain, matches nothing.
bool SemanticMatches(const SwSignatureElement& element, const char* name, uint32_t index) {
    return name && strcasecmp(element.semantic, name) == 0 && element.semanticIndex == index;
}

bool VisibleToPixels(D3D12_SHADER_VISIBILITY visibility) {
    return visibility == D3D12_SHADER_VISIBILITY_ALL || visibility == D3D12_SHADER_VISIBILITY_PIXEL;
}

}  // namespace

// Parameters visible only to other stages are skipped, so a texture bound for the vertex stage
// alone does not count.
bool RootBindsPixelRegister(const RootLayout& root, D3D12_DESCRIPTOR_RANGE_TYPE rangeType, uint32_t reg) {
    for (const RootParameter& p : root.parameters) {
        if (!VisibleToPixels(p.visibility))
            continue;
        if (p.type == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            for (const RootRange& range : p.ranges) {
                // The test for `reg >= baseRegister` comes first so the unsigned subtraction
                // cannot wrap, and subtracting avoids an overflow in base plus count. With base 4
                // and count 3, register 6 gives 2 and is bound, while register 7 gives 3 and is
                // not. A count of UINT32_MAX marks an unbounded range.
                if (range.type == rangeType && range.space == 0 && reg >= range.baseRegister &&
                    (range.count == UINT32_MAX || reg - range.baseRegister < range.count)) {
                    return true;
                }
            }
        } else if (rangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SRV && p.type == D3D12_ROOT_PARAMETER_TYPE_SRV &&
                   p.space == 0 && p.shaderRegister == reg) {
            return true;
        }
    }
    // Static samplers are held apart from the root parameters, so a sampler register found in no
    // table may still be bound here.
    if (rangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER) {
        for (const D3D12_STATIC_SAMPLER_DESC& s : root.staticSamplers) {
            if (VisibleToPixels(s.ShaderVisibility) && s.RegisterSpace == 0 && s.ShaderRegister == reg)
                return true;
        }
    }
    return false;
}

// `*state` is written only on success; on failure the caller gets the HRESULT of Build and no
// object.
HRESULT PipelineState::Create(Device* device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc,
                              PipelineState** state) {
    auto* created = new (std::nothrow) PipelineState(device);
    if (!created)
        return E_OUTOFMEMORY;
    const HRESULT hr = created->Build(desc);
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *state = created;
    return S_OK;
}

HRESULT PipelineState::Build(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc) {
    // The root signature is taken from pRootSignature alone. It has to be there because
    // CheckRootBindings reads its layout through m_root.
    m_root = RootSignature::FromInterface(desc.pRootSignature);
    if (!m_root) {
        SW_VALIDATION_ERROR("CreateGraphicsPipelineState: a root signature is required");
        return E_INVALIDARG;
    }
    m_desc.vertexProgram = ResolveShader(desc.VS.pShaderBytecode, desc.VS.BytecodeLength, SW_STAGE_VERTEX,
                                         "CreateGraphicsPipelineState (VS)");
    if (!m_desc.vertexProgram)
        return E_INVALIDARG;
    // A pipeline without a pixel shader is accepted, and the linking steps skip their pixel part.
    // Bytecode that is given but does not resolve is an error.
    if (desc.PS.pShaderBytecode) {
        m_desc.pixelProgram = ResolveShader(desc.PS.pShaderBytecode, desc.PS.BytecodeLength, SW_STAGE_PIXEL,
                                            "CreateGraphicsPipelineState (PS)");
        if (!m_desc.pixelProgram)
            return E_INVALIDARG;
    }
    if (desc.DS.pShaderBytecode || desc.HS.pShaderBytecode || desc.GS.pShaderBytecode ||
        desc.StreamOutput.NumEntries) {
        SW_UNSUPPORTED("tessellation, geometry shaders and stream output");
        return E_NOTIMPL;
    }
    if (desc.PrimitiveTopologyType != D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE) {
        SW_UNSUPPORTED("primitive topology types other than TRIANGLE");
        return E_NOTIMPL;
    }
    if (desc.NumRenderTargets > 1) {
        SW_UNSUPPORTED("more than one render target");
        return E_NOTIMPL;
    }
    // Looking at entry 0 is enough, since more than one render target has been refused above.
    const D3D12_RENDER_TARGET_BLEND_DESC& blend = desc.BlendState.RenderTarget[0];
    if (blend.BlendEnable || blend.LogicOpEnable || desc.BlendState.AlphaToCoverageEnable) {
        SW_UNSUPPORTED("blending, logic operations and alpha to coverage");
        return E_NOTIMPL;
    }
    // A depth format alone is refused too, even with the depth and stencil tests off.
    if (desc.DepthStencilState.DepthEnable || desc.DepthStencilState.StencilEnable ||
        desc.DSVFormat != DXGI_FORMAT_UNKNOWN) {
        SW_UNSUPPORTED("depth and stencil");
        return E_NOTIMPL;
    }
    if (desc.RasterizerState.FillMode != D3D12_FILL_MODE_SOLID) {
        SW_UNSUPPORTED("wireframe fill");
        return E_NOTIMPL;
    }
    if (desc.SampleDesc.Count != 1) {
        SW_UNSUPPORTED("multisampling");
        return E_NOTIMPL;
    }
    // A value outside the three modes is a mistake by the application, hence E_INVALIDARG, where
    // the unsupported features above return E_NOTIMPL.
    const D3D12_CULL_MODE cull = desc.RasterizerState.CullMode;
    if (cull != D3D12_CULL_MODE_NONE && cull != D3D12_CULL_MODE_FRONT && cull != D3D12_CULL_MODE_BACK) {
        SW_VALIDATION_ERROR("CreateGraphicsPipelineState: invalid cull mode %d", cull);
        return E_INVALIDARG;
    }
    m_desc.cullMode = cull;
    m_desc.frontCounterClockwise = desc.RasterizerState.FrontCounterClockwise;
    m_desc.depthClip = desc.RasterizerState.DepthClipEnable;
    m_desc.renderTargetCount = desc.NumRenderTargets;
    // With no render target the format is UNKNOWN and the check below is skipped. Otherwise the
    // format needs a span store function, or nothing could write its pixels.
    m_desc.renderTargetFormat = desc.NumRenderTargets ? desc.RTVFormats[0] : DXGI_FORMAT_UNKNOWN;
    if (m_desc.renderTargetCount && !GetSpanStore(m_desc.renderTargetFormat)) {
        SW_UNSUPPORTED("render-target format of the pipeline");
        return E_NOTIMPL;
    }
    m_desc.writeMask = blend.RenderTargetWriteMask & D3D12_COLOR_WRITE_ENABLE_ALL;
    // With one sample per pixel only bit 0 of the mask counts: 0xFFFFFFFF lets pixels through,
    // 0xFFFFFFFE masks them all out.
    m_desc.sampleMaskEnabled = desc.SampleMask & 1;

    HRESULT hr = LinkInputLayout(desc.InputLayout);
    if (SUCCEEDED(hr))
        hr = LinkStages();
    if (SUCCEEDED(hr))
        hr = CheckRootBindings();
    return hr;
}

// Matches layout elements to vertex shader inputs by semantic. An element that no input asks for
// is still checked and still moves the end of its slot, because later appended elements are placed
// after it.
HRESULT PipelineState::LinkInputLayout(const D3D12_INPUT_LAYOUT_DESC& layout) {
    if (layout.NumElements && !layout.pInputElementDescs)
        return E_INVALIDARG;
    // Byte just past the latest element of each slot, where an appended element goes. A 12-byte
    // element at offset 0 followed by an appended 8-byte one puts the second at 12 and leaves the
    // end at 20. An explicit offset moves the end as well.
    uint32_t slotEnd[D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    std::vector<bool> fed(m_desc.vertexProgram->inputs.count, false);
    for (uint32_t i = 0; i < layout.NumElements; ++i) {
        const D3D12_INPUT_ELEMENT_DESC& e = layout.pInputElementDescs[i];
        const FormatInfo* info = GetFormatInfo(e.Format);
        const TexelLoadFn load = GetTexelLoad(e.Format);
        // The slot check also keeps the slotEnd index below within the array.
        if (e.InputSlot >= D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT || !info || !(info->uses & kUseVertex) ||
            !load) {
            SW_VALIDATION_ERROR(
                "CreateGraphicsPipelineState: input element %u (%s) has an unsupported format %d or slot", i,
                e.SemanticName ? e.SemanticName : "?", e.Format);
            return E_INVALIDARG;
        }
        const uint32_t offset =
            e.AlignedByteOffset == D3D12_APPEND_ALIGNED_ELEMENT ? slotEnd[e.InputSlot] : e.AlignedByteOffset;
        slotEnd[e.InputSlot] = offset + info->bytesPerBlock;
        for (uint32_t r = 0; r < m_desc.vertexProgram->inputs.count; ++r) {
            if (!SemanticMatches(m_desc.vertexProgram->inputs.elements[r], e.SemanticName, e.SemanticIndex))
                continue;
            fed[r] = true;
            m_desc.inputElements.push_back({e.InputSlot, offset, info->bytesPerBlock, load, r,
                                            e.InputSlotClass == D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA,
                                            e.InstanceDataStepRate});
        }
    }
    // Inputs with a system value are exempt, as they need not come from a vertex buffer.
    for (uint32_t r = 0; r < m_desc.vertexProgram->inputs.count; ++r) {
        if (!fed[r] && m_desc.vertexProgram->inputs.elements[r].systemValue == SW_SV_NONE) {
            SW_VALIDATION_ERROR(
                "CreateGraphicsPipelineState: the vertex shader needs %s%u, which the input layout "
                "does not provide",
                m_desc.vertexProgram->inputs.elements[r].semantic,
                m_desc.vertexProgram->inputs.elements[r].semanticIndex);
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

// A position output is required even when there is no pixel shader to link.
HRESULT PipelineState::LinkStages() {
    bool hasPosition = false;
    for (uint32_t r = 0; r < m_desc.vertexProgram->outputs.count; ++r) {
        if (m_desc.vertexProgram->outputs.elements[r].systemValue == SW_SV_POSITION) {
            m_desc.vertexPositionRegister = r;
            hasPosition = true;
        }
    }
    if (!hasPosition) {
        SW_VALIDATION_ERROR("CreateGraphicsPipelineState: the vertex shader writes no SV_Position");
        return E_INVALIDARG;
    }
    if (!m_desc.pixelProgram)
        return S_OK;
    // One source is appended per pixel input, in signature order, so entry r of pixelInputs
    // belongs to input r.
    for (uint32_t r = 0; r < m_desc.pixelProgram->inputs.count; ++r) {
        const SwSignatureElement& input = m_desc.pixelProgram->inputs.elements[r];
        PixelInputSource source{PixelInputSource::Kind::kUnused, 0};
        if (input.systemValue == SW_SV_POSITION) {
            source.kind = PixelInputSource::Kind::kPosition;
        } else {
            for (uint32_t o = 0; o < m_desc.vertexProgram->outputs.count; ++o) {
                const SwSignatureElement& output = m_desc.vertexProgram->outputs.elements[o];
                // Outputs carrying a system value are passed over, so a pixel input other than
                // SV_Position needs an ordinary vertex output of the same semantic.
                if (output.systemValue == SW_SV_NONE &&
                    SemanticMatches(output, input.semantic, input.semanticIndex)) {
                    source = {PixelInputSource::Kind::kVertexOutput, o};
                }
            }
            if (source.kind == PixelInputSource::Kind::kUnused) {
                SW_VALIDATION_ERROR(
                    "CreateGraphicsPipelineState: the pixel shader reads %s%u, which the vertex "
                    "shader does not write",
                    input.semantic, input.semanticIndex);
                return E_INVALIDARG;
            }
        }
        m_desc.pixelInputs.push_back(source);
    }
    bool writesTarget = false;
    for (uint32_t o = 0; o < m_desc.pixelProgram->outputs.count; ++o) {
        writesTarget |= m_desc.pixelProgram->outputs.elements[o].systemValue == SW_SV_TARGET;
    }
    // A pixel shader without SV_Target is fine as long as the pipeline has no render target.
    if (!writesTarget && m_desc.renderTargetCount) {
        SW_VALIDATION_ERROR("CreateGraphicsPipelineState: the pixel shader writes no SV_Target");
        return E_INVALIDARG;
    }
    return S_OK;
}

// Bit t of each mask stands for register t, so a textureMask of 0x5 requires t0 and t2 to be
// bound.
HRESULT PipelineState::CheckRootBindings() const {
    if (!m_desc.pixelProgram)
        return S_OK;
    const RootLayout& layout = m_root->Layout();
    for (uint32_t t = 0; t < 32; ++t) {
        if ((m_desc.pixelProgram->textureMask >> t & 1) &&
            !RootBindsPixelRegister(layout, D3D12_DESCRIPTOR_RANGE_TYPE_SRV, t)) {
            SW_VALIDATION_ERROR(
                "CreateGraphicsPipelineState: root signature does not bind t%u for the pixel shader", t);
            return E_INVALIDARG;
        }
        if ((m_desc.pixelProgram->samplerMask >> t & 1) &&
            !RootBindsPixelRegister(layout, D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, t)) {
            SW_VALIDATION_ERROR(
                "CreateGraphicsPipelineState: root signature does not bind s%u for the pixel shader", t);
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

// The output is cleared before failing, so the caller is not left with a stale pointer.
HRESULT PipelineState::GetCachedBlob(ID3DBlob** blob) {
    if (blob)
        *blob = nullptr;
    SW_UNIMPLEMENTED("ID3D12PipelineState::GetCachedBlob");
    return E_NOTIMPL;
}

}  // namespace sw
