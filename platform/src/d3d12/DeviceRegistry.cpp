#include "d3d12/DeviceRegistry.h"

#include "d3d12/Device.h"

#include <mutex>
#include <vector>

namespace sw {
namespace {

std::mutex g_mutex;
std::vector<Device*>& Devices() {
    static std::vector<Device*> devices;
    return devices;
}

bool SameLuid(LUID a, LUID b) {
    return a.LowPart == b.LowPart && a.HighPart == b.HighPart;
}

}  // namespace

// A device in the list may have dropped to zero references and be on its way to Forget; TryAddRef
// refuses it, so such a device is never handed out again.
Device* DeviceRegistry::Find(LUID luid) {
    std::lock_guard lock(g_mutex);
    for (Device* device : Devices()) {
        if (SameLuid(device->AdapterLuid(), luid) && !device->IsRemoved() && device->TryAddRef())
            return device;
    }
    return nullptr;
}

void DeviceRegistry::Add(Device* device) {
    std::lock_guard lock(g_mutex);
    Devices().push_back(device);
}

void DeviceRegistry::Forget(Device* device) {
    std::lock_guard lock(g_mutex);
    std::erase(Devices(), device);
}

void DeviceRegistry::RemoveAll(LUID luid, HRESULT reason) {
    std::vector<Device*> removed;
    {
        std::lock_guard lock(g_mutex);
        for (Device* device : Devices()) {
            if (SameLuid(device->AdapterLuid(), luid) && device->TryAddRef())
                removed.push_back(device);
        }
    }
    for (Device* device : removed) {
        device->Remove(reason);
        device->Release();
    }
}

}  // namespace sw
