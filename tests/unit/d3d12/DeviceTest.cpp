// Device creation and the device's documented answers: feature levels, singletons per adapter,
// feature support, object names, creation rules for resources and root signatures.
#include <sw_driver.h>

#include <gmock/gmock.h>

#include <cwchar>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// Puts questions to the device and compares the answers with fixed expectations, for refused
// requests as well as accepted ones. Most tests start from CreateDevice, which returns the same
// object for as long as the process adapter's device is alive, so they work on shared state rather
// than on a private device. The checks go from creating the device and identifying its objects,
// through feature queries, to the rules for heaps, mapping and root signatures. Where a refusal
// should also explain itself, the text is taken from the debug log or the error blob.
TEST(DeviceCreation, HonoursTheAdapterFeatureLevel) {
    struct Case {
        D3D_FEATURE_LEVEL asked;
        HRESULT expected;
    };
    // The adapter offers 12_1.
    const Case cases[] = {
        {D3D_FEATURE_LEVEL_11_0, S_OK},         {D3D_FEATURE_LEVEL_12_0, S_OK},
        {D3D_FEATURE_LEVEL_12_1, S_OK},         {D3D_FEATURE_LEVEL_12_2, DXGI_ERROR_UNSUPPORTED},
        {D3D_FEATURE_LEVEL_10_1, E_INVALIDARG},
    };
    // The two refusals differ: 12_2 is a valid request that this adapter cannot meet, while 10_1
    // lies below the lowest level Direct3D 12 accepts and is therefore a bad argument.
    for (const Case& c : cases) {
        ComPtr<ID3D12Device> device;
        EXPECT_EQ(D3D12CreateDevice(Adapter(), c.asked, IID_PPV_ARGS(&device)), c.expected)
            << std::hex << c.asked;
        // The output must be set exactly when the call succeeds, so a refused level leaves the
        // pointer null.
        EXPECT_EQ(device != nullptr, c.expected == S_OK);
    }
}

// S_FALSE is a success code, so a caller using SUCCEEDED reads it as yes without a device being
// handed out. An unsupported level still fails as it would with an output pointer.
TEST(DeviceCreation, NullOutputOnlyAsksWhetherItWouldWork) {
    EXPECT_EQ(D3D12CreateDevice(Adapter(), D3D_FEATURE_LEVEL_12_0, __uuidof(ID3D12Device), nullptr), S_FALSE);
    EXPECT_EQ(D3D12CreateDevice(Adapter(), D3D_FEATURE_LEVEL_12_2, __uuidof(ID3D12Device), nullptr),
              DXGI_ERROR_UNSUPPORTED);
}

TEST(DeviceCreation, OneDevicePerAdapterAndItsLuid) {
    auto first = CreateDevice();
    // The first reference is still held here, so the second call has a live device to return.
    auto second = CreateDevice();
    EXPECT_EQ(first.Get(), second.Get());
    const LUID luid = first->GetAdapterLuid();
    DXGI_ADAPTER_DESC1 desc;
    ASSERT_EQ(Adapter()->GetDesc1(&desc), S_OK);
    EXPECT_EQ(luid.LowPart, desc.AdapterLuid.LowPart);
    EXPECT_EQ(luid.HighPart, desc.AdapterLuid.HighPart);

    ComPtr<IDXGIAdapter1> other;
    // A LUID unlike the main adapter's shows that the device takes its identity from the adapter
    // it was created on.
    ASSERT_EQ(SwRegisterAdapter(L"Second GPU", LUID{0xD399, 0}, D3D_FEATURE_LEVEL_12_0, 0x5A3B, 2, &other),
              S_OK);
    ComPtr<ID3D12Device> onOther;
    ASSERT_EQ(D3D12CreateDevice(other.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&onOther)), S_OK);
    EXPECT_NE(onOther.Get(), first.Get());
    EXPECT_EQ(onOther->GetAdapterLuid().LowPart, 0xD399u);
}

