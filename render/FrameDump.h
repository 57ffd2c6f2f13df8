// The frame dump: one render target, read back through Direct3D 11 on 12, written as a BMP file.
#pragma once

#include <windows.h>
#include <d3d12.h>

// Writes `renderTarget`, which must be in the PRESENT state with no GPU work pending on it, to
// `fileName`. The copy runs on `queue`, the queue that renders into the target. Returns true when the
// whole file was written. A file that cannot be opened or written prints
// "<functionName>: Failed to open|write frame dump file <fileName>: <reason>\n" on standard error and
// returns false, removing a file that could not be written whole; any other failure prints
// "<functionName>: Failed to <step>. Aborting frame dump." (no line end), leaves the file empty and
// returns false.
bool DumpRenderTargetToBMP(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* renderTarget,
                           const char* fileName, const char* functionName);
