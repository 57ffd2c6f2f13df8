// Adapter registration by the driver, enumeration through the factory, descriptions, COM rules.
#include <windows.h>

#include <dxgi.h>
#include <sw_driver.h>

#include "dxgi/SwAdapter.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

// Each test uses its own LUIDs: the registry lives for the process.
LUID MakeLuid(ULONG low, LONG high = 0) {
    return LUID{low, high};
}

// Returns a reference that the caller must release. The vendor and device ids are the same for all
// adapters made here, so tests tell them apart by LUID and name.
IDXGIAdapter1* Register(const wchar_t* name, LUID luid, D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_12_1) {
    IDXGIAdapter1* adapter = nullptr;
    EXPECT_EQ(SwRegisterAdapter(name, luid, level, 0x10DE, 0x2204, &adapter), S_OK);
    return adapter;
}

// Reads the count through a balanced AddRef and Release, so it is unchanged afterwards. The number
// is meaningful only while no other thread is using the object.
ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(DxgiAdapter, DescriptionCarriesWhatTheDriverRegistered) {
    // The negative high part checks that the signed half of the LUID survives registration, and
    // the feature level differs from the helper's default so that a fixed value would be noticed.
    IDXGIAdapter1* adapter = Register(L"ZOROVO Virtual GPU", MakeLuid(0x5A, -2), D3D_FEATURE_LEVEL_12_0);
    ASSERT_NE(adapter, nullptr);
    DXGI_ADAPTER_DESC1 desc1;
    ASSERT_EQ(adapter->GetDesc1(&desc1), S_OK);
    EXPECT_EQ(std::wstring(desc1.Description), L"ZOROVO Virtual GPU");
    EXPECT_EQ(desc1.VendorId, 0x10DEu);
    EXPECT_EQ(desc1.DeviceId, 0x2204u);
    EXPECT_EQ(desc1.AdapterLuid.LowPart, 0x5Au);
    EXPECT_EQ(desc1.AdapterLuid.HighPart, -2);
    EXPECT_GT(desc1.DedicatedVideoMemory, 0u);
    EXPECT_EQ(desc1.Flags & DXGI_ADAPTER_FLAG_SOFTWARE, 0u) << "it stands in for a hardware GPU";

    DXGI_ADAPTER_DESC desc;
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    EXPECT_EQ(std::wstring(desc.Description), L"ZOROVO Virtual GPU");
    EXPECT_EQ(desc.AdapterLuid.LowPart, 0x5Au);
    EXPECT_EQ(desc.DedicatedVideoMemory, desc1.DedicatedVideoMemory);
    EXPECT_EQ(adapter->GetDesc1(nullptr), E_INVALIDARG);

    sw::SwAdapter* internal = sw::AdapterFromInterface(adapter);
    ASSERT_NE(internal, nullptr);
    // The feature level is not part of either description structure, so it is checked on the
    // internal object, while the reference in adapter is still held.
    EXPECT_EQ(internal->FeatureLevel(), D3D_FEATURE_LEVEL_12_0);
    EXPECT_EQ(internal->Luid().HighPart, -2);
    adapter->Release();
}

TEST(DxgiAdapter, LongDescriptionIsCutAndTerminated) {
    // At 300 characters the name is longer than the description array. The expected text is one
    // character shorter than the array, which leaves room for the terminator.
    std::wstring longName(300, L'x');
    IDXGIAdapter1* adapter = Register(longName.c_str(), MakeLuid(0x501));
    DXGI_ADAPTER_DESC1 desc;
    adapter->GetDesc1(&desc);
    EXPECT_EQ(std::wstring(desc.Description), std::wstring(DXGI_MAX_ADAPTER_DESCRIPTION - 1, L'x'));
    adapter->Release();
}

