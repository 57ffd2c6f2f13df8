// Linux stand-in for <d3d11.h>: the Direct3D 11 slice that Direct3D 11-on-12 needs (device, immediate
// context, resources and 2D textures). Method order follows the COM vtables of the real interfaces;
// parameter types the platform never reads are declared only as far as the signatures need them.
#pragma once

#include <windows.h>
#include <d3dcommon.h>
#include <dxgi.h>

// A single choice, not a set of bits: STAGING is 3, the same number as IMMUTABLE and DYNAMIC ORed
// together, so compare these values with == and never with a mask. The choice limits which
// BindFlags and CPUAccessFlags a texture description may carry.
typedef enum D3D11_USAGE {
    D3D11_USAGE_DEFAULT = 0,
    // The contents can only come from the initialData argument at creation, so creating such a
    // texture without it fails.
    D3D11_USAGE_IMMUTABLE = 1,
    // The CPU writes through Map while the GPU only reads; this is the usage that goes with the
    // discard and no-overwrite mappings.
    D3D11_USAGE_DYNAMIC = 2,
    // Serves copies between GPU and CPU and cannot be bound to the pipeline, so BindFlags has to
    // be 0.
    D3D11_USAGE_STAGING = 3,
} D3D11_USAGE;

// One bit per use, ORed together in D3D11_TEXTURE2D_DESC::BindFlags. A texture that is rendered to
// and then sampled needs 0x20 | 0x8 = 0x28.
typedef enum D3D11_BIND_FLAG {
    D3D11_BIND_VERTEX_BUFFER = 0x1,
    D3D11_BIND_INDEX_BUFFER = 0x2,
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_STREAM_OUTPUT = 0x10,
    D3D11_BIND_RENDER_TARGET = 0x20,
    D3D11_BIND_DEPTH_STENCIL = 0x40,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
} D3D11_BIND_FLAG;

// Bits for D3D11_TEXTURE2D_DESC::CPUAccessFlags; both together give 0x30000. The access asked for
// at creation decides which D3D11_MAP modes can succeed later.
typedef enum D3D11_CPU_ACCESS_FLAG {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
} D3D11_CPU_ACCESS_FLAG;

// Values for the mapType argument of ID3D11DeviceContext::Map. READ_WRITE happens to equal READ |
// WRITE, but the later values do not follow that pattern: WRITE_NO_OVERWRITE is 5, so testing it
// with & D3D11_MAP_READ gives 1 and would take a write mapping for a read. Compare with ==.
// Numbering starts at 1, so a zeroed value names no mode.
typedef enum D3D11_MAP {
    D3D11_MAP_READ = 1,
    D3D11_MAP_WRITE = 2,
    D3D11_MAP_READ_WRITE = 3,
    // The previous contents become undefined, so the writer must fill everything that will be read
    // afterwards, not just the part that changed.
    D3D11_MAP_WRITE_DISCARD = 4,
    // The caller promises to leave alone any data that the GPU may still be reading; nothing waits
    // on its behalf.
    D3D11_MAP_WRITE_NO_OVERWRITE = 5,
} D3D11_MAP;

// Goes in the mapFlags argument of Map, not in mapType. With it, a Map that would have to wait for
// the GPU returns DXGI_ERROR_WAS_STILL_DRAWING at once instead of blocking.
typedef enum D3D11_MAP_FLAG { D3D11_MAP_FLAG_DO_NOT_WAIT = 0x100000 } D3D11_MAP_FLAG;

// Bits chosen when a device is created and read back through ID3D11Device::GetCreationFlags. They
// combine with OR: DEBUG with BGRA_SUPPORT is 0x22.
typedef enum D3D11_CREATE_DEVICE_FLAG {
    // The caller guarantees that no two threads call into the device at the same time, because the
    // device then skips its own locking.
    D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D11_CREATE_DEVICE_DEBUG = 0x2,
    D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
} D3D11_CREATE_DEVICE_FLAG;

// What ID3D11Resource::GetType writes. It lets code that holds only the base pointer find out the
// concrete kind before asking for a derived interface: 3 means that QueryInterface for
// ID3D11Texture2D is the right request.
typedef enum D3D11_RESOURCE_DIMENSION {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
} D3D11_RESOURCE_DIMENSION;

// Returned by ID3D11DeviceContext::GetType. Only a deferred context can be turned into a command
// list by FinishCommandList; the immediate one is obtained from GetImmediateContext and submits
// work itself.
typedef enum D3D11_DEVICE_CONTEXT_TYPE {
    D3D11_DEVICE_CONTEXT_IMMEDIATE = 0,
    D3D11_DEVICE_CONTEXT_DEFERRED = 1,
} D3D11_DEVICE_CONTEXT_TYPE;

