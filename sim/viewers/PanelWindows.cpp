#include "sim/viewers/PanelWindows.h"

#include "sim/os/Environment.h"
#include "sim/os/ThreadPriority.h"
#include "sim/viewers/FrameRgb.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace sim {
namespace {

// Windows fit in this box (a panel is often larger than the desktop); smaller panels are shown 1:1.
constexpr int kMaxWidth = 1280, kMaxHeight = 800;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The window's whole drawable area in SDL's own 32-bit format: the frame is scaled into it, so
    // that the renderer only copies it 1:1.
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // of the texture
    std::string title;
    bool lit = false;   // as last drawn
    bool dirty = true;  // to be drawn again even without a new frame (opened, exposed, resized)

    ~Window() {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }
};

void FitSize(uint32_t width, uint32_t height, int& w, int& h) {
    const double scale = std::min({1.0, double(kMaxWidth) / width, double(kMaxHeight) / height});
    w = std::max(1, int(width * scale + 0.5));
    h = std::max(1, int(height * scale + 0.5));
}

std::unique_ptr<Window> OpenWindow(size_t index, const DisplaySnapshot& display) {
    auto window = std::make_unique<Window>();
    int w = 640, h = 360;
    if (display.mode) {
        FitSize(display.mode->width, display.mode->height, w, h);
    }
    // Cascaded from the top left corner, the first display's window exactly there.
    const int at = int(index) * 40;
    window->window = SDL_CreateWindow("zvapi-sim", at, at, w, h, SDL_WINDOW_RESIZABLE);
    if (!window->window)
        return nullptr;
    window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    if (!window->renderer)
        return nullptr;
    return window;
}

std::string Title(size_t index, const DisplaySnapshot& display, uint64_t shown) {
    char text[256];
    if (display.mode) {
        const ModeConfig& mode = *display.mode;
        std::snprintf(text, sizeof text,
                      "zvapi-sim display %zu (0x%08X): %s, %ux%u @ %.6g Hz format %u, frame %llu", index,
                      display.displayId, StateName(display), mode.width, mode.height,
                      double(mode.refreshNumerator) / std::max(1u, mode.refreshDenominator), mode.format,
                      static_cast<unsigned long long>(shown));
    } else {
        std::snprintf(text, sizeof text, "zvapi-sim display %zu (0x%08X): %s, no mode, frame %llu", index,
                      display.displayId, StateName(display), static_cast<unsigned long long>(shown));
    }
    return text;
}

// A texture of the window's drawable size (made again when that changes); false without one.
bool FitTexture(Window& window) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(window.renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    if (window.texture && w == window.width && h == window.height)
        return true;
    if (window.texture)
        SDL_DestroyTexture(window.texture);
    // No alpha in the format: the copy to the window is then a plain copy, never a blend.
    window.texture =
        SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    window.width = w;
    window.height = h;
    if (window.texture)
        SDL_SetTextureBlendMode(window.texture, SDL_BLENDMODE_NONE);
    return window.texture != nullptr;
}

// The frame letterboxed into the window, or black for no frame (the panel off, blanked or unplugged,
// or pixels that could not be read).
void Draw(Window& window, const ScanoutFrame* frame) {
    bool drawn = false;
    void* rows = nullptr;
    int pitch = 0;
    if (frame && FitTexture(window) && SDL_LockTexture(window.texture, nullptr, &rows, &pitch) == 0) {
        drawn = FrameToXrgbFit(*frame, static_cast<uint8_t*>(rows), size_t(pitch), uint32_t(window.width),
                               uint32_t(window.height));
        SDL_UnlockTexture(window.texture);
    }
    if (drawn) {
        SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
        SDL_RenderClear(window.renderer);
    }
    SDL_RenderPresent(window.renderer);
}

std::chrono::nanoseconds RefreshPeriod(const std::vector<DisplaySnapshot>& displays) {
    double fastest = 60.0;  // before any mode is set
    bool any = false;
    for (const DisplaySnapshot& display : displays) {
        if (display.acquired && display.mode && display.mode->refreshNumerator) {
            const double rate =
                double(display.mode->refreshNumerator) / std::max(1u, display.mode->refreshDenominator);
            fastest = any ? std::max(fastest, rate) : rate;
            any = true;
        }
    }
    return std::chrono::nanoseconds(int64_t(1e9 / fastest));
}

}  // namespace

