/*
 * Runs one render case from start to finish and passes the wanted frames to the caller. DrawCase
 * builds the renderer that the scene kind calls for and gives it to Draw, which creates the
 * targets on that renderer's own device, hands them in, initialises and then renders frame by
 * frame. Each listed frame is read back from the target at the present index and given to `keep`.
 * A false from any step, `keep` included, ends the case.
 */
#include "SceneDrawing.h"

#include <d3dx12.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <cstdio>
#include <memory>

#include "render/D3D12RenderImage.h"
#include "render/D3D12RenderVs.h"
#include "render/D3D12Renderer.h"
#include "render/GpuFrameTimer.h"

using Microsoft::WRL::ComPtr;

namespace rendercheck {

namespace {

// As many targets as the driver hands the present tests.
constexpr UINT kTargetCount = 3;

// The DSC test's start colour for the scene, 0x00RRGGBB, turned into channels as the tool does.
constexpr uint32_t kDscColor = 0x00336699;

// Divides in double and rounds to float once, at the end. For 0x00336699 the shifts 16, 8 and 0
// pick 51, 102 and 153, giving 0.2, 0.4 and 0.6.
float Channel(uint32_t color, int shift) {
    return static_cast<float>(static_cast<float>((color >> shift) & 0xFF) / 255.0);
}

// `resources` owns the targets; `pointers` holds the same ones as the plain array that
// HandInRenderTargets takes, valid only while `resources` lives.
struct Targets {
    ComPtr<ID3D12Resource> resources[kTargetCount];
    ID3D12Resource* pointers[kTargetCount] = {};
};

// Each target has one mip level and one sample, and starts in the PRESENT state, which ReadBack
// also expects. On a failure the targets already made are released with `targets`.
bool CreateTargets(ID3D12Device* device, const RenderCase& renderCase, Targets* targets) {
    const CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_DEFAULT);
    const CD3DX12_RESOURCE_DESC desc =
        CD3DX12_RESOURCE_DESC::Tex2D(renderCase.format, renderCase.width, renderCase.height, 1, 1, 1, 0,
                                     D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    for (UINT i = 0; i < kTargetCount; ++i) {
        const HRESULT hr =
            device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_PRESENT,
                                            nullptr, IID_PPV_ARGS(&targets->resources[i]));
        if (FAILED(hr)) {
            fprintf(stderr, "render check: creating a %ux%u target of format %u failed with 0x%08lx\n",
                    renderCase.width, renderCase.height, renderCase.formatCode,
                    static_cast<unsigned long>(hr));
            return false;
        }
        targets->pointers[i] = targets->resources[i].Get();
    }
    return true;
}

// The timestamps the frame timer resolved for the frame just drawn: both set, the end after the
// beginning, the beginning after the previous frame's end (`previousEnd`, updated).
bool TimestampsSane(const GpuFrameTimer& timer, const RenderCase& renderCase, UINT frame,
                    UINT64* previousEnd) {
    const UINT64 begin = timer.LastBeginTicks();
    const UINT64 end = timer.LastEndTicks();
    // `previousEnd` is 0 before the first frame, so that frame passes the last test with any
    // nonzero beginning. Afterwards a beginning of 400 against a previous end of 500 fails.
    const bool sane = timer.Frequency() != 0 && begin != 0 && end > begin && begin > *previousEnd;
    if (!sane) {
        fprintf(stderr,
                "render check: %s frame %u: timestamps %llu to %llu, the previous frame's end %llu, "
                "frequency %llu\n",
                renderCase.scene.c_str(), frame, static_cast<unsigned long long>(begin),
                static_cast<unsigned long long>(end), static_cast<unsigned long long>(*previousEnd),
                static_cast<unsigned long long>(timer.Frequency()));
    }
    *previousEnd = end;
    return sane;
}

// Hands targets in, initialises the renderer on them, then renders and keeps the listed frames.
// `beforeFrame(n)` runs before frame n is drawn.
template <typename Renderer>
bool Draw(Renderer& renderer, const RenderCase& renderCase,
          const std::function<bool(UINT, const FrameTexels&)>& keep,
          const std::function<void(UINT)>& beforeFrame) {
    Targets targets;
    if (!CreateTargets(renderer.GetDevice().Get(), renderCase, &targets))
        return false;
    // The targets go in before Initialize, which is given the same count and format they were
    // created with.
    renderer.HandInRenderTargets(kTargetCount, targets.pointers);
    if (!renderer.Initialize(kTargetCount, nullptr, renderCase.format)) {
        fprintf(stderr, "render check: the renderer could not be initialised for %s\n",
                renderCase.scene.c_str());
        return false;
    }
    if (renderCase.timed && !renderer.EnableGpuFrameTimer()) {
        fprintf(stderr, "render check: the device gave %s no timestamp queries\n", renderCase.scene.c_str());
        return false;
    }
    UINT64 previousEnd = 0;
    size_t next = 0;
    // Counts every frame drawn, while `next` points at the listed frame awaited. With {1, 2, 3,
    // 250}, frames 4 to 249 are rendered but not read back, and the loop ends after 250. The list
    // must ascend without duplicates, because a number already passed would not match as the count
    // goes up. An empty list draws nothing and succeeds.
    for (UINT frame = 1; next < renderCase.frames.size(); ++frame) {
        beforeFrame(frame);
        renderer.Render();
        // Checked before unlisted frames are skipped, so every rendered frame of a timed case is
        // covered and `previousEnd` always belongs to the frame directly before.
        if (renderCase.timed && !TimestampsSane(renderer.GetGpuFrameTimer(), renderCase, frame, &previousEnd))
            return false;
        if (frame != renderCase.frames[next])
            continue;
        ++next;
        // The present index is asked for after Render and picks the target to read. `texels` is
        // fresh for each kept frame, and `keep` gets it only when the read-back succeeded.
        FrameTexels texels;
        if (!ReadBack(renderer.GetDevice().Get(), renderer.GetCommandQueue().Get(),
                      targets.pointers[renderer.GetPresentIndex()], &texels) ||
            !keep(frame, texels))
            return false;
    }
    return true;
}

}  // namespace

