#include "d3d12/DeviceRegistry.h"

#include "d3d12/Device.h"

#include <mutex>
#include <vector>

namespace sw {
namespace {

// Never destroyed: the driver's threads may still release devices while static destructors run.
std::mutex& Mutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::vector<Device*>& Devices() {
    static std::vector<Device*>* devices = new std::vector<Device*>;
    return *devices;
}

bool SameLuid(LUID a, LUID b) {
    return a.LowPart == b.LowPart && a.HighPart == b.HighPart;
}

}  // namespace

// A device in the list may have dropped to zero references and be on its way to Forget; TryAddRef
// refuses it, so such a device is never handed out again.
Device* DeviceRegistry::Find(LUID luid) {
    std::lock_guard lock(Mutex());
    for (Device* device : Devices()) {
        if (SameLuid(device->AdapterLuid(), luid) && !device->IsRemoved() && device->TryAddRef())
            return device;
    }
    return nullptr;
}

void DeviceRegistry::Add(Device* device) {
    std::lock_guard lock(Mutex());
    Devices().push_back(device);
}

void DeviceRegistry::Forget(Device* device) {
    std::lock_guard lock(Mutex());
    std::erase(Devices(), device);
}

void DeviceRegistry::RemoveAll(LUID luid, HRESULT reason) {
    std::vector<Device*> removed;
    {
        std::lock_guard lock(Mutex());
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
