// A graphics pipeline state: the native programs, how the input layout feeds the vertex program, how
// vertex outputs feed the pixel program, and the fixed-function state the rasterizer needs.
#pragma once

#include "d3d12/DeviceChild.h"
#include "gpu/FormatConvert.h"
#include "d3d12/RootSignature.h"

#include <sw_shader.h>

#include <vector>

namespace sw {

struct InputElement {
    uint32_t slot;
    uint32_t offset;  // APPEND resolved
    uint32_t byteSize;
    TexelLoadFn load;
    uint32_t vsRegister;
    bool perInstance;
    uint32_t stepRate;
};

// Where pixel-program input register r comes from.
struct PixelInputSource {
    enum class Kind { kPosition, kVertexOutput, kUnused } kind;
    uint32_t vertexRegister;
};

class PipelineState final : public DeviceChild<ID3D12PipelineState, ID3D12Pageable> {
  public:
    static HRESULT Create(Device* device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc,
                          PipelineState** state);
    static PipelineState* FromInterface(ID3D12PipelineState* state) {
        return dynamic_cast<PipelineState*>(state);
    }

    RootSignature* Root() const { return m_root.Get(); }
    const SwShaderProgram* VertexProgram() const { return m_vs; }
    const SwShaderProgram* PixelProgram() const { return m_ps; }  // null: no colour output
    const std::vector<InputElement>& InputElements() const { return m_elements; }
    const std::vector<PixelInputSource>& PixelInputs() const { return m_pixelInputs; }
    uint32_t VertexPositionRegister() const { return m_vsPosition; }
    D3D12_CULL_MODE CullMode() const { return m_cullMode; }
    bool FrontCounterClockwise() const { return m_frontCounterClockwise; }
    bool DepthClip() const { return m_depthClip; }
    uint32_t RenderTargetCount() const { return m_renderTargetCount; }
    DXGI_FORMAT RenderTargetFormat() const { return m_rtFormat; }
    uint32_t WriteMask() const { return m_writeMask; }
    bool SampleMaskEnabled() const { return m_sampleMaskBit; }

    // ID3D12PipelineState
    HRESULT STDMETHODCALLTYPE GetCachedBlob(ID3DBlob** blob) override;

  private:
    explicit PipelineState(Device* device) : DeviceChild(device) {}
    HRESULT Build(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc);
    HRESULT LinkInputLayout(const D3D12_INPUT_LAYOUT_DESC& layout);
    HRESULT LinkStages();
    HRESULT CheckRootBindings() const;

    Ref<RootSignature> m_root;
    const SwShaderProgram* m_vs = nullptr;
    const SwShaderProgram* m_ps = nullptr;
    std::vector<InputElement> m_elements;
    std::vector<PixelInputSource> m_pixelInputs;
    uint32_t m_vsPosition = 0;
    D3D12_CULL_MODE m_cullMode = D3D12_CULL_MODE_BACK;
    bool m_frontCounterClockwise = false;
    bool m_depthClip = true;
    uint32_t m_renderTargetCount = 0;
    DXGI_FORMAT m_rtFormat = DXGI_FORMAT_UNKNOWN;
    uint32_t m_writeMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    bool m_sampleMaskBit = true;
};

// True when `root` binds register `reg` (space 0) of `rangeType` for the pixel stage.
bool RootBindsPixelRegister(const RootLayout& root, D3D12_DESCRIPTOR_RANGE_TYPE rangeType, uint32_t reg);

}  // namespace sw
