// Why the present-test worker may not render: the display is unplugged, switched off or blanked.
// The reasons are kept apart, so lifting one (a plug, key 1, key 4) does not hide another that still
// holds; g_displayPaused is up while any of them holds. The console and the hot-plug callback set
// them; the worker rests in waitWhileDisplayPaused until none holds.
#pragma once

#include <atomic>
#include <cstdint>

// Set while the display is off, blanked or unplugged; the worker renders nothing meanwhile.
extern std::atomic<bool> g_displayPaused;

enum class PauseReason : uint32_t {
    Unplugged = 1u << 0,
    SwitchedOff = 1u << 1,
    Blanked = 1u << 2,
};

// Raises (`holds`) or lifts one reason and updates g_displayPaused; wakes a resting worker when the
// last reason is lifted.
void setPauseReason(PauseReason reason, bool holds);
// Rests while the display is paused, at most `timeoutMs` (so a waiting worker still sees its quit
// flag); returns as soon as the pause lifts.
void waitWhileDisplayPaused(uint32_t timeoutMs);
