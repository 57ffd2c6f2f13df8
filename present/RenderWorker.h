// The render-and-present worker of a present test: renders a frame, dumps it when asked, presents it
// through the driver and waits for the driver's event before the next one.
#pragma once

#include <windows.h>

#include <cstdio>
#include "display/DisplayPause.h"
#include "present/PresentTestGlobals.h"
#include "display/Zvapi.h"
#include "present/ConsoleStop.h"
#include "present/FrameNotifier.h"
#include "present/PresentTestRunContext.h"
#include "present/FrameTimingLog.h"

template <typename Renderer>
class RenderWorker {
  public:
    // `beforeFirstFrame` runs once on the worker after the renderer is initialised (the DSC test's
    // start colour); it may be null.
    RenderWorker(const PresentTestNames& names, PresentTestContext& context, Renderer& renderer, bool queued,
                 bool notify, void (*beforeFirstFrame)(Renderer&, uint32_t), uint32_t backgroundColor)
        : m_names(names),
          m_context(context),
          m_renderer(renderer),
          m_queued(queued),
          m_notify(notify),
          m_beforeFirstFrame(beforeFirstFrame),
          m_backgroundColor(backgroundColor) {}

    void operator()() {
        const bool usingPresentEvent = getWaitEvent();
        FrameNotifier notifier(m_names.worker, m_context.display.displayId);
        if (m_notify && !notifier.Create())
            m_context.bQuit = true;

        if (!m_renderer.Initialize(kSurfaceCount, m_context.sharedHandles, m_context.dxgiFormat)) {
            // Reported by the renderer; nothing will ever be shown, so the test ends by itself and tears
            // down as after q, without waiting for the operator's next key.
            g_rendererFailed = true;
            m_context.bQuit = true;
            endConsoleWait();
        } else if (m_beforeFirstFrame != nullptr) {
            m_beforeFirstFrame(m_renderer, m_backgroundColor);
        }
        // One test per process: the flag says whether this renderer failed.
        if (m_timing.On() && !g_rendererFailed)
            m_timing.Start(m_context.display.displayId, m_context.modeDesc, m_queued, m_notify,
                           m_renderer.EnableGpuFrameTimer());

        while (!m_context.bQuit) {
            // Paused: nothing is rendered or presented until the display is back. Rest meanwhile; the
            // wait ends as soon as the pause lifts, and often enough to see the quit flag.
            if (g_displayPaused) {
                m_timing.SetPaused(true);
                waitWhileDisplayPaused(kPausedRecheckMs);
                continue;
            }
            m_timing.SetPaused(false);
            if (m_notify) {
                notifier.WaitForTick();
                m_timing.Mark(FrameTimingLog::kTickEnd);
            }
            m_timing.Mark(FrameTimingLog::kRenderStart);
            m_renderer.Render();
            m_timing.Mark(FrameTimingLog::kRenderEnd);
            dumpFrameIfRequested();
            const ZvStatus presentStatus = present();
            if (m_notify)
                notifier.AdvancePeriod();
            const bool eventTimedOut = WaitForSingleObject(m_waitEvent, kEventTimeoutMs) == WAIT_TIMEOUT;
            m_timing.Mark(FrameTimingLog::kEventEnd);
            if (eventTimedOut) {
                fprintf(stderr, "%s: Timeout waiting for Present event.\n", m_names.worker);
            }
            m_timing.EndFrame(m_renderer.GetPresentIndex(), presentStatus, eventTimedOut,
                              m_renderer.LastGpuFrameMicroseconds());
            if (m_notify && usingPresentEvent)
                notifier.ResetTick();
        }

        if (m_notify && !notifier.Destroy())
            m_context.bQuit = true;
        m_timing.End();
    }

  private:
    static constexpr DWORD kEventTimeoutMs = 1000;
    static constexpr uint32_t kPausedRecheckMs = 20;

    // The present event paces the frames; without it the vsync event does. True for the present event.
    bool getWaitEvent() {
        if (dmGetPresentEvent(&m_context.display, &m_waitEvent) == ZV_OK)
            return true;
        fprintf(stderr, "%s: Failed to get present event. Attempting using vsync event...\n", m_names.worker);
        m_waitEvent = nullptr;
        const ZvStatus status = dmGetVsyncEvent(&m_context.display, &m_waitEvent);
        if (status != ZV_OK) {
            fprintf(stderr, "%s: Failed to get vsync event with status=0x%x.\n", m_names.worker, status);
            m_waitEvent = nullptr;
            m_context.bQuit = true;
        }
        return false;
    }

    void dumpFrameIfRequested() {
        if (g_dumpFrame <= 0)
            return;
        ++g_frameCounter;
        if (g_frameCounter == g_dumpFrame) {
            m_renderer.WriteRenderTargetToBMP(g_dumpFileName.c_str());
            g_dumpFrame = 0;
        }
    }

    ZvStatus present() {
        // Queued presents hand the driver an open list to record into; it closes and executes it.
        if (m_queued)
            m_renderer.ResetCommandList();
        const uint32_t presentType = m_queued ? ZV_PRESENT_TYPE_QUEUED : ZV_PRESENT_TYPE_EVENT;
        const UINT presentIndex = m_renderer.GetPresentIndex();
        m_timing.Mark(FrameTimingLog::kPresentStart);
        const ZvStatus status =
            dmPresentSurface(&m_context.display, m_context.surfaces[presentIndex], presentType,
                             m_renderer.GetCommandQueue().Get(), m_renderer.GetCommandList().Get());
        m_timing.Mark(FrameTimingLog::kPresentEnd);
        if (status != ZV_OK) {
            fprintf(stderr, "%s: Failed to present surface [%d], with error=0x%x.\n", m_names.worker,
                    presentIndex, status);
        }
        return status;
    }

    const PresentTestNames& m_names;
    PresentTestContext& m_context;
    Renderer& m_renderer;
    const bool m_queued;
    const bool m_notify;
    void (*const m_beforeFirstFrame)(Renderer&, uint32_t);
    const uint32_t m_backgroundColor;
    HANDLE m_waitEvent = nullptr;
    // Off unless VRDISPTEST_TIMING is set.
    FrameTimingLog m_timing;
};
