// Driver: what happens in time. Vblanks latch presented frames, signal the present and vsync events and
// scan the frame out; frame notifiers tick. Runs on the timing thread.
#include "Driver.h"

#include "ScanoutCrc.h"

#include <cstdio>

namespace sim {

std::optional<Clock::time_point> Driver::AdvanceTime(Clock::time_point now) {
    std::optional<Clock::time_point> next = m_notifiers.Advance(now);
    std::vector<Scanout> scanouts;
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
                Vblank(state, i, scanouts);
            }
            Clock::time_point deadline = state.vblank->Deadline(state.vblanksOfClock + 1);
            if (!next || deadline < *next) {
                next = deadline;
            }
        }
    }
    // Pixels are read without the driver's lock: a present meanwhile must not wait for a checksum.
    for (const Scanout& scanout : scanouts) {
        WriteScanout(scanout);
    }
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

void Driver::Vblank(DisplayState& state, size_t index, std::vector<Scanout>& scanouts) {
    if (state.pending && state.fence->GetCompletedValue() >= state.pending->fenceValue) {
        PendingPresent frame = *state.pending;
        state.pending.reset();
        ++m_counters.shown;
        if (state.presentEvent) {
            SetEvent(state.presentEvent);
        }
        if (m_trace.Enabled()) {
            // Destroying a surface drops its waiting frame, so the surface is still there.
            const Surface& surface = m_surfaces.at(frame.surface);
            scanouts.push_back({index, frame.surface, frame.seq, state.blanked ? nullptr : surface.texture,
                                surface.format, surface.width, surface.height});
        }
    }
    if (state.vsyncEvent) {
        SetEvent(state.vsyncEvent);
    }
}

void Driver::WriteScanout(const Scanout& scanout) {
    std::optional<uint32_t> crc;
    if (scanout.texture) {
        crc = SurfaceCrc(scanout.texture.Get());
    } else if (std::optional<SurfaceFormat> format = SurfaceFormatFromDxgi(scanout.format)) {
        crc = BlackFrameCrc(*format, scanout.width, scanout.height);
    }
    nlohmann::ordered_json fields = {
        {"display", scanout.display}, {"surface", scanout.surface}, {"seq", scanout.seq}, {"crc32", nullptr}};
    if (crc) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", *crc);
        fields["crc32"] = hex;
    }
    m_trace.Write({{"scanout", fields}});
}

}  // namespace sim
