#include "d3d12/Fence.h"

namespace sw {

Fence::Fence(Device* device, uint64_t initialValue, D3D12_FENCE_FLAGS flags)
    : DeviceChild(device), flags_(flags), value_(initialValue) {
    device->AddFence(this);
    if (device->IsRemoved())
        OnDeviceRemoved();
}

Fence::~Fence() {
    OwnerDevice()->RemoveFence(this);
}

uint64_t Fence::Completed() const {
    return removed_ ? UINT64_MAX : value_;
}

void Fence::SetValue(uint64_t value) {
    std::vector<HANDLE> ready;
    {
        std::lock_guard lock(mutex_);
        value_ = value;
        const uint64_t completed = Completed();
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->value <= completed) {
                ready.push_back(it->event);
                it = waiters_.erase(it);
            } else {
                ++it;
            }
        }
    }
    changed_.notify_all();
    // Events are set outside the lock: a woken thread may call straight back into the fence.
    for (HANDLE event : ready) SetEvent(event);
}

void Fence::OnDeviceRemoved() {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        removed_ = true;
        waiters.swap(waiters_);
    }
    changed_.notify_all();
    for (const Waiter& waiter : waiters) SetEvent(waiter.event);
}

bool Fence::WaitFor(uint64_t value, const std::function<bool()>& abandon) {
    std::unique_lock lock(mutex_);
    // `abandon` is asked with the lock held, and WakeWaiters takes the lock before it notifies: a
    // wake that comes after the question finds the waiter already asleep, so it is never lost.
    changed_.wait(lock, [&] { return Completed() >= value || (abandon && abandon()); });
    return Completed() >= value;
}

void Fence::WakeWaiters() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

UINT64 Fence::GetCompletedValue() {
    std::lock_guard lock(mutex_);
    return Completed();
}

HRESULT Fence::SetEventOnCompletion(UINT64 value, HANDLE event) {
    {
        std::unique_lock lock(mutex_);
        if (removed_) {
            lock.unlock();
            if (event)
                SetEvent(event);
            return DXGI_ERROR_DEVICE_REMOVED;
        }
        if (!event) {
            // No event: block until the fence reaches the value.
            changed_.wait(lock, [&] { return Completed() >= value; });
            return removed_ ? DXGI_ERROR_DEVICE_REMOVED : S_OK;
        }
        if (value_ < value) {
            waiters_.push_back({value, event});
            return S_OK;
        }
    }
    SetEvent(event);
    return S_OK;
}

HRESULT Fence::Signal(UINT64 value) {
    if (OwnerDevice()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    SetValue(value);
    return S_OK;
}

}  // namespace sw
