/*
 * Carries out the driver-facing steps of a present test, from finding the adapter to giving the
 * display back, and reports failures under the test's name. The steps share one
 * PresentTestContext: createSurfaces fills its surface slots, setMode and printCurrentMode may
 * change its modeDesc, and tearDown empties the slots again. runPresentTest calls them in the
 * order they stand here. Once the display is acquired, tearDown runs even if a step in between
 * failed, and a zero slot tells it there is nothing to destroy.
 */
#include "present/PresentTestSteps.h"

#include <cstdio>
#include <cstring>

#include "display/ModeEnumeration.h"
#include "display/VendorSelection.h"
#include "display/Zvapi.h"

// The caller owns the one reference on the returned adapter; runPresentTest takes it over with
// Attach, which adds none.
IDXGIAdapter* getDisplayAdapter(const PresentTestNames& names, const DisplayEntry& display) {
    ZvPhysicalGpuHandle physicalGpu = 0;
    ZvStatus status = zvGetGpuFromDisplayId(display.displayId, &physicalGpu);
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to get GPU handle with error=0x%x.\n", names.test, status);
        return nullptr;
    }
    IDXGIAdapter* adapter = nullptr;
    status = zvGetGpuAdapter(physicalGpu, &adapter);
    if (status != ZV_OK || adapter == nullptr) {
        fprintf(stderr, "%s: Failed to get adapter with error=0x%x.\n", names.test, status);
        // A failing status may still come with an adapter; its reference is dropped here because
        // the caller only sees null.
        if (adapter != nullptr)
            adapter->Release();
        return nullptr;
    }
    return adapter;
}

bool acquireDisplay(const PresentTestNames& names, const DisplayEntry& display, IUnknown* device) {
    const ZvStatus status = dmAcquireDisplay(g_vendorId, device, &display);
    // Disabled HDCP is reported but counts as success, so the test goes on with the display held.
    if (status == ZV_STATUS_HDCP_DISABLED) {
        fprintf(stderr, "%s: HDCP is disabled for the GPU\n", names.test);
    } else if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to acquire display access with error=0x%x.\n", names.test, status);
        return false;
    }
    return true;
}

// Stops at the first refusal and leaves earlier surfaces in the context: if the second one fails,
// slot 0 keeps its handle for tearDown and slot 1 is zero. The surfaces are made from the
// requested modeDesc, so this has to run before printCurrentMode overwrites it.
bool createSurfaces(const PresentTestNames& names, PresentTestContext& context) {
    for (int i = 0; i < kSurfaceCount; ++i) {
        if (dmCreateSurface(&context.display, &context.modeDesc, &context.surfaces[i],
                            &context.sharedHandles[i]) != ZV_OK) {
            // A surface the driver refused is not ours to destroy.
            context.surfaces[i] = 0;
            // Intended: the line reports E_OUTOFMEMORY whatever the driver answered, as the tool's
            // documented output does; the driver's status is in its trace.
            const HRESULT surfaceResult = E_OUTOFMEMORY;
            fprintf(stderr, "%s: Failed to create private surface with hr=0x%x.\n", names.test,
                    static_cast<uint32_t>(surfaceResult));
            return false;
        }
    }
    return true;
}

bool setMode(const PresentTestNames& names, PresentTestContext& context) {
    ZvStatus status = dmSetMode(&context.display, &context.modeDesc);
    if (status == ZV_STATUS_VERSION_NOT_SUPPORTED) {
        printf("%s: Using version 1 for ZV_DIRECT_MODE_INFO\n", names.test);
        // A version-1 record ends before the DSC fields, so the retry asks for the mode without them.
        context.modeDesc.version = ZV_DIRECT_MODE_INFO_VER1;
        status = dmSetMode(&context.display, &context.modeDesc);
    }
    // Checked after the retry, so the tolerance for disabled HDCP covers the answer to either
    // attempt.
    if (status == ZV_STATUS_HDCP_DISABLED) {
        fprintf(stderr, "%s: HDCP is disabled for the GPU\n", names.test);
        status = ZV_OK;
    }
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to set mode with error=0x%x.\n", names.test, status);
        return false;
    }
    return true;
}

