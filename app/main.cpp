// vrdisptest: exercises head-mounted displays that the GPU driver keeps in direct mode.
#include <windows.h>
#include <objbase.h>
#include <d3d12.h>
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <cstdio>

#include "app/CommandLine.h"
#include "present/ConsoleStop.h"

using Microsoft::WRL::ComPtr;

int main(int argc, char** argv) {
    // The debug layer reports misuse of Direct3D 12 by the renderers; the tool runs without it.
    ComPtr<ID3D12Debug> debugController;
    if (FAILED(D3D12GetDebugInterface(IID_PPV_ARGS(&debugController)))) {
        printf("Failed to initialize DirectX12 debug interface\r\n");
    } else {
        debugController->EnableDebugLayer();
    }

    // The image loader creates its imaging factory through COM.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        printf("Failed to initialize COM library\r\n");
    }

    const int exitCode = runCommandLine(argc, argv);
    // A test that Ctrl-C or a termination request ended has given everything back; the process still
    // ends as an interrupted one does, so that a caller can tell it from a run that finished.
    if (consoleStopRequested()) {
        fflush(stdout);
        fflush(stderr);
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    return exitCode;
}
