/*
 * Builds both kinds of Direct3D 11 texture and ties them to the device: each constructor takes a
 * device reference and the destructor returns it, so the device outlives its textures. A wrapped
 * texture derives its description from the Direct3D 12 resource, while a staging one keeps the
 * caller's.
 */
#include "d3d11on12/Texture11.h"

#include "d3d11on12/Device11.h"

namespace sw {

Texture11::Texture11(Device11* device, Resource* resource, const D3D11_RESOURCE_FLAGS& flags,
                     D3D12_RESOURCE_STATES in, D3D12_RESOURCE_STATES out)
    : state(in), inState(in), outState(out), m_device(device), m_resource(resource) {
    static_cast<ID3D11Device*>(m_device)->AddRef();
    const D3D12_RESOURCE_DESC desc12 = resource->Desc();
    m_desc.Width = static_cast<UINT>(desc12.Width);
    m_desc.Height = desc12.Height;
    m_desc.MipLevels = desc12.MipLevels;
    m_desc.ArraySize = desc12.DepthOrArraySize;
    m_desc.Format = desc12.Format;
    m_desc.SampleDesc = desc12.SampleDesc;
    // IsStaging tests the usage, so DEFAULT is what marks this texture as wrapped.
    m_desc.Usage = D3D11_USAGE_DEFAULT;
    m_desc.BindFlags = flags.BindFlags;
    m_desc.CPUAccessFlags = flags.CPUAccessFlags;
    m_desc.MiscFlags = flags.MiscFlags;
}

Texture11::Texture11(Device11* device, const D3D11_TEXTURE2D_DESC& desc, Resource* buffer,
                     const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint)
    : m_device(device), m_resource(buffer), m_desc(desc), m_footprint(footprint) {
    static_cast<ID3D11Device*>(m_device)->AddRef();
}

Texture11::~Texture11() {
    // This may be the last device reference, in which case the call flushes and deletes the
    // device.
    static_cast<ID3D11Device*>(m_device)->Release();
}

void Texture11::GetDevice(ID3D11Device** device) {
    if (!device)
        return;
    *device = m_device;
    m_device->AddRef();
}

}  // namespace sw
