// ID3D12Object and ID3D12DeviceChild for every object a device creates: private data, the debug name
// (SetName, readable through WKPDID_D3DDebugObjectNameW) and the reference the child holds on its device.
#pragma once

#include "d3d12/D3D12ComObject.h"
#include "d3d12/Device.h"
#include "dxgi/PrivateData.h"

#include <d3d12.h>

#include <string>

namespace sw {

// The debug name of an object as narrow text for log messages ("" when unnamed).
std::string DebugName(const PrivateData& data);
HRESULT SetDebugName(PrivateData& data, LPCWSTR name);

template <typename Interface, typename... Ancestors>
class DeviceChild : public ComObject<Interface, Ancestors..., ID3D12DeviceChild, ID3D12Object, IUnknown> {
  public:
    explicit DeviceChild(Device* device) : m_device(device) {}

    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) override {
        return m_privateData.Get(guid, dataSize, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) override {
        return m_privateData.Set(guid, dataSize, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override {
        return m_privateData.SetInterface(guid, data);
    }
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR name) override { return SetDebugName(m_privateData, name); }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) override {
        if (!device)
            return E_INVALIDARG;
        return m_device->QueryInterface(riid, device);
    }

    Device* OwnerDevice() const { return m_device.Get(); }
    std::string Name() const { return DebugName(m_privateData); }

  private:
    Ref<Device> m_device;
    PrivateData m_privateData;
};

}  // namespace sw
