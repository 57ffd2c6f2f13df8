// The GPU's own time for a frame: two timestamp queries around the frame's commands, resolved into a
// readback buffer and read once the frame's fence has passed. Off until Create succeeds; a device
// without timestamps leaves it off and the frame goes on without.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>

class GpuFrameTimer {
  public:
    // True when the query heap, the readback buffer and the queue's frequency were all had.
    bool Create(ID3D12Device* device, ID3D12CommandQueue* queue);
    bool Enabled() const { return m_frequency != 0; }
    // First and last commands of a frame's list; nothing when off.
    void Begin(ID3D12GraphicsCommandList* list);
    void End(ID3D12GraphicsCommandList* list);
    // After the frame's fence: the time between the two timestamps.
    void ReadBack();
    // Microseconds of the last frame read back; negative when off or not measured.
    double LastMicroseconds() const { return m_lastMicroseconds; }
    // The last frame's two resolved timestamps, in ticks of Frequency(); zeros when not measured.
    UINT64 LastBeginTicks() const { return m_lastTicks[0]; }
    UINT64 LastEndTicks() const { return m_lastTicks[1]; }
    UINT64 Frequency() const { return m_frequency; }

  private:
    Microsoft::WRL::ComPtr<ID3D12QueryHeap> m_heap;
    Microsoft::WRL::ComPtr<ID3D12Resource> m_readback;
    UINT64 m_frequency = 0;
    bool m_ended = false;
    double m_lastMicroseconds = -1;
    UINT64 m_lastTicks[2] = {};
};
