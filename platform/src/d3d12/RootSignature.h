// ID3D12RootSignature: the parsed layout, plus the bytes it came from so pipelines and command lists
// can tell whether two root signatures are the same.
#pragma once

#include "d3d12/DeviceChild.h"
#include "d3d12/RootLayout.h"

namespace sw {

class RootSignature final : public DeviceChild<ID3D12RootSignature> {
  public:
    RootSignature(Device* device, RootLayout layout, const void* bytes, size_t length)
        : DeviceChild(device),
          m_layout(std::move(layout)),
          m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length) {}

    static RootSignature* FromInterface(ID3D12RootSignature* root) {
        return dynamic_cast<RootSignature*>(root);
    }
    const RootLayout& Layout() const { return m_layout; }
    bool SameAs(const RootSignature& other) const { return this == &other || m_bytes == other.m_bytes; }

  private:
    const RootLayout m_layout;
    const std::vector<uint8_t> m_bytes;
};

}  // namespace sw
