// The textures and samplers a draw's pixel program sees, and the sampling behind sample2D: point and
// linear filtering with every address mode, border colours and component mappings. A batch is one
// call; where the processor has wide vectors, point samples' texel positions are worked out and 8-bit
// texels inside the texture gathered and converted a vector at a time.
#pragma once

#include "gpu/FormatConvert.h"

#include <windows.h>
#include <d3d12.h>
#include <sw_shader.h>

namespace sw {

struct BoundTexture {
    const uint8_t* data = nullptr;  // null: nothing bound (reads as zero)
    uint32_t rowPitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerTexel = 0;
    TexelLoadFn load = nullptr;
    TexelWordLoadFn loadWords = nullptr;  // set for formats that have one: texels inside are gathered
    uint32_t mapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;  // of the view: decides how a border colour reads
    // Equal non-zero versions, equal texels; 0: the memory may change without a new version.
    uint64_t version = 0;
};

struct BoundSampler {
    bool linear = false;
    D3D12_TEXTURE_ADDRESS_MODE addressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    D3D12_TEXTURE_ADDRESS_MODE addressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    float border[4] = {};
};

class ShaderBindings : public SwShaderResources {
  public:
    static constexpr uint32_t kSlots = 16;

    ShaderBindings() { sample2D = &Sample2D; }
    BoundTexture textures[kSlots];
    BoundSampler samplers[kSlots];

  private:
    static void Sample2D(const SwShaderResources* self, uint32_t t, uint32_t s, const float* u,
                         const float* v, uint32_t count, float* out);
};

// A sampler's border colour as a view of `format` returns it: only the channels the format has,
// clamped to its range; missing channels read 0, or 1 for alpha.
void BorderForFormat(const float given[4], DXGI_FORMAT format, float border[4]);

// The sampler state a static sampler or a sampler descriptor describes; false for filters not modelled.
bool MakeSampler(const D3D12_SAMPLER_DESC& desc, BoundSampler* sampler);
bool MakeSampler(const D3D12_STATIC_SAMPLER_DESC& desc, BoundSampler* sampler);

}  // namespace sw