PanelWindows::PanelWindows(Snapshots snapshots, Report report)
    : m_snapshots(std::move(snapshots)), m_report(std::move(report)), m_thread([this] { Run(); }) {}

PanelWindows::~PanelWindows() {
    Stop();
}

void PanelWindows::OnScanout(const ScanoutFrame& frame) {
    if (m_unavailable) {
        return;
    }
    const uint64_t shown = ++m_shown[frame.display];
    // The window thread holds the lock only for a moment, but at its low priority a busy machine may
    // keep it off the processor meanwhile: then this frame is not offered, and the scan-out goes on.
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;
    }
    Slot& slot = m_slots[frame.display];
    slot.shown = shown;
    if (!slot.fresh && slot.frame.CopyFrom(frame)) {
        slot.fresh = true;  // the window thread takes it at its next redraw
    }
}

void PanelWindows::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void PanelWindows::Run() {
    LowerThisThreadsPriority();
    // The tool's own signal handling stays as it is.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's own software renderer: no OpenGL driver to load into the tool's process (a software GL
    // starts a compiler and threads of its own, and cannot be torn down while the process exits).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A display server, not a console framebuffer; and only one the environment names, so that no
    // client library gets to print its own complaint about a missing one.
    std::string drivers;
    if (GetEnv("DISPLAY"))
        drivers = "x11";
    if (GetEnv("WAYLAND_DISPLAY"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty() && !GetEnv("SDL_VIDEODRIVER")) {
        m_unavailable = true;
        m_report(
            "zvapi-sim: ZVAPI_SIM_VIEW: no display server (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "running without the panel window");
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        m_unavailable = true;
        m_report(std::string("zvapi-sim: ZVAPI_SIM_VIEW: no display server (") + SDL_GetError() +
                 "); running without the panel window");
        return;
    }
    {
        std::map<size_t, std::unique_ptr<Window>> windows;
        std::map<size_t, Slot> taken;  // the frames taken from the slots; their room goes back there
        std::vector<DisplaySnapshot> displays = m_snapshots();
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                // No more than one redraw per panel period, whatever the frames' rate.
                next = std::max(next + RefreshPeriod(displays), std::chrono::steady_clock::now());
                m_changed.wait_until(lock, next, [this] { return m_stop; });
                if (m_stop)
                    break;
                for (auto& [index, slot] : m_slots) {
                    Slot& mine = taken[index];
                    mine.shown = slot.shown;
                    mine.fresh = slot.fresh;
                    if (slot.fresh) {
                        std::swap(mine.frame, slot.frame);
                        slot.fresh = false;
                    }
                }
            }
            displays = m_snapshots();  // the driver's lock, never with ours held
            for (size_t i = 0; i < displays.size(); ++i) {
                const DisplaySnapshot& display = displays[i];
                auto found = windows.find(i);
                if (!display.acquired) {
                    if (found != windows.end())
                        windows.erase(found);
                    continue;
                }
                if (found == windows.end()) {
                    std::unique_ptr<Window> opened = OpenWindow(i, display);
                    if (!opened)
                        continue;
                    found = windows.emplace(i, std::move(opened)).first;
                }
                Window& window = *found->second;
                Slot& frame = taken[i];
                const std::string title = Title(i, display, frame.shown);
                if (title != window.title) {
                    SDL_SetWindowTitle(window.window, title.c_str());
                    window.title = title;
                }
                // Off, blanked or unplugged, the panel shows black.
                const bool lit = display.connected && display.poweredOn && !display.blanked;
                if (frame.fresh || lit != window.lit || window.dirty) {
                    // The last frame taken stays in `taken`: a resized window shows it again.
                    const ScanoutFrame shown = frame.frame.Frame();
                    Draw(window, lit ? &shown : nullptr);
                    window.lit = lit;
                    window.dirty = false;
                }
            }
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                // Closing a window does not end the run; the window goes with the display's release.
                if (event.type == SDL_WINDOWEVENT) {
                    for (auto& [index, window] : windows) window->dirty = true;
                }
            }
        }
    }
    SDL_Quit();
}

}  // namespace sim
