// A graphics pipeline state: the native programs, how the input layout feeds the vertex program, how
// vertex outputs feed the pixel program, and the fixed-function state the rasterizer needs.
#pragma once

#include "d3d12/DeviceChild.h"
#include "d3d12/FormatConvert.h"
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

    RootSignature* Root() const { return root_.Get(); }
    const SwShaderProgram* VertexProgram() const { return vs_; }
    const SwShaderProgram* PixelProgram() const { return ps_; }  // null: no colour output
    const std::vector<InputElement>& InputElements() const { return elements_; }
    const std::vector<PixelInputSource>& PixelInputs() const { return pixelInputs_; }
    uint32_t VertexPositionRegister() const { return vsPosition_; }
    D3D12_CULL_MODE CullMode() const { return cullMode_; }
    bool FrontCounterClockwise() const { return frontCounterClockwise_; }
    bool DepthClip() const { return depthClip_; }
    uint32_t RenderTargetCount() const { return renderTargetCount_; }
    DXGI_FORMAT RenderTargetFormat() const { return rtFormat_; }
    uint32_t WriteMask() const { return writeMask_; }
    bool SampleMaskEnabled() const { return sampleMaskBit_; }

    // ID3D12PipelineState
    HRESULT STDMETHODCALLTYPE GetCachedBlob(ID3DBlob** blob) override;

  private:
    explicit PipelineState(Device* device) : DeviceChild(device) {}
    HRESULT Build(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc);
    HRESULT LinkInputLayout(const D3D12_INPUT_LAYOUT_DESC& layout);
    HRESULT LinkStages();
    HRESULT CheckRootBindings() const;

    Ref<RootSignature> root_;
    const SwShaderProgram* vs_ = nullptr;
    const SwShaderProgram* ps_ = nullptr;
    std::vector<InputElement> elements_;
    std::vector<PixelInputSource> pixelInputs_;
    uint32_t vsPosition_ = 0;
    D3D12_CULL_MODE cullMode_ = D3D12_CULL_MODE_BACK;
    bool frontCounterClockwise_ = false;
    bool depthClip_ = true;
    uint32_t renderTargetCount_ = 0;
    DXGI_FORMAT rtFormat_ = DXGI_FORMAT_UNKNOWN;
    uint32_t writeMask_ = D3D12_COLOR_WRITE_ENABLE_ALL;
    bool sampleMaskBit_ = true;
};

// True when `root` binds register `reg` (space 0) of `rangeType` for the pixel stage.
bool RootBindsPixelRegister(const RootLayout& root, D3D12_DESCRIPTOR_RANGE_TYPE rangeType, uint32_t reg);

}  // namespace sw
