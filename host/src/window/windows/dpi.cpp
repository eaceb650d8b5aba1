/*
 * Looks up the DPI calls in user32.dll by name and falls back in steps when one is absent or gives
 * nothing: the window's own DPI, then the system's, then that of the screen's device context, then
 * 96.
 */
#include "window/windows/dpi.h"

namespace stowly::win {

namespace {

using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <class Fn>
Fn user32(const char* name) {
    // This file already calls user32 directly, so the library is loaded and the handle needs no
    // freeing.
    HMODULE module = GetModuleHandleW(L"user32.dll");
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

UINT screen_dpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT system_dpi() {
    static const auto get = user32<GetDpiForSystemFn>("GetDpiForSystem");
    return get ? get() : screen_dpi();
}

UINT window_dpi(HWND window) {
    static const auto get = user32<GetDpiForWindowFn>("GetDpiForWindow");
    // Zero stands for a missing call, a null window and a failed query alike.
    UINT dpi = get && window ? get(window) : 0;
    return dpi ? dpi : system_dpi();
}

void adjust_frame_for_dpi(RECT& rect, DWORD style, UINT dpi) {
    static const auto adjust = user32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&rect, style, FALSE, 0, dpi)) AdjustWindowRectEx(&rect, style, FALSE, 0);
}

}  // namespace stowly::win