// Counts as a failure under FAILED() although it only means "try again later", so callers that
// poll must test for it before general error handling. Where long has 64 bits, the literal is the
// positive number 2289696778; the cast to a 32-bit HRESULT turns it into -2005270518, which is
// what makes the sign test and comparisons with returned codes work.
#define DXGI_ERROR_WAS_STILL_DRAWING ((HRESULT)0x887A000AL)

// An alias rather than a new enum, so topology values pass between Direct3D 11 and the shared D3D
// names without a cast.
typedef D3D_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY;
// Scissor rectangles use the plain Windows RECT, whose right and bottom edges lie just outside the
// area: left 0 and right 1920 cover columns 0 to 1919.
typedef RECT D3D11_RECT;

// Read by CreateTexture2D and filled in by ID3D11Texture2D::GetDesc. Both sides share it by
// address, so field order and widths are part of the binary interface and must not change.
typedef struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    // Zero asks for the full chain down to 1x1, which is 11 levels for 1920x1080: the larger side
    // halves from 1920 to 1 in ten steps. GetDesc then reports the real count, not the zero.
    UINT MipLevels;
    // Must be at least 1. Together with MipLevels it fixes subresource numbering, index = mip +
    // slice * MipLevels: with 3 levels, mip 1 of slice 2 is 1 + 2 * 3 = 7.
    UINT ArraySize;
    DXGI_FORMAT Format;
    // Needs a Count of 1 for an ordinary texture, so a description that was only zeroed is
    // rejected.
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    // Declared as UINT because ORing enumerators gives an integer, which C++ does not convert back
    // to D3D11_BIND_FLAG without a cast.
    UINT BindFlags;
    // Stays 0 for a texture that the CPU never maps; DEFAULT and IMMUTABLE textures normally leave
    // it so.
    UINT CPUAccessFlags;
    UINT MiscFlags;
} D3D11_TEXTURE2D_DESC;

// Describes one subresource. The initialData argument of CreateTexture2D points to an array of
// these in subresource order, so a texture with 3 mip levels and 2 slices needs 6 elements;
// supplying fewer makes the call read past the array.
typedef struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    // Bytes from the start of one source row to the next, not texels. Tightly packed rows of 256
    // four-byte texels need 1024.
    UINT SysMemPitch;
    // Bytes from one depth slice to the next; it has meaning only for 3D textures.
    UINT SysMemSlicePitch;
} D3D11_SUBRESOURCE_DATA;

// Filled in by a successful Map and meaningful only until the matching Unmap.
typedef struct D3D11_MAPPED_SUBRESOURCE {
    // Not an allocation the caller owns: it must not be freed, and must not be used after Unmap.
    void* pData;
    // May be larger than the visible row because of padding, so rows must be stepped by this
    // value. A row of 100 four-byte texels holds 400 bytes, but with a pitch of 512 row 3 starts
    // at byte 1536, not 1200.
    UINT RowPitch;
    UINT DepthPitch;
} D3D11_MAPPED_SUBRESOURCE;

// A half-open region: right, bottom and back are one past the last texel. Left 16 and right 48
// cover the 32 columns 16 to 47. For a 2D texture front must be 0 and back 1, since equal edges
// make the box empty and nothing is copied. All three lower edges come before the upper ones, so
// an initialiser written as left, right, top, bottom would silently set the wrong edges.
typedef struct D3D11_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
} D3D11_BOX;

// Holds an origin and a size in floats, unlike D3D11_RECT, which holds two corners in integers;
// converting from a rectangle means subtracting left from right and top from bottom.
typedef struct D3D11_VIEWPORT {
    FLOAT TopLeftX;
    FLOAT TopLeftY;
    FLOAT Width;
    FLOAT Height;
    // Both depth bounds lie within 0 to 1. A zeroed viewport has MaxDepth 0, which squeezes all
    // depth values to 0, so the usual range has to be set explicitly.
    FLOAT MinDepth;
    FLOAT MaxDepth;
} D3D11_VIEWPORT;

