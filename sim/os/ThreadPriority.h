// Threads that only watch the panel and hold no surface (the window, the capture writer) run below
// the tool's own: on a busy machine the renderer and the vblank clock get the processor first, and
// the watchers take what is left.
#pragma once

namespace sim {

// Lowers the calling thread's priority as far as an ordinary process may; nothing else changes.
void LowerThisThreadsPriority();

}  // namespace sim
