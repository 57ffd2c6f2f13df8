// Whether the present-test worker may render. The console's keys and the hot-plug callback raise and
// lower one flag: 2, 3 and an unplug raise it; 1, 4 and a plug lower it, whatever else darkened the
// display before (the operator's key overrides, and a present to a display that is off or unplugged
// is the driver's to answer). The worker rests in waitWhileDisplayPaused while it is up.
#pragma once

#include <atomic>
#include <cstdint>

// Set while the display is off, blanked or unplugged; the worker renders nothing meanwhile.
extern std::atomic<bool> g_displayPaused;

// Raises or lowers g_displayPaused; lowering it wakes a resting worker at once.
void setDisplayPaused(bool paused);
// Rests while the display is paused, at most `timeoutMs` (so a waiting worker still sees its quit
// flag); returns as soon as the pause lifts.
void waitWhileDisplayPaused(uint32_t timeoutMs);
