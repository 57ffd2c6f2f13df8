// The vertical stripe pattern present test.
#include "present/PresentTestEntries.h"

#include "present/PresentTestLifecycle.h"
#include "render/D3D12RenderVs.h"

namespace {

constexpr PresentTestNames kVsPatternNames = {
    "derudiZivuVsPattern", "derudiZivuVsPattern::<lambda_1>::operator ()", ">>Vertical Stripe Pattern<<\n\n"};

}  // namespace

bool derudiZivuVsPattern(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                         const DscConfig& dscConfig) {
    // Only the renderer factory is set. The other members keep their defaults: no step before the
    // first frame, background colour 0, and an empty consoleExtras, for which runPresentTest hands
    // the console a null pointer and so no extra keys.
    PresentTestVariant<D3D12RenderVs> variant;
    variant.createRenderer = [](IDXGIAdapter* adapter) { return std::make_unique<D3D12RenderVs>(adapter); };
    return runPresentTest(kVsPatternNames, {displayIndex, modeIndex, queued, notify, &dscConfig}, variant);
}
