// The Direct3D 12 interface identifiers that d3dx12.h and the tool name as variables (IID_ID3D12Device
// ...). The Windows SDK's dxguid.lib holds them; MinGW-w64's libdxguid.a predates Direct3D 12, so the
// MinGW build defines them here from DirectX-Headers' declarations.
#define INITGUID
#include <windows.h>
#include <d3d12.h>
