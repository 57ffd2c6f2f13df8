// Reference counting and QueryInterface for the platform's COM objects (the software GPU's, the
// imaging component's). Each object implements one chain of interfaces (ID3D12Resource :
// ID3D12Pageable : ... : IUnknown, IWICFormatConverter : IWICBitmapSource : IUnknown); QueryInterface
// answers for the interface and every ancestor listed. The includer brings the interfaces' ids.
#pragma once

#include <windows.h>

#include <atomic>

namespace sw {

template <typename Interface, typename... Ancestors>
class ComObject : public Interface {
  public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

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
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            OnFinalRelease();
        return left;
    }

  protected:
    virtual ~ComObject() = default;
    // Deletes the object; objects that others can look up retire themselves first.
    virtual void OnFinalRelease() { delete this; }
    // Takes a reference unless the object is already on its way out.
    bool TryAddRef() {
        ULONG count = m_refs.load(std::memory_order_relaxed);
        while (count != 0) {
            if (m_refs.compare_exchange_weak(count, count + 1, std::memory_order_acquire))
                return true;
        }
        return false;
    }

  private:
    std::atomic<ULONG> m_refs{1};
};

// Holds one reference on a COM object; the internal counterpart of ComPtr for our own classes.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(T* object) : m_object(object) {  // NOLINT: implicit on purpose, takes a new reference
        if (m_object)
            m_object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~Ref() {
        if (m_object)
            m_object->Release();
    }
    Ref& operator=(Ref other) noexcept {
        T* old = m_object;
        m_object = other.m_object;
        other.m_object = old;
        return *this;
    }
    // Takes over a reference the caller already owns.
    static Ref Adopt(T* object) {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands the reference to the caller.
    T* Detach() {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

  private:
    T* m_object = nullptr;
};

// Hands a new object to an out-parameter through the interface the caller asked for, giving up the
// creator's reference.
template <typename Object>
HRESULT HandOut(Object* object, REFIID riid, void** out) {
    HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace sw
