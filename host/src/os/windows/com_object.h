#pragma once
// Apart from the web view's headers, so the shell's side (the Recycle Bin's progress sink) and its
// tests' stand-ins share it without them.

#include <objbase.h>
#include <windows.h>

#include <atomic>

namespace stowly::win {

// IUnknown for a COM object written here: `Interfaces` are the ones QueryInterface answers,
// all reached through the one chain of single inheritance `Base` is. The object deletes itself
// when its last reference goes.
template <class Base, class... Interfaces>
class ComObject : public Base {
public:
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || (IsEqualIID(riid, __uuidof(Interfaces)) || ...)) {
            *out = static_cast<Base*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace stowly::win
