// The kernel object behind a shared NT handle of a resource or fence: it keeps the object alive until
// the handle is closed, and any device of the same adapter can open it.
#pragma once

#include "d3d12/D3D12ComObject.h"
#include "win32/HandleTable.h"

namespace sw {

class SharedObject final : public KernelObject {
  public:
    SharedObject(ID3D12DeviceChild* object, LUID luid) : m_object(object), m_luid(luid) {}

    ID3D12DeviceChild* Object() const { return m_object.Get(); }
    LUID AdapterLuid() const { return m_luid; }

  private:
    Ref<ID3D12DeviceChild> m_object;
    const LUID m_luid;
};

}  // namespace sw