TEST(DeviceCreation, ObjectsAnswerForTheirInterfaceChain) {
    auto device = CreateDevice();
    auto buffer = CreateBuffer(device.Get(), D3D12_HEAP_TYPE_UPLOAD, 64, D3D12_RESOURCE_STATE_GENERIC_READ);
    // Each interface in this list derives from the one before it by single inheritance, so one
    // address can serve them all.
    const IID chain[] = {__uuidof(IUnknown), __uuidof(ID3D12Object), __uuidof(ID3D12DeviceChild),
                         __uuidof(ID3D12Pageable), __uuidof(ID3D12Resource)};
    for (const IID& iid : chain) {
        ComPtr<IUnknown> face;
        // Whatever interface is asked for can be kept in an IUnknown pointer, since all of them
        // derive from it. The ComPtr releases the added reference at the end of each pass.
        ASSERT_EQ(buffer->QueryInterface(iid, reinterpret_cast<void**>(face.GetAddressOf())), S_OK);
        EXPECT_EQ(static_cast<void*>(face.Get()), static_cast<void*>(buffer.Get()));
    }
    ComPtr<ID3D12Fence> notAFence;
    EXPECT_EQ(buffer.As(&notAFence), E_NOINTERFACE);
    ComPtr<ID3D12Device> owner;
    ASSERT_EQ(buffer->GetDevice(IID_PPV_ARGS(&owner)), S_OK);
    // GetDevice must return the same object, not merely an equivalent device, so the pointers are
    // compared.
    EXPECT_EQ(owner.Get(), device.Get());
}

TEST(DeviceCreation, SetNameIsReadableAsTheDebugObjectName) {
    auto device = CreateDevice();
    auto texture = CreateTexture(device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    ASSERT_EQ(texture->SetName(L"picture.png"), S_OK);
    UINT size = 0;
    // With no buffer the call reports only the size in bytes, terminator included: 11 characters
    // plus one, at 2 bytes each on Windows, give 24.
    ASSERT_EQ(texture->GetPrivateData(WKPDID_D3DDebugObjectNameW, &size, nullptr), S_OK);
    ASSERT_EQ(size, (std::wcslen(L"picture.png") + 1) * sizeof(wchar_t));
    std::wstring name(size / sizeof(wchar_t), L'\0');
    // On input, size states the buffer's capacity, so it must still hold the value from the first
    // call.
    ASSERT_EQ(texture->GetPrivateData(WKPDID_D3DDebugObjectNameW, &size, name.data()), S_OK);
    // The string is 12 characters long because it includes the stored terminator. Comparing as C
    // strings stops there, whereas == against the literal would fail on the length.
    EXPECT_STREQ(name.c_str(), L"picture.png");
}

TEST(FeatureSupport, RootSignatureVersion) {
    auto device = CreateDevice();
    // HighestVersion works both ways: the caller passes the newest version it knows, and the
    // device answers with one no higher than that.
    D3D12_FEATURE_DATA_ROOT_SIGNATURE data = {D3D_ROOT_SIGNATURE_VERSION_1_1};
    ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &data, sizeof data), S_OK);
    EXPECT_EQ(data.HighestVersion, D3D_ROOT_SIGNATURE_VERSION_1_1);
    // A caller that knows only 1.0 must get 1.0 back, even though the device supports 1.1.
    data.HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_0;
    ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &data, sizeof data), S_OK);
    EXPECT_EQ(data.HighestVersion, D3D_ROOT_SIGNATURE_VERSION_1_0);
    // The size must match the structure exactly; even a larger one is refused.
    EXPECT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &data, sizeof data + 4),
              E_INVALIDARG);
}

