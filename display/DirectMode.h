#pragma once

// Switches the driver's direct mode on (true) or off for g_vendorId.
bool derudiZivuEnableDisable(bool enable);
