// The live devices, one per adapter (LUID): D3D12CreateDevice hands out the existing device of an
// adapter, and the driver hook removes the devices of an adapter.
#pragma once

#include <windows.h>

namespace sw {

class Device;

class DeviceRegistry {
  public:
    // The adapter's live device with a new reference, or null.
    static Device* Find(LUID luid);
    static void Add(Device* device);
    // Called by a device whose last reference is gone, before it is deleted.
    static void Forget(Device* device);
    // Marks every device of the adapter removed; later devices of the adapter start afresh.
    static void RemoveAll(LUID luid, HRESULT reason);
};

}  // namespace sw