TEST(FeatureSupport, FeatureLevelsAndFormats) {
    auto device = CreateDevice();
    // The unsupported 12_2 stands before 12_1, so the device must look through the whole list for
    // the best match and not stop at the first level it lacks.
    const D3D_FEATURE_LEVEL asked[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_12_2,
                                       D3D_FEATURE_LEVEL_12_1};
    // The result field starts at 11_0, which differs from the expected answer, so a call that
    // wrote nothing would be noticed.
    D3D12_FEATURE_DATA_FEATURE_LEVELS levels = {3, asked, D3D_FEATURE_LEVEL_11_0};
    ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &levels, sizeof levels), S_OK);
    EXPECT_EQ(levels.MaxSupportedFeatureLevel, D3D_FEATURE_LEVEL_12_1);

    D3D12_FEATURE_DATA_FORMAT_SUPPORT format = {DXGI_FORMAT_B8G8R8X8_UNORM, {}, {}};
    ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_FORMAT_SUPPORT, &format, sizeof format), S_OK);
    EXPECT_TRUE(format.Support1 & D3D12_FORMAT_SUPPORT1_RENDER_TARGET);
    EXPECT_TRUE(format.Support1 & D3D12_FORMAT_SUPPORT1_SHADER_SAMPLE);
    // Assigning the whole structure clears the flags of the previous query. R8_UNORM can be
    // sampled here but not rendered to, so the two bits have to be reported separately.
    format = {DXGI_FORMAT_R8_UNORM, {}, {}};
    ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_FORMAT_SUPPORT, &format, sizeof format), S_OK);
    EXPECT_FALSE(format.Support1 & D3D12_FORMAT_SUPPORT1_RENDER_TARGET);
    EXPECT_TRUE(format.Support1 & D3D12_FORMAT_SUPPORT1_SHADER_SAMPLE);
}

TEST(ResourceCreation, HeapRulesAndMapping) {
    auto device = CreateDevice();
    // Taken before the first refusal, so the log check below sees only messages written from here
    // on.
    const size_t mark = LogMark();
    D3D12_HEAP_PROPERTIES upload = {D3D12_HEAP_TYPE_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                    D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    D3D12_RESOURCE_DESC buffer = {D3D12_RESOURCE_DIMENSION_BUFFER,
                                  0,
                                  256,
                                  1,
                                  1,
                                  1,
                                  DXGI_FORMAT_UNKNOWN,
                                  {1, 0},
                                  D3D12_TEXTURE_LAYOUT_ROW_MAJOR,
                                  D3D12_RESOURCE_FLAG_NONE};
    ComPtr<ID3D12Resource> resource;
    // Upload heaps start (and stay) in GENERIC_READ, readback heaps in COPY_DEST.
    EXPECT_EQ(
        device->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &buffer,
                                        D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&resource)),
        E_INVALIDARG);
    // Only the heap type changes. The buffer description stays valid, which leaves the starting
    // state as the reason for the refusal.
    D3D12_HEAP_PROPERTIES readback = upload;
    readback.Type = D3D12_HEAP_TYPE_READBACK;
    EXPECT_EQ(
        device->CreateCommittedResource(&readback, D3D12_HEAP_FLAG_NONE, &buffer,
                                        D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&resource)),
        E_INVALIDARG);
    // A texture of unknown layout cannot live on an upload heap.
    D3D12_RESOURCE_DESC texture = {D3D12_RESOURCE_DIMENSION_TEXTURE2D,
                                   0,
                                   8,
                                   8,
                                   1,
                                   1,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   {1, 0},
                                   D3D12_TEXTURE_LAYOUT_UNKNOWN,
                                   D3D12_RESOURCE_FLAG_NONE};
    EXPECT_EQ(
        device->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &texture,
                                        D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&resource)),
        E_INVALIDARG);
    // Without an output pointer creation is only checked.
    EXPECT_EQ(device->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &buffer,
                                              D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                              __uuidof(ID3D12Resource), nullptr),
              S_FALSE);
    // The message belongs to the first refusal above, the upload buffer that asked to start in
    // COPY_DEST.
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("UPLOAD heaps must start in GENERIC_READ"));

    auto onDefault =
        CreateTexture(device.Get(), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    void* data = nullptr;
    // A default heap gives the CPU no access, so mapping the texture fails even though the
    // resource itself is valid.
    EXPECT_EQ(onDefault->Map(0, nullptr, &data), E_INVALIDARG);
    auto mappable =
        CreateBuffer(device.Get(), D3D12_HEAP_TYPE_UPLOAD, 256, D3D12_RESOURCE_STATE_GENERIC_READ);
    // A null read range means the CPU may read the whole buffer; the null range passed to Unmap
    // likewise means that all of it may have been written.
    ASSERT_EQ(mappable->Map(0, nullptr, &data), S_OK);
    // Committed resources start zero-filled.
    EXPECT_EQ(static_cast<uint8_t*>(data)[255], 0);
    mappable->Unmap(0, nullptr);
    EXPECT_NE(mappable->GetGPUVirtualAddress(), 0u);
}

