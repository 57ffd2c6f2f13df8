// The kernel object behind a CreateThread handle: waitable, signalled once the thread has returned.
#pragma once

#include "win32/Event.h"

namespace sw {

class ThreadObject : public KernelObject {
  public:
    void MarkFinished() { finished_.Set(); }
    bool IsWaitable() const override { return true; }
    DWORD Wait(DWORD milliseconds) override { return finished_.Wait(milliseconds); }

  private:
    Event finished_{/*manualReset=*/true, /*initialState=*/false};
};

}  // namespace sw
