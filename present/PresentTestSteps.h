// The driver steps of a present test that do not depend on its renderer.
#pragma once

#include "present/PresentTestRunContext.h"

// Asks the driver for the display's GPU and its DXGI adapter; reports and returns null on failure.
IDXGIAdapter* getDisplayAdapter(const PresentTestNames& names, const DisplayEntry& display);

// Takes the display for `device`; false (reported) unless the driver agreed or only warned about HDCP.
bool acquireDisplay(const PresentTestNames& names, const DisplayEntry& display, IUnknown* device);

// Creates both surfaces; false (reported) when one of them could not be created.
bool createSurfaces(const PresentTestNames& names, PresentTestContext& context);

// Sets the mode, once more as a version-1 record if the driver asks for it; false (reported) on failure.
bool setMode(const PresentTestNames& names, PresentTestContext& context);

enum class CurrentModeResult { Printed, NotAvailable, Failed };
// Reads back and prints the mode in use. Failed: the version-1 query failed (reported).
CurrentModeResult printCurrentMode(const PresentTestNames& names, PresentTestContext& context,
                                   uint32_t modeIndex);

// Destroys the surfaces, gives back the event registrations and releases the display. A step the
// driver refuses is reported and the rest are still tried; the result is then false.
bool tearDown(const PresentTestNames& names, PresentTestContext& context);

// The closing line, printed only by a test that ran to its end and gave everything back.
void printTestFinished();