TEST(DxgiAdapter, FollowsComRules) {
    IDXGIAdapter1* adapter = Register(L"gpu", MakeLuid(0x601));
    // The count is taken as a starting point instead of being assumed to be 1, so the test does
    // not depend on references held elsewhere.
    const ULONG base = RefCount(adapter);
    const IID supported[] = {__uuidof(IUnknown), __uuidof(IDXGIObject), __uuidof(IDXGIAdapter),
                             __uuidof(IDXGIAdapter1)};
    for (const IID& iid : supported) {
        void* object = nullptr;
        ASSERT_EQ(adapter->QueryInterface(iid, &object), S_OK);
        // Single inheritance: every interface is the same pointer, so IUnknown identity holds.
        EXPECT_EQ(object, static_cast<void*>(adapter));
        // Each successful query must add exactly one reference. The Release below gives it back,
        // so every pass starts from the same base.
        EXPECT_EQ(RefCount(adapter), base + 1);
        static_cast<IUnknown*>(object)->Release();
    }
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(adapter->QueryInterface(__uuidof(IDXGIFactory), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // A refused query must not leave a reference behind.
    EXPECT_EQ(RefCount(adapter), base);
    adapter->Release();
}

TEST(DxgiAdapter, RegisteringTheSameLuidAgainKeepsOneAdapter) {
    IDXGIAdapter1* first = Register(L"before", MakeLuid(0x701), D3D_FEATURE_LEVEL_11_0);
    IDXGIAdapter1* second = Register(L"after", MakeLuid(0x701), D3D_FEATURE_LEVEL_12_1);
    // The second registration updates the existing adapter in place: the pointer is the same, and
    // the new level and name are visible through the older pointer as well. Each registration
    // still hands out its own reference, so both are released.
    EXPECT_EQ(first, second);
    EXPECT_EQ(sw::AdapterByLuid(MakeLuid(0x701))->FeatureLevel(), D3D_FEATURE_LEVEL_12_1);
    DXGI_ADAPTER_DESC1 desc;
    first->GetDesc1(&desc);
    EXPECT_EQ(std::wstring(desc.Description), L"after");
    first->Release();
    second->Release();
}

TEST(DxgiAdapter, RegistrationChecksItsArguments) {
    IDXGIAdapter1* adapter = reinterpret_cast<IDXGIAdapter1*>(0x1);
    // The two bad calls use different LUIDs, so the lookups at the end can show for each one that
    // a rejected registration added no adapter.
    EXPECT_EQ(SwRegisterAdapter(nullptr, MakeLuid(0x801), D3D_FEATURE_LEVEL_12_0, 0, 0, &adapter),
              E_INVALIDARG);
    EXPECT_EQ(adapter, nullptr);
    EXPECT_EQ(SwRegisterAdapter(L"gpu", MakeLuid(0x802), D3D_FEATURE_LEVEL_12_0, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(sw::AdapterByLuid(MakeLuid(0x801)), nullptr);
    EXPECT_EQ(sw::AdapterByLuid(MakeLuid(0x802)), nullptr);
}

TEST(DxgiAdapter, HasNoOutputsAndKeepsPrivateData) {
    IDXGIAdapter1* adapter = Register(L"gpu", MakeLuid(0x901));
    IDXGIOutput* output = reinterpret_cast<IDXGIOutput*>(0x1);
    EXPECT_EQ(adapter->EnumOutputs(0, &output), DXGI_ERROR_NOT_FOUND);
    EXPECT_EQ(output, nullptr);

    const GUID key = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    const char value[] = "tag";
    UINT size = 0;
    // With a null buffer the call only asks for the size, and for a key that was never set it
    // reports not found.
    EXPECT_EQ(adapter->GetPrivateData(key, &size, nullptr), DXGI_ERROR_NOT_FOUND);
    ASSERT_EQ(adapter->SetPrivateData(key, sizeof value, value), S_OK);
    EXPECT_EQ(adapter->GetPrivateData(key, &size, nullptr), S_OK);
    // The stored size is 4, the three letters and the terminator.
    EXPECT_EQ(size, sizeof value);
    char small[2];
    size = sizeof small;
    // Two bytes are offered for a value of 4. The call fails and writes the needed size back, so a
    // caller can allocate that much and try again.
    EXPECT_EQ(adapter->GetPrivateData(key, &size, small), DXGI_ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof value);
    char read[8] = {};
    // The size is both input and output, so it has to be set to the buffer's capacity again before
    // each read.
    size = sizeof read;
    ASSERT_EQ(adapter->GetPrivateData(key, &size, read), S_OK);
    EXPECT_STREQ(read, "tag");
    // Storing zero bytes from a null pointer removes the entry, and the next read no longer finds
    // the key.
    ASSERT_EQ(adapter->SetPrivateData(key, 0, nullptr), S_OK);
    EXPECT_EQ(adapter->GetPrivateData(key, &size, read), DXGI_ERROR_NOT_FOUND);
    adapter->Release();
}

TEST(DxgiAdapter, PrivateInterfaceDataHoldsAReference) {
    IDXGIAdapter1* adapter = Register(L"gpu", MakeLuid(0xA01));
    IDXGIFactory1* factory = nullptr;
    ASSERT_EQ(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)), S_OK);
    const GUID key = {0x4321, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(adapter->SetPrivateDataInterface(key, factory), S_OK);
    // The factory starts with one reference and the stored entry adds a second. Reading it makes
    // 3, read->Release returns to 2, and storing null drops the entry's reference. The final
    // Release therefore reaches 0, which shows that the adapter let go of it.
    EXPECT_EQ(RefCount(factory), 2u);
    IUnknown* read = nullptr;
    UINT size = sizeof read;
    ASSERT_EQ(adapter->GetPrivateData(key, &size, &read), S_OK);
    EXPECT_EQ(read, static_cast<IUnknown*>(factory));
    EXPECT_EQ(RefCount(factory), 3u) << "reading an interface hands out a reference";
    read->Release();
    ASSERT_EQ(adapter->SetPrivateDataInterface(key, nullptr), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    adapter->Release();
}

TEST(DxgiFactory, EnumeratesRegisteredAdaptersInOrder) {
    // Other tests in the process may already have registered adapters, so the expected default
    // depends on what exists before this test adds its own. If there was none, the first one
    // registered below becomes the default.
    sw::SwAdapter* defaultBefore = sw::DefaultAdapter();
    IDXGIAdapter1* first = Register(L"first", MakeLuid(0xB01));
    IDXGIAdapter1* second = Register(L"second", MakeLuid(0xB02));
    // The first adapter ever registered stays the default.
    sw::SwAdapter* expectedDefault = defaultBefore ? defaultBefore : sw::AdapterFromInterface(first);
    EXPECT_EQ(sw::DefaultAdapter(), expectedDefault);

    IDXGIFactory1* factory = nullptr;
    ASSERT_EQ(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_TRUE(factory->IsCurrent());
    // UINT_MAX marks the first adapter as not yet seen. Its index cannot be assumed to be 0,
    // because adapters from earlier tests are listed too.
    UINT firstIndex = UINT_MAX, count = 0;
    IDXGIAdapter1* enumerated = nullptr;
    while (factory->EnumAdapters1(count, &enumerated) == S_OK) {
        EXPECT_EQ(sw::AdapterFromInterface(enumerated), sw::AdapterAt(count));
        if (enumerated == first)
            firstIndex = count;
        if (enumerated == second) {
            EXPECT_EQ(count, firstIndex + 1);
        }
        // Every successful call hands out a reference, so each pass must give it back before the
        // pointer is overwritten.
        enumerated->Release();
        ++count;
    }
    // The call that ended the loop must have cleared the pointer, which otherwise would still name
    // the last adapter, already released.
    EXPECT_EQ(enumerated, nullptr);
    EXPECT_NE(firstIndex, UINT_MAX);
    // count is now the number of adapters, so it is the first index past the end for both
    // enumeration methods.
    EXPECT_EQ(factory->EnumAdapters1(count, &enumerated), DXGI_ERROR_NOT_FOUND);
    IDXGIAdapter* plain = nullptr;
    EXPECT_EQ(factory->EnumAdapters(count, &plain), DXGI_ERROR_NOT_FOUND);
    ASSERT_EQ(factory->EnumAdapters(firstIndex, &plain), S_OK);
    EXPECT_EQ(plain, static_cast<IDXGIAdapter*>(first));
    plain->Release();
    EXPECT_EQ(factory->EnumAdapters1(0, nullptr), DXGI_ERROR_INVALID_CALL);
    EXPECT_EQ(factory->Release(), 0u);
    first->Release();
    second->Release();
}

TEST(DxgiFactory, IsTheAdaptersParentAndFollowsComRules) {
    IDXGIAdapter1* adapter = Register(L"gpu", MakeLuid(0xC01));
    IDXGIFactory1* parent = nullptr;
    ASSERT_EQ(adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&parent)), S_OK);
    IDXGIFactory* base = nullptr;
    ASSERT_EQ(parent->QueryInterface(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&base)), S_OK);
    EXPECT_EQ(static_cast<IDXGIFactory*>(parent), base);
    // GetParent gave one reference and QueryInterface a second, so this Release leaves 1 and the
    // one on parent reaches 0. The adapter is still alive then, so it holds no reference to the
    // factory it returned.
    EXPECT_EQ(base->Release(), 1u);
    IDXGIAdapter* notAFactory = reinterpret_cast<IDXGIAdapter*>(0x1);
    EXPECT_EQ(parent->QueryInterface(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&notAFactory)),
              E_NOINTERFACE);
    EXPECT_EQ(notAFactory, nullptr);
    EXPECT_EQ(parent->Release(), 0u);

    void* factory = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CreateDXGIFactory1(__uuidof(IDXGIAdapter), &factory), E_NOINTERFACE);
    EXPECT_EQ(factory, nullptr);
    adapter->Release();
}

TEST(DxgiFactory, UnmodelledMethodsSayNotImplementedInTheLog) {
    vrdtest::TempDir dir;
    std::string log = dir.file("debug.log");
    setenv("D3D12_DEBUG_LOG", log.c_str(), 1);
    IDXGIFactory1* factory = nullptr;
    ASSERT_EQ(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->MakeWindowAssociation(0, 0), E_NOTIMPL);
    factory->Release();
    // Unset before the file is read and before any assertion can leave the test early, so later
    // tests do not log to this directory.
    unsetenv("D3D12_DEBUG_LOG");
    auto lines = vrdtest::readLines(log);
    // A single line also shows that creating and releasing the factory logged nothing.
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(lines[0].rfind("UNIMPLEMENTED: IDXGIFactory::MakeWindowAssociation", 0), 0u);
}

}  // namespace
