/*
 * Reads the user's dark or light choice afresh from the registry on each call, and turns a given
 * choice into a background colour or title bar look.
 */
#include "window/windows/theme.h"

#include <dwmapi.h>

namespace stowly::win {

namespace {

// Windows 10 builds before 20H1 knew the dark title bar under a different attribute number.
constexpr DWORD DARK_TITLE_BAR = 20;
constexpr DWORD DARK_TITLE_BAR_BEFORE_20H1 = 19;

}  // namespace

bool system_prefers_dark() {
    DWORD light = 1, size = sizeof light;
    LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // A missing or unreadable value counts as light; only a stored 0 means dark.
    return status == ERROR_SUCCESS && light == 0;
}

COLORREF page_background(bool dark) { return dark ? RGB(0x0e, 0x11, 0x17) : RGB(0xf3, 0xf4, 0xf7); }

void apply_title_bar_theme(HWND window, bool dark) {
    BOOL value = dark ? TRUE : FALSE;
    // The older number is tried only if this one is refused; a second refusal is ignored.
    if (FAILED(DwmSetWindowAttribute(window, DARK_TITLE_BAR, &value, sizeof value)))
        DwmSetWindowAttribute(window, DARK_TITLE_BAR_BEFORE_20H1, &value, sizeof value);
}

}  // namespace stowly::win
