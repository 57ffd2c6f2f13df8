// Reference counting and QueryInterface for the software GPU's objects. Each object implements one
// chain of interfaces (ID3D12Resource : ID3D12Pageable : ... : IUnknown); QueryInterface answers for
// the interface and every ancestor listed.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxguids/dxguids.h>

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
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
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
        ULONG count = refs_.load(std::memory_order_relaxed);
        while (count != 0) {
            if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_acquire))
                return true;
        }
        return false;
    }

  private:
    std::atomic<ULONG> refs_{1};
};

// Holds one reference on a COM object; the internal counterpart of ComPtr for our own classes.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(T* object) : object_(object) {  // NOLINT: implicit on purpose, takes a new reference
        if (object_)
            object_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~Ref() {
        if (object_)
            object_->Release();
    }
    Ref& operator=(Ref other) noexcept {
        T* old = object_;
        object_ = other.object_;
        other.object_ = old;
        return *this;
    }
    // Takes over a reference the caller already owns.
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* Detach() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

  private:
    T* object_ = nullptr;
};

}  // namespace sw
