// A graphics pipeline state: its root signature and the pipeline description it builds for draws
// (gpu/PipelineDesc.h) from the description the application gives.
#pragma once

#include "d3d12/DeviceChild.h"
#include "d3d12/RootSignature.h"
#include "gpu/PipelineDesc.h"

#include <sw_shader.h>

#include <vector>

namespace sw {

class PipelineState final : public DeviceChild<ID3D12PipelineState, ID3D12Pageable> {
  public:
    static HRESULT Create(Device* device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc,
                          PipelineState** state);
    static PipelineState* FromInterface(ID3D12PipelineState* state) {
        return dynamic_cast<PipelineState*>(state);
    }

    RootSignature* Root() const { return m_root.Get(); }
    const PipelineDesc& Desc() const { return m_desc; }

    // ID3D12PipelineState
    HRESULT STDMETHODCALLTYPE GetCachedBlob(ID3DBlob** blob) override;

  private:
    explicit PipelineState(Device* device) : DeviceChild(device) {}
    HRESULT Build(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc);
    HRESULT LinkInputLayout(const D3D12_INPUT_LAYOUT_DESC& layout);
    HRESULT LinkStages();
    HRESULT CheckRootBindings() const;

    Ref<RootSignature> m_root;
    PipelineDesc m_desc;
};

// True when `root` binds register `reg` (space 0) of `rangeType` for the pixel stage.
bool RootBindsPixelRegister(const RootLayout& root, D3D12_DESCRIPTOR_RANGE_TYPE rangeType, uint32_t reg);

}  // namespace sw
