// What a draw's pipeline fixes: the native programs, how the input layout feeds the vertex program,
// how vertex outputs feed the pixel program, and the fixed-function state the rasterizer needs.
// The pipeline state object (d3d12/PipelineState.h) builds one from its description.
#pragma once

#include "gpu/FormatConvert.h"

#include <windows.h>
#include <d3d12.h>
#include <sw_shader.h>

#include <cstdint>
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

struct PipelineDesc {
    const SwShaderProgram* vertexProgram = nullptr;
    const SwShaderProgram* pixelProgram = nullptr;  // null: no colour output
    std::vector<InputElement> inputElements;
    std::vector<PixelInputSource> pixelInputs;
    uint32_t vertexPositionRegister = 0;
    D3D12_CULL_MODE cullMode = D3D12_CULL_MODE_BACK;
    bool frontCounterClockwise = false;
    bool depthClip = true;
    uint32_t renderTargetCount = 0;
    DXGI_FORMAT renderTargetFormat = DXGI_FORMAT_UNKNOWN;
    uint32_t writeMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    bool sampleMaskEnabled = true;
};

}  // namespace sw
