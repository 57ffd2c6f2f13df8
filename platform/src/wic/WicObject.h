// Reference counting and QueryInterface for the imaging component's objects: each object implements
// one chain of interfaces (IWICFormatConverter : IWICBitmapSource : IUnknown), and QueryInterface
// answers for the interface and every ancestor listed.
#pragma once

#include <wincodec.h>

#include <atomic>

namespace sw::wic {

template <typename Interface, typename... Ancestors>
class WicObject : public Interface {
  public:
    WicObject() = default;
    WicObject(const WicObject&) = delete;
    WicObject& operator=(const WicObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == __uuidof(Interface) || ((riid == __uuidof(Ancestors)) || ...)) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

  protected:
    virtual ~WicObject() = default;

  private:
    std::atomic<ULONG> refs_{1};
};

// Hands a new object to an out-parameter through the interface the caller asked for.
template <typename Object>
HRESULT HandOut(Object* object, REFIID riid, void** out) {
    HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace sw::wic
