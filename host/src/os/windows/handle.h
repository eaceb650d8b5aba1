#pragma once

#include <windows.h>

#include <memory>

namespace stowly::win {

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
// A kernel handle closed when it goes out of scope. Both "no handle" values Windows uses
// (null and INVALID_HANDLE_VALUE) read as empty.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    HANDLE get() const { return m_handle.get(); }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset(HANDLE handle = nullptr) { m_handle.reset(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

private:
    std::unique_ptr<void, HandleCloser> m_handle;
};

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

}  // namespace stowly::win