TEST(RootSignatures, SerializeBothVersionsAndReportErrors) {
    auto device = CreateDevice();
    // One SRV at register 0 in space 0. The DATA_STATIC flag exists only from version 1.1 on,
    // hence the RANGE1 and PARAMETER1 structures.
    D3D12_DESCRIPTOR_RANGE1 range = {
        D3D12_DESCRIPTOR_RANGE_TYPE_SRV,     1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC,
        D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
    D3D12_ROOT_PARAMETER1 parameter = {};
    parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameter.DescriptorTable = {1, &range};
    parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    const D3D12_STATIC_SAMPLER_DESC sampler =
        PointSampler(D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK);
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc = {};
    desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
    // The description points to parameter and sampler instead of copying them, so changing
    // parameter later changes what is serialized. Both must outlive the last use of desc.
    desc.Desc_1_1 = {1, &parameter, 1, &sampler,
                     D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
    ComPtr<ID3DBlob> blob;
    ComPtr<ID3DBlob> error;
    ASSERT_EQ(D3D12SerializeVersionedRootSignature(&desc, &blob, &error), S_OK);
    EXPECT_EQ(error, nullptr);
    ComPtr<ID3D12RootSignature> root;
    EXPECT_EQ(
        device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(&root)),
        S_OK);

    // A table without ranges is an error, reported in the error blob.
    parameter.DescriptorTable = {0, nullptr};
    blob.Reset();
    ASSERT_EQ(D3D12SerializeVersionedRootSignature(&desc, &blob, &error), E_INVALIDARG);
    // A failed call gives no blob, so code that reads it must check the result first.
    EXPECT_EQ(blob, nullptr);
    ASSERT_NE(error, nullptr);
    // The error blob holds the message as plain characters, so it can be searched as a C string.
    EXPECT_THAT(static_cast<const char*>(error->GetBufferPointer()),
                testing::HasSubstr("at least one range"));

    // Bytes that are no root signature are refused; a truncated blob too.
    const char junk[] = "not a root signature";
    EXPECT_EQ(device->CreateRootSignature(0, junk, sizeof junk, IID_PPV_ARGS(&root)), E_INVALIDARG);
    const D3D12_ROOT_SIGNATURE_DESC empty = {0, nullptr, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_NONE};
    // The older entry point writes version 1.0. Passing null for the error blob is allowed when
    // the message is not wanted.
    ASSERT_EQ(D3D12SerializeRootSignature(&empty, D3D_ROOT_SIGNATURE_VERSION_1, &blob, nullptr), S_OK);
    // Everything but the last four bytes is genuine, so the refusal shows that the length is
    // checked and not just the start of the data.
    EXPECT_EQ(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize() - 4,
                                          IID_PPV_ARGS(&root)),
              E_INVALIDARG);
}

}  // namespace
}  // namespace d3d12test
