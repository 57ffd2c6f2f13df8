// ID3D12Fence: a 64-bit value that queues and the CPU signal, with CPU waits and events set on
// completion. After device removal the completed value reads UINT64_MAX and every waiter is released.
#pragma once

#include "d3d12/DeviceChild.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace sw {

class Fence final : public DeviceChild<ID3D12Fence, ID3D12Pageable> {
  public:
    Fence(Device* device, uint64_t initialValue, D3D12_FENCE_FLAGS flags);

    static Fence* FromInterface(ID3D12Fence* fence) { return dynamic_cast<Fence*>(fence); }
    D3D12_FENCE_FLAGS Flags() const { return m_flags; }
    // Sets the value (a queue's Signal lands here) and releases the waiters it satisfies.
    void SetValue(uint64_t value);
    // Blocks until the value reaches `value`, the device is removed or `abandon` returns true. The
    // wait sleeps until woken: `abandon` is asked again whenever the value changes and whenever
    // WakeWaiters is called, so whoever makes it true calls WakeWaiters. True when the value was reached.
    bool WaitFor(uint64_t value, const std::function<bool()>& abandon);
    // Has every blocked WaitFor ask its `abandon` again.
    void WakeWaiters();
    void OnDeviceRemoved();

    // ID3D12Fence
    UINT64 STDMETHODCALLTYPE GetCompletedValue() override;
    HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 value, HANDLE event) override;
    HRESULT STDMETHODCALLTYPE Signal(UINT64 value) override;

  private:
    ~Fence() override;
    uint64_t Completed() const;

    struct Waiter {
        uint64_t value;
        HANDLE event;
    };

    const D3D12_FENCE_FLAGS m_flags;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_value;
    bool m_removed = false;
    std::vector<Waiter> m_waiters;
};

}  // namespace sw
