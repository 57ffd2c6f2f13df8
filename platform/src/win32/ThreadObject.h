// The kernel object behind a CreateThread handle: waitable, signalled once the thread has returned.
#pragma once

#include "win32/Event.h"

namespace sw {

class ThreadObject : public KernelObject {
  public:
    void MarkFinished() { m_finished.Set(); }
    bool IsWaitable() const override { return true; }
    DWORD Wait(DWORD milliseconds) override { return m_finished.Wait(milliseconds); }

  private:
    Event m_finished{/*manualReset=*/true, /*initialState=*/false};
};

}  // namespace sw
