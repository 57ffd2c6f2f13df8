// The software GPU's objects use the platform's COM base; their QueryInterface needs the Direct3D 12
// interface ids.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxguids/dxguids.h>

#include "com/ComObject.h"
