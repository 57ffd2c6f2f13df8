// A Win32 event: manual reset (stays signalled until reset) or auto reset (one wait consumes it).
#pragma once

#include "win32/HandleTable.h"

#include <condition_variable>
#include <mutex>

namespace sw {

class Event : public KernelObject {
  public:
    Event(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}

    void Set();
    void Reset();
    bool IsWaitable() const override { return true; }
    DWORD Wait(DWORD milliseconds) override;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool signalled_;
};

}  // namespace sw