// Only named in signatures of methods the platform does not implement.
typedef int D3D11_FEATURE;
// Both aliases are plain int, so they are the same type to the compiler: it accepts one for the
// other, and overloads cannot tell them apart.
typedef int D3D11_COUNTER_TYPE;
// These structures stay incomplete, which is enough because the methods below take them only by
// pointer. Code that uses sizeof on one, creates one or reads a field needs its full definition
// first.
struct D3D11_BUFFER_DESC;
struct D3D11_TEXTURE1D_DESC;
struct D3D11_TEXTURE3D_DESC;
struct D3D11_SHADER_RESOURCE_VIEW_DESC;
struct D3D11_UNORDERED_ACCESS_VIEW_DESC;
struct D3D11_RENDER_TARGET_VIEW_DESC;
struct D3D11_DEPTH_STENCIL_VIEW_DESC;
struct D3D11_INPUT_ELEMENT_DESC;
struct D3D11_SO_DECLARATION_ENTRY;
struct D3D11_BLEND_DESC;
struct D3D11_DEPTH_STENCIL_DESC;
struct D3D11_RASTERIZER_DESC;
struct D3D11_SAMPLER_DESC;
struct D3D11_QUERY_DESC;
struct D3D11_COUNTER_DESC;
struct D3D11_COUNTER_INFO;
// These names serve only as pointer targets in method signatures. While an interface is incomplete
// the compiler does not know its base, so such a pointer cannot have methods called on it, Release
// included, or convert implicitly to IUnknown*.
interface ID3D11Buffer;
interface ID3D11Texture1D;
interface ID3D11Texture3D;
interface ID3D11View;
interface ID3D11ShaderResourceView;
interface ID3D11UnorderedAccessView;
interface ID3D11RenderTargetView;
interface ID3D11DepthStencilView;
interface ID3D11InputLayout;
interface ID3D11VertexShader;
interface ID3D11GeometryShader;
interface ID3D11PixelShader;
interface ID3D11HullShader;
interface ID3D11DomainShader;
interface ID3D11ComputeShader;
interface ID3D11ClassLinkage;
interface ID3D11ClassInstance;
interface ID3D11BlendState;
interface ID3D11DepthStencilState;
interface ID3D11RasterizerState;
interface ID3D11SamplerState;
interface ID3D11Asynchronous;
interface ID3D11Query;
interface ID3D11Predicate;
interface ID3D11Counter;
interface ID3D11CommandList;
// Declared ahead because the definitions refer to each other: ID3D11DeviceChild::GetDevice names
// the device, and the device's GetImmediateContext names the context, which itself derives from
// ID3D11DeviceChild.
interface ID3D11Device;
interface ID3D11DeviceContext;

// Common base of resources and the context. Its four methods follow the three of IUnknown and take
// vtable slots 3 to 6, so inserting or reordering one shifts every derived interface. GetDevice
// hands out a counted reference that the caller must release. In GetPrivateData, dataSize is read
// as the buffer's capacity and written with the size of the data. SetPrivateDataInterface keeps a
// reference to the object, whereas SetPrivateData copies bytes only.
MIDL_INTERFACE("1841e5c8-16b0-489b-bcc8-44cfb0d5deae")
ID3D11DeviceChild : public IUnknown {
    virtual void STDMETHODCALLTYPE GetDevice(ID3D11Device * *device) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT * dataSize, void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) = 0;
};
// Ties the identifier to the type so that __uuidof can find it. It must spell the same GUID as the
// MIDL_INTERFACE string: the first three groups become whole numbers and the rest single bytes, so
// "bcc8" is written 0xbc, 0xc8.
__CRT_UUID_DECL(ID3D11DeviceChild, 0x1841e5c8, 0x16b0, 0x489b, 0xbc, 0xc8, 0x44, 0xcf, 0xb0, 0xd5, 0xde, 0xae)

MIDL_INTERFACE("dc8e63f3-d12b-4952-b47b-5e45026a862d")
ID3D11Resource : public ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION * resourceDimension) = 0;
    virtual void STDMETHODCALLTYPE SetEvictionPriority(UINT evictionPriority) = 0;
    virtual UINT STDMETHODCALLTYPE GetEvictionPriority() = 0;
};
// Resource methods occupy slots 7 to 9, directly after those of ID3D11DeviceChild. GetType returns
// its result through a pointer, while GetEvictionPriority returns it directly.
__CRT_UUID_DECL(ID3D11Resource, 0xdc8e63f3, 0xd12b, 0x4952, 0xb4, 0x7b, 0x5e, 0x45, 0x02, 0x6a, 0x86, 0x2d)

