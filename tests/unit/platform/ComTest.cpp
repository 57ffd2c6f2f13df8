// CoInitializeEx bookkeeping and CoCreateInstance over the in-process class registry.
#include <objbase.h>

#include "com/ComClassRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The two class ids differ only in their last byte (0x01 against 0x02), so the unknown one is
// refused only if the lookup compares the whole GUID.
const CLSID kTestClass = {0x6d1c4a10, 0x2b7e, 0x4f0a, {0x9c, 0x11, 0x52, 0x3e, 0x8a, 0x10, 0x44, 0x01}};
const CLSID kUnknownClass = {0x6d1c4a10, 0x2b7e, 0x4f0a, {0x9c, 0x11, 0x52, 0x3e, 0x8a, 0x10, 0x44, 0x02}};
const IID kOtherInterface = {0x6d1c4a10, 0x2b7e, 0x4f0a, {0x9c, 0x11, 0x52, 0x3e, 0x8a, 0x10, 0x44, 0x03}};

std::atomic<int> g_liveObjects{0};

// Heap-only object: the private destructor leaves Release as the one way to destroy it. The count
// starts at 1, so whoever calls new owns a reference. Constructor and destructor keep
// g_liveObjects in step, which lets a test detect a leak.
class TestObject final : public IUnknown {
  public:
    TestObject() { ++g_liveObjects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != __uuidof(IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because m_refs is gone once the object has deleted
        // itself.
        ULONG count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }

  private:
    ~TestObject() { --g_liveObjects; }
    std::atomic<ULONG> m_refs{1};
};

// The new object starts with one reference. If the interface is supported, QueryInterface raises
// the count to 2 and Release brings it back to 1, which belongs to the caller. If it is not,
// Release takes the count from 1 to 0 and destroys the object, so the failure path leaks nothing.
HRESULT CreateTestObject(REFIID riid, void** object) {
    auto* created = new TestObject;
    HRESULT hr = created->QueryInterface(riid, object);
    created->Release();
    return hr;
}

// Runs `body` on a fresh thread, so its COM state starts uninitialised.
void OnNewThread(const std::function<void()>& body) {
    std::thread(body).join();
}

TEST(ComInitialize, CountsPerThreadAndRefusesAModelChange) {
    OnNewThread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
        // Two calls balance the S_OK and the S_FALSE above. The refused call added nothing to the
        // count, so it gets no CoUninitialize.
        CoUninitialize();
        CoUninitialize();
        // Fully uninitialised: a new model is accepted.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
    });
    OnNewThread([] {
        int reserved = 0;
        // A failed call leaves nothing to undo, so this thread ends without CoUninitialize.
        EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
    });
    OnNewThread([] {
        // The outer thread stays initialised while the inner one runs. A count shared by the
        // process would give the inner thread S_FALSE instead of S_OK.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        OnNewThread([] {
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "each thread counts its own";
            CoUninitialize();
        });
        CoUninitialize();
    });
}

struct CreateCase {
    const char* name;
    const CLSID* clsid;
    bool withOuter;
    DWORD context;
    const IID* iid;
    HRESULT expected;
};

class CoCreateInstanceCases : public testing::TestWithParam<CreateCase> {
  protected:
    // Registration happens once for all the parameter cases; the cases that expect
    // REGDB_E_CLASSNOTREG therefore fail through their own class id or context, not through an
    // empty registry.
    static void SetUpTestSuite() { sw::RegisterComClass(kTestClass, CreateTestObject); }
};

TEST_P(CoCreateInstanceCases, ReturnsTheDocumentedCode) {
    const CreateCase& c = GetParam();
    OnNewThread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        auto* outer = new TestObject;
        // Starts as a non-null marker, so finding null after a failure proves that the call wrote
        // to it.
        void* object = reinterpret_cast<void*>(0x1);
        HRESULT hr = CoCreateInstance(*c.clsid, c.withOuter ? outer : nullptr, c.context, *c.iid, &object);
        EXPECT_EQ(hr, c.expected);
        if (SUCCEEDED(hr)) {
            ASSERT_NE(object, nullptr);
            // A result of 0 shows that the caller received the only reference and that creation
            // left no extra one behind.
            EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
        } else {
            EXPECT_EQ(object, nullptr) << "the out pointer is cleared on failure";
        }
        // The outer object exists in every case, though only the aggregation case passes it on, so
        // it is released on both paths.
        outer->Release();
        CoUninitialize();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Com, CoCreateInstanceCases,
    testing::Values(
        CreateCase{"Registered", &kTestClass, false, CLSCTX_INPROC_SERVER, &__uuidof(IUnknown), S_OK},
        CreateCase{"RegisteredAnyContext", &kTestClass, false, CLSCTX_ALL, &__uuidof(IUnknown), S_OK},
        CreateCase{"UnknownClass", &kUnknownClass, false, CLSCTX_INPROC_SERVER, &__uuidof(IUnknown),
                   REGDB_E_CLASSNOTREG},
        CreateCase{"OutOfProcessOnly", &kTestClass, false, CLSCTX_LOCAL_SERVER, &__uuidof(IUnknown),
                   REGDB_E_CLASSNOTREG},
        CreateCase{"Aggregation", &kTestClass, true, CLSCTX_INPROC_SERVER, &__uuidof(IUnknown),
                   CLASS_E_NOAGGREGATION},
        CreateCase{"UnsupportedInterface", &kTestClass, false, CLSCTX_INPROC_SERVER, &kOtherInterface,
                   E_NOINTERFACE}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST(CoCreateInstance, NeedsCom) {
    sw::RegisterComClass(kTestClass, CreateTestObject);
    OnNewThread([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown), &object),
                  CO_E_NOTINITIALIZED);
        // A single-threaded apartment elsewhere does not make COM usable here.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread sta([&] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            SetEvent(ready);
            WaitForSingleObject(done, INFINITE);
            CoUninitialize();
        });
        WaitForSingleObject(ready, INFINITE);
        EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown), &object),
                  CO_E_NOTINITIALIZED);
        SetEvent(done);
        sta.join();
        CloseHandle(ready);
        CloseHandle(done);
    });
}

TEST(CoCreateInstance, WorksOnAnyThreadWhileTheMultithreadedApartmentExists) {
    sw::RegisterComClass(kTestClass, CreateTestObject);
    // Only this thread initialises COM. The new thread below makes no such call and still
    // succeeds, because it relies on the apartment held open here.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    OnNewThread([] {
        IUnknown* object = nullptr;
        EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        if (object)
            object->Release();
    });
    // Ends the multithreaded apartment, so the same call on another uninitialised thread must now
    // fail.
    CoUninitialize();
    OnNewThread([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown), &object),
                  CO_E_NOTINITIALIZED);
    });
    // The counter is never reset, so an object leaked by an earlier test in the same process would
    // show up here too.
    EXPECT_EQ(g_liveObjects.load(), 0);
}

TEST(CoCreateInstance, NullOutPointerIsRejected) {
    // This test neither initialises COM nor registers the class, so E_POINTER also shows that the
    // null check comes before those two.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown), nullptr),
              E_POINTER);
}

}  // namespace
