// The Direct3D 12 objects use the platform's COM base (com/ComObject.h); their QueryInterface needs the
// Direct3D 12 interface ids, which this header brings.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxguids/dxguids.h>

#include "com/ComObject.h"
