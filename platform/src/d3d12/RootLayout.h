// A root signature as the software GPU keeps it, and its serialised form (the blob that
// D3D12SerializeRootSignature returns and CreateRootSignature takes).
#pragma once

#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sw {

struct RootRange {
    D3D12_DESCRIPTOR_RANGE_TYPE type;
    uint32_t count;  // UINT_MAX: unbounded
    uint32_t baseRegister;
    uint32_t space;
    uint32_t offset;  // descriptors from the table start, APPEND resolved
    uint32_t flags;
};

struct RootParameter {
    D3D12_ROOT_PARAMETER_TYPE type;
    D3D12_SHADER_VISIBILITY visibility;
    std::vector<RootRange> ranges;  // descriptor tables
    uint32_t shaderRegister = 0;    // constants and root views
    uint32_t space = 0;
    uint32_t values = 0;  // 32-bit constants
};

struct RootLayout {
    D3D_ROOT_SIGNATURE_VERSION version = D3D_ROOT_SIGNATURE_VERSION_1_0;
    D3D12_ROOT_SIGNATURE_FLAGS flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
    std::vector<RootParameter> parameters;
    std::vector<D3D12_STATIC_SAMPLER_DESC> staticSamplers;
};

// Builds a layout from a description; false with a message in `error` for an invalid one.
bool LayoutFromDesc(const D3D12_ROOT_SIGNATURE_DESC& desc, RootLayout* layout, std::string* error);
bool LayoutFromDesc(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc, RootLayout* layout, std::string* error);
std::vector<uint8_t> SerializeLayout(const RootLayout& layout);
// False for bytes that are not a serialised root signature.
bool ParseLayout(const void* bytes, size_t length, RootLayout* layout);

}  // namespace sw
