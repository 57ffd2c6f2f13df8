#include "d3d12/Fence.h"

namespace sw {

Fence::Fence(Device* device, uint64_t initialValue, D3D12_FENCE_FLAGS flags)
    : DeviceChild(device), m_flags(flags), m_value(initialValue) {
    device->AddFence(this);
    if (device->IsRemoved())
        OnDeviceRemoved();
}

Fence::~Fence() {
    OwnerDevice()->RemoveFence(this);
}

uint64_t Fence::Completed() const {
    return m_removed ? UINT64_MAX : m_value;
}

void Fence::SetValue(uint64_t value) {
    std::vector<HANDLE> ready;
    {
        std::lock_guard lock(m_mutex);
        m_value = value;
        const uint64_t completed = Completed();
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (it->value <= completed) {
                ready.push_back(it->event);
                it = m_waiters.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_changed.notify_all();
    // Events are set outside the lock: a woken thread may call straight back into the fence.
    for (HANDLE event : ready) SetEvent(event);
}

void Fence::OnDeviceRemoved() {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(m_mutex);
        m_removed = true;
        waiters.swap(m_waiters);
    }
    m_changed.notify_all();
    for (const Waiter& waiter : waiters) SetEvent(waiter.event);
}

bool Fence::WaitFor(uint64_t value, const std::function<bool()>& abandon) {
    std::unique_lock lock(m_mutex);
    // `abandon` is asked with the lock held, and WakeWaiters takes the lock before it notifies: a
    // wake that comes after the question finds the waiter already asleep, so it is never lost.
    m_changed.wait(lock, [&] { return Completed() >= value || (abandon && abandon()); });
    return Completed() >= value;
}

void Fence::WakeWaiters() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

UINT64 Fence::GetCompletedValue() {
    std::lock_guard lock(m_mutex);
    return Completed();
}

HRESULT Fence::SetEventOnCompletion(UINT64 value, HANDLE event) {
    {
        std::unique_lock lock(m_mutex);
        if (m_removed) {
            lock.unlock();
            if (event)
                SetEvent(event);
            return DXGI_ERROR_DEVICE_REMOVED;
        }
        if (!event) {
            // No event: block until the fence reaches the value.
            m_changed.wait(lock, [&] { return Completed() >= value; });
            return m_removed ? DXGI_ERROR_DEVICE_REMOVED : S_OK;
        }
        if (m_value < value) {
            m_waiters.push_back({value, event});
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
