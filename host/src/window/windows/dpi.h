#pragma once

#include <windows.h>

namespace stowly::win {

// The per-monitor DPI calls arrived with Windows 10 version 1607. They are looked up when first
// needed, so that an older system still starts the program (and hears why the web view cannot
// run) instead of refusing to load it; there the system DPI stands in for every monitor's.
UINT system_dpi();
UINT window_dpi(HWND window);
// Grows a content rectangle to the outer frame of a window with this style at this DPI.
void adjust_frame_for_dpi(RECT& rect, DWORD style, UINT dpi);

}  // namespace stowly::win
