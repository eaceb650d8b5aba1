#pragma once

#include <windows.h>

namespace stowly::win {

// Whether Windows is set to dark applications. The page's own default theme follows the same
// setting (through prefers-color-scheme), so the window can match it before the page is drawn.
bool system_prefers_dark();

// The page's background colour in each theme, as a Win32 colour.
COLORREF page_background(bool dark);

// Gives the window's title bar the dark or the light look; systems without the dark title bar
// keep the light one.
void apply_title_bar_theme(HWND window, bool dark);

}  // namespace stowly::win
