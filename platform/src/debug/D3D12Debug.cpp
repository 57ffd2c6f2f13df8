// D3D12GetDebugInterface and the one debug object it hands out: EnableDebugLayer turns the
// software device's validation on for the rest of the process.
#include "debug/Debug.h"

#include <windows.h>
#include <d3d12.h>
#include <d3d12sdklayers.h>
#include <dxguids/dxguids.h>

#include <atomic>
#include <new>

namespace sw {
namespace {

class D3D12Debug final : public ID3D12Debug1 {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D12Debug1)) {
            *object = static_cast<ID3D12Debug1*>(this);
        } else if (riid == __uuidof(ID3D12Debug)) {
            // ID3D12Debug is not a base of ID3D12Debug1, but its vtable is a prefix of it.
            *object = &m_debug;
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    void STDMETHODCALLTYPE EnableDebugLayer() override { sw::EnableDebugLayer(); }
    void STDMETHODCALLTYPE SetEnableGPUBasedValidation(BOOL) override {
        SW_UNIMPLEMENTED("ID3D12Debug1::SetEnableGPUBasedValidation");
    }
    void STDMETHODCALLTYPE SetEnableSynchronizedCommandQueueValidation(BOOL) override {
        SW_UNIMPLEMENTED("ID3D12Debug1::SetEnableSynchronizedCommandQueueValidation");
    }

  private:
    // The ID3D12Debug face of the same object: forwards to the owner.
    class Debug0 final : public ID3D12Debug {
      public:
        explicit Debug0(D3D12Debug& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
            return m_owner.QueryInterface(riid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }
        void STDMETHODCALLTYPE EnableDebugLayer() override { m_owner.EnableDebugLayer(); }

      private:
        D3D12Debug& m_owner;
    };

    ~D3D12Debug() = default;

    std::atomic<ULONG> m_refCount{1};
    Debug0 m_debug{*this};
};

}  // namespace
}  // namespace sw

HRESULT WINAPI D3D12GetDebugInterface(REFIID riid, void** ppvDebug) {
    if (riid != __uuidof(ID3D12Debug) && riid != __uuidof(ID3D12Debug1)) {
        if (ppvDebug)
            *ppvDebug = nullptr;
        return E_NOINTERFACE;
    }
    // A null out pointer asks whether the interface is available.
    if (!ppvDebug)
        return S_FALSE;
    auto* debug = new (std::nothrow) sw::D3D12Debug;
    if (!debug)
        return E_OUTOFMEMORY;
    HRESULT hr = debug->QueryInterface(riid, ppvDebug);
    debug->Release();
    return hr;
}