// Replaces the requested mode in the context with the one the driver reports, so code that reads
// modeDesc later, such as the worker, no longer sees the request. Failed comes only from the
// version 1 query and makes runPresentTest end the test; after NotAvailable it carries on.
CurrentModeResult printCurrentMode(const PresentTestNames& names, PresentTestContext& context,
                                   uint32_t modeIndex) {
    constexpr uint32_t kCurrentModeOnly = 1;
    ZV_DIRECT_MODE_INFO& modeDesc = context.modeDesc;
    uint32_t modeCount = 1;
    memset(&modeDesc, 0, sizeof(modeDesc));
    modeDesc.version = ZV_DIRECT_MODE_INFO_VER2;
    ZvStatus status = dmGetModes(&context.display, &modeCount, &modeDesc, kCurrentModeOnly);
    if (status == ZV_STATUS_VERSION_NOT_SUPPORTED) {
        // The older layout needs a record of its own. Its fields are copied over one by one below,
        // and whatever is not copied stays zero from the memset.
        ZV_DIRECT_MODE_INFO_V1 modeDesc_v1 = {};
        memset(&modeDesc, 0, sizeof(modeDesc));
        modeDesc_v1.version = ZV_DIRECT_MODE_INFO_VER1;
        // The count is passed by address, so it is set again in case the first query changed it.
        modeCount = 1;
        status = dmGetModes(&context.display, &modeCount, &modeDesc_v1, kCurrentModeOnly);
        if (status != ZV_OK) {
            fprintf(stderr, "%s: Failed to query for mode descriptions with error=0x%x\n", names.test,
                    status);
            return CurrentModeResult::Failed;
        }
        printf("%s: Using version 1 for ZV_DIRECT_MODE_INFO\n", names.test);
        modeDesc.width = modeDesc_v1.width;
        modeDesc.height = modeDesc_v1.height;
        modeDesc.refreshRate1 = modeDesc_v1.refreshRate1;
        modeDesc.refreshRate2 = modeDesc_v1.refreshRate2;
        modeDesc.format = modeDesc_v1.format;
        modeDesc.scanline = modeDesc_v1.scanline;
        modeDesc.scaling = modeDesc_v1.scaling;
    } else if (status != ZV_OK) {
        // The test goes on without the mode's lines.
        fprintf(stderr, "%s: Failed to query for the current mode with error=0x%x\n", names.test, status);
        return CurrentModeResult::NotAvailable;
    }
    printf("  Actual mode currently used:\n");
    printMode(modeIndex, modeDesc);
    printf("\n");
    return CurrentModeResult::Printed;
}

// The worker must have been joined before this, since it presents to these surfaces. Surfaces and
// callbacks are given back while the display is still held, and the display goes last. A single
// failed step makes the result false, and runPresentTest then leaves out the closing line.
bool tearDown(const PresentTestNames& names, PresentTestContext& context) {
    // Every step is tried even after one fails, so one refusal does not leave the rest held.
    bool ok = true;
    for (int i = 0; i < kSurfaceCount; ++i) {
        if (context.surfaces[i] == 0)
            continue;
        const ZvStatus status = dmDestroySurface(&context.display, context.surfaces[i]);
        if (status != ZV_OK) {
            fprintf(stderr, "%s: Failed to Destroy Surface. Error: 0x%x\n", names.test, status);
            ok = false;
        }
        // Cleared even when the driver refused, so a second call would not try this surface again.
        context.surfaces[i] = 0;
    }
    if (!derudiZivuUnregisterEventCallbacks(context.eventHandle))
        ok = false;
    const ZvStatus status = dmReleaseDisplay(g_vendorId, &context.display);
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to release display access with status=0x%x.\n", names.test, status);
        ok = false;
    }
    return ok;
}

// Reached only after a complete teardown and with g_rendererFailed unset, so this line marks a run
// that ended normally.
void printTestFinished() {
    printf("ZOROVO DerudiZivu VR - present test finished.\n");
}
