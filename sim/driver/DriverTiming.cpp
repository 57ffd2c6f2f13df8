// Driver: what happens in time. Vblanks latch presented frames, signal the present and vsync events and
// hand the frame to the scan-out thread; frame notifiers tick. Runs on the timing thread.
#include "sim/driver/Driver.h"

namespace sim {

std::optional<Clock::time_point> Driver::AdvanceTime(Clock::time_point now) {
    std::optional<Clock::time_point> next = m_notifiers.Advance(now);
    std::vector<Latched> latched;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_displays.size(); ++i) {
            DisplayState& state = m_displays[i];
            if (!state.vblank) {
                continue;
            }
            // Vblanks missed while the driver was held up are counted but handled as one.
            uint64_t count = state.vblank->CountAt(now);
            if (count > state.vblanksOfClock) {
                m_counters.vblanks += count - state.vblanksOfClock;
                state.vblanksOfClock = count;
                Vblank(state, i, state.vblank->Deadline(count), latched);
            }
            Clock::time_point deadline = state.vblank->Deadline(state.vblanksOfClock + 1);
            if (!next || deadline < *next) {
                next = deadline;
            }
        }
    }
    // Pixels are held without the driver's lock, and read on the scan-out thread: neither a present
    // nor the next vblank waits for a checksum.
    HandOverScanouts(latched);
    return next;
}

void Driver::UpdateVblanks(DisplayState& state, size_t index, Clock::time_point now) {
    bool run = state.device && state.connected && state.poweredOn && state.currentMode;
    if (run && !state.vblank) {
        const ModeConfig& mode = m_config.displays[index].modes[*state.currentMode];
        state.vblank.emplace(now, mode.refreshNumerator, mode.refreshDenominator);
        state.vblanksOfClock = 0;
    } else if (!run && state.vblank) {
        state.vblank.reset();
        DiscardPending(state);
    }
}

void Driver::ReplacePending(DisplayState& state) {
    if (state.pending) {
        ++m_counters.dropped;
        state.pending.reset();
    }
}

void Driver::DiscardPending(DisplayState& state) {
    if (state.pending) {
        ReplacePending(state);
        if (state.presentEvent) {
            SetEvent(state.presentEvent);
        }
    }
}

void Driver::Vblank(DisplayState& state, size_t index, Clock::time_point at, std::vector<Latched>& latched) {
    if (state.pending && state.fence->GetCompletedValue() >= state.pending->fenceValue) {
        PendingPresent frame = *state.pending;
        state.pending.reset();
        ++m_counters.shown;
        if (state.presentEvent) {
            SetEvent(state.presentEvent);
        }
        if (m_scanout->HasSinks()) {
            // Destroying a surface drops its waiting frame, so the surface is still there.
            const Surface& surface = m_surfaces.at(frame.surface);
            ScanoutFrame shown;
            shown.display = index;
            shown.surface = frame.surface;
            shown.seq = frame.seq;
            shown.latchedAt = at;
            shown.format = surface.format;
            shown.width = surface.width;
            shown.height = surface.height;
            shown.blanked = state.blanked;
            latched.push_back({shown, state.blanked ? nullptr : surface.texture});
        }
    }
    if (state.vsyncEvent) {
        SetEvent(state.vsyncEvent);
    }
}

void Driver::HandOverScanouts(std::vector<Latched>& latched) {
    for (ID3D12Resource* done : m_scanout->TakeFinished()) {
        m_holds.Release(done);
    }
    for (Latched& frame : latched) {
        std::optional<SwPixels> pixels;
        if (frame.texture) {
            pixels = m_holds.Hold(frame.texture.Get());
        }
        m_scanout->Post(frame.frame, pixels, pixels ? frame.texture.Get() : nullptr);
    }
}

void Driver::FinishScanouts() {
    m_scanout->WaitIdle();
    for (ID3D12Resource* done : m_scanout->TakeFinished()) {
        m_holds.Release(done);
    }
    m_holds.ReleaseAll();
}

}  // namespace sim
