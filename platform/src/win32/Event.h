// A Win32 event: manual reset (stays signalled until reset) or auto reset (one wait consumes it).
#pragma once

#include "win32/HandleTable.h"

#include <condition_variable>
#include <mutex>

namespace sw {

class Event : public KernelObject {
  public:
    Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signalled(initialState) {}

    void Set();
    void Reset();
    bool IsWaitable() const override { return true; }
    DWORD Wait(DWORD milliseconds) override;

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};

}  // namespace sw
