// Linux stand-in for <dxgi.h>: the adapter and factory interfaces the tool and the driver use.
// Method order follows the COM vtables of the real interfaces.
#pragma once

#include <windows.h>
#include <dxgicommon.h>
#include <dxgiformat.h>

// Declares the COM interfaces through which a caller finds display adapters. CreateDXGIFactory1
// hands out a factory, EnumAdapters1 steps through adapters by index from zero until it returns
// DXGI_ERROR_NOT_FOUND, and GetDesc1 fills a caller-supplied struct with an adapter's identity and
// memory sizes. Interface pointers returned through out parameters carry a reference that the
// caller must release.
#define DXGI_MAX_ADAPTER_DESCRIPTION 128

typedef struct DXGI_ADAPTER_DESC {
    WCHAR Description[DXGI_MAX_ADAPTER_DESCRIPTION];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
} DXGI_ADAPTER_DESC;

// Bit values for DXGI_ADAPTER_DESC1::Flags, so test them with & rather than ==.
typedef enum DXGI_ADAPTER_FLAG {
    DXGI_ADAPTER_FLAG_NONE = 0,
    DXGI_ADAPTER_FLAG_REMOTE = 1,
    DXGI_ADAPTER_FLAG_SOFTWARE = 2,
} DXGI_ADAPTER_FLAG;

// Repeats DXGI_ADAPTER_DESC field for field and appends Flags. The two structs are unrelated
// types, so a change to the shared fields has to be made in both.
typedef struct DXGI_ADAPTER_DESC1 {
    WCHAR Description[DXGI_MAX_ADAPTER_DESCRIPTION];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    UINT Flags;
} DXGI_ADAPTER_DESC1;

// Forward declarations suffice because the methods below only pass pointers to these types.
interface IDXGIOutput;
interface IDXGISwapChain;
struct DXGI_SWAP_CHAIN_DESC;

// These four methods follow IUnknown's three in the vtable of adapters and factories alike, so
// adding or moving one shifts every derived slot.
MIDL_INTERFACE("aec22fb8-76f3-4639-9be0-28eb43a67a2e")
IDXGIObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID name, UINT dataSize, const void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID name, UINT * dataSize, void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) = 0;
};
// Ties the IID to the type for __uuidof, and must match the string above. The last eight bytes are
// listed singly: 9be0-28eb43a67a2e becomes 0x9b, 0xe0, 0x28 and so on.
__CRT_UUID_DECL(IDXGIObject, 0xaec22fb8, 0x76f3, 0x4639, 0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6, 0x7a, 0x2e)

MIDL_INTERFACE("2411e7e1-12ac-4ccf-bd14-9798e8534dc0")
IDXGIAdapter : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT output, IDXGIOutput * *ppOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC * desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID interfaceName,
                                                            LARGE_INTEGER * umdVersion) = 0;
};
__CRT_UUID_DECL(IDXGIAdapter, 0x2411e7e1, 0x12ac, 0x4ccf, 0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53, 0x4d, 0xc0)

MIDL_INTERFACE("29038f61-3839-4626-91fd-086879011a05")
IDXGIAdapter1 : public IDXGIAdapter {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1 * desc) = 0;
};
__CRT_UUID_DECL(IDXGIAdapter1, 0x29038f61, 0x3839, 0x4626, 0x91, 0xfd, 0x08, 0x68, 0x79, 0x01, 0x1a, 0x05)

MIDL_INTERFACE("7b7166ec-21c7-44ae-b21a-c9ae321ae369")
IDXGIFactory : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter * *ppAdapter) = 0;
    virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND * window) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown * device, DXGI_SWAP_CHAIN_DESC * desc,
                                                      IDXGISwapChain * *swapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE module, IDXGIAdapter * *ppAdapter) = 0;
};
__CRT_UUID_DECL(IDXGIFactory, 0x7b7166ec, 0x21c7, 0x44ae, 0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69)

MIDL_INTERFACE("770aae78-f26f-4dba-a829-253c83d1b387")
IDXGIFactory1 : public IDXGIFactory {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT adapter, IDXGIAdapter1 * *ppAdapter) = 0;
    virtual BOOL STDMETHODCALLTYPE IsCurrent() = 0;
};
// IsCurrent returns a BOOL, not an HRESULT: SUCCEEDED would accept FALSE, since that is 0.
__CRT_UUID_DECL(IDXGIFactory1, 0x770aae78, 0xf26f, 0x4dba, 0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87)

EXTERN_C HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory);
