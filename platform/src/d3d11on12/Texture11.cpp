#include "d3d11on12/Texture11.h"

#include "d3d11on12/Device11.h"

namespace sw {

Texture11::Texture11(Device11* device, Resource* resource, const D3D11_RESOURCE_FLAGS& flags,
                     D3D12_RESOURCE_STATES in, D3D12_RESOURCE_STATES out)
    : state(in), inState(in), outState(out), device_(device), resource_(resource) {
    static_cast<ID3D11Device*>(device_)->AddRef();
    const D3D12_RESOURCE_DESC desc12 = resource->Desc();
    desc_.Width = static_cast<UINT>(desc12.Width);
    desc_.Height = desc12.Height;
    desc_.MipLevels = desc12.MipLevels;
    desc_.ArraySize = desc12.DepthOrArraySize;
    desc_.Format = desc12.Format;
    desc_.SampleDesc = desc12.SampleDesc;
    desc_.Usage = D3D11_USAGE_DEFAULT;
    desc_.BindFlags = flags.BindFlags;
    desc_.CPUAccessFlags = flags.CPUAccessFlags;
    desc_.MiscFlags = flags.MiscFlags;
}

Texture11::Texture11(Device11* device, const D3D11_TEXTURE2D_DESC& desc, Resource* buffer,
                     const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint)
    : device_(device), resource_(buffer), desc_(desc), footprint_(footprint) {
    static_cast<ID3D11Device*>(device_)->AddRef();
}

Texture11::~Texture11() {
    static_cast<ID3D11Device*>(device_)->Release();
}

void Texture11::GetDevice(ID3D11Device** device) {
    if (!device)
        return;
    *device = device_;
    device_->AddRef();
}

}  // namespace sw
