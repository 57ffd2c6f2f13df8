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
          layout_(std::move(layout)),
          bytes_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length) {}

    static RootSignature* FromInterface(ID3D12RootSignature* root) {
        return dynamic_cast<RootSignature*>(root);
    }
    const RootLayout& Layout() const { return layout_; }
    bool SameAs(const RootSignature& other) const { return this == &other || bytes_ == other.bytes_; }

  private:
    const RootLayout layout_;
    const std::vector<uint8_t> bytes_;
};

}  // namespace sw