bool DrawCase(IDXGIAdapter* adapter, const RenderCase& renderCase, const std::wstring& pictureFolder,
              const std::function<bool(UINT frame, const FrameTexels& texels)>& keep) {
    const auto nothing = [](UINT) {};
    switch (renderCase.kind) {
        case SceneKind::Triangle: {
            D3D12Renderer renderer(adapter);
            return Draw(renderer, renderCase, keep, nothing);
        }
        case SceneKind::Dsc: {
            D3D12Renderer renderer(adapter);
            // The colour is set before Draw, so it is in place when the renderer is initialised
            // and for frame 1.
            renderer.SetBackgroundColor(Channel(kDscColor, 16), Channel(kDscColor, 8), Channel(kDscColor, 0));
            return Draw(renderer, renderCase, keep, nothing);
        }
        case SceneKind::Stripes: {
            D3D12RenderVs renderer(adapter);
            return Draw(renderer, renderCase, keep, nothing);
        }
        case SceneKind::Image: {
            D3D12RenderImage renderer(adapter, (pictureFolder + renderCase.picture).c_str());
            const std::wstring next =
                renderCase.nextPicture.empty() ? L"" : pictureFolder + renderCase.nextPicture;
            // The hook holds references to `renderer` and `next`, which both outlive the Draw
            // call. It runs before each frame, so frame 1 still shows the first picture and the
            // request goes in just ahead of frame 2. With no second picture it does nothing.
            return Draw(renderer, renderCase, keep, [&renderer, &next](UINT frame) {
                if (frame == 2 && !next.empty())
                    renderer.SetImageFile(next.c_str());
            });
        }
    }
    // Reached only when `kind` holds none of the enumerators, since each case above returns.
    return false;
}

}  // namespace rendercheck