MIDL_INTERFACE("6f15aaf2-d208-4e89-9ab4-489535d34f9c")
ID3D11Texture2D : public ID3D11Resource {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC * desc) = 0;
};
// GetDesc is slot 10, after the inherited methods. This is the identifier to pass to
// QueryInterface or OpenSharedResource when a 2D texture is wanted; it must match the pointer type
// that receives the result, because the void** argument hides any mismatch from the compiler.
__CRT_UUID_DECL(ID3D11Texture2D, 0x6f15aaf2, 0xd208, 0x4e89, 0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3, 0x4f, 0x9c)

MIDL_INTERFACE("db6f6ddb-ac77-4e88-8253-819df9bbf140")
ID3D11Device : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateBuffer(
        const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* desc,
                                                      const D3D11_SUBRESOURCE_DATA* initialData,
                                                      ID3D11Texture1D** texture) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                      const D3D11_SUBRESOURCE_DATA* initialData,
                                                      ID3D11Texture2D** texture) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc,
                                                      const D3D11_SUBRESOURCE_DATA* initialData,
                                                      ID3D11Texture3D** texture) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource * resource,
                                                               const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                               ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource * resource,
                                                                const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                                ID3D11UnorderedAccessView** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource * resource,
                                                             const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                             ID3D11RenderTargetView** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource * resource,
                                                             const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                             ID3D11DepthStencilView** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                                                        const void* bytecode, SIZE_T length,
                                                        ID3D11InputLayout** layout) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11VertexShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateGeometryShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11GeometryShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(
        const void* bytecode, SIZE_T length, const D3D11_SO_DECLARATION_ENTRY* entries, UINT entryCount,
        const UINT* bufferStrides, UINT strideCount, UINT rasterizedStream, ID3D11ClassLinkage* linkage,
        ID3D11GeometryShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11PixelShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateHullShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11HullShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDomainShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11DomainShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateComputeShader(
        const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11ComputeShader** shader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage * *linkage) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc,
                                                       ID3D11BlendState** state) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                              ID3D11DepthStencilState** state) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                            ID3D11RasterizerState** state) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc,
                                                         ID3D11SamplerState** state) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* desc,
                                                      ID3D11Predicate** predicate) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCounter(const D3D11_COUNTER_DESC* desc,
                                                    ID3D11Counter** counter) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT contextFlags,
                                                            ID3D11DeviceContext * *context) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenSharedResource(HANDLE resource, REFIID riid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT * support) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount,
                                                                    UINT * qualityLevels) = 0;
    virtual void STDMETHODCALLTYPE CheckCounterInfo(D3D11_COUNTER_INFO * info) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckCounter(
        const D3D11_COUNTER_DESC* desc, D3D11_COUNTER_TYPE* type, UINT* activeCounters, LPSTR name,
        UINT* nameLength, LPSTR units, UINT* unitsLength, LPSTR description, UINT* descriptionLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE feature, void* data,
                                                          UINT dataSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT * dataSize, void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) = 0;
    virtual D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() = 0;
    virtual UINT STDMETHODCALLTYPE GetCreationFlags() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() = 0;
    virtual void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext * *context) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT raiseFlags) = 0;
    virtual UINT STDMETHODCALLTYPE GetExceptionMode() = 0;
};
// The device derives straight from IUnknown, not from ID3D11DeviceChild. Its private-data methods
// are therefore separate declarations at slots 34 to 36, and a device pointer cannot stand in for
// a device child. CreateBuffer starts at slot 3 and GetImmediateContext is slot 40. Objects
// returned through the Create methods, OpenSharedResource and GetImmediateContext carry a
// reference that the caller releases.
__CRT_UUID_DECL(ID3D11Device, 0xdb6f6ddb, 0xac77, 0x4e88, 0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb, 0xf1, 0x40)

#include "d3d11context.h"

EXTERN_C const IID IID_ID3D11DeviceChild;
// These are declarations only: without extern, a const at namespace scope would be private to each
// source file. A program that uses one needs exactly one definition at link time, holding the same
// value as the __CRT_UUID_DECL entry for that interface.
EXTERN_C const IID IID_ID3D11Resource;
// A texture should answer QueryInterface for this identifier and for those of its bases,
// ID3D11Resource and ID3D11DeviceChild, as well as for IUnknown.
EXTERN_C const IID IID_ID3D11Texture2D;
EXTERN_C const IID IID_ID3D11Device;
// The interface itself comes from d3d11context.h, which has to be included after ID3D11DeviceChild
// is complete, since a class cannot derive from an incomplete type.
EXTERN_C const IID IID_ID3D11DeviceContext;
