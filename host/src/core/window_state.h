#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace stowly {

// What the host remembers of its window between runs. Size is the content size of the
// window when it was last neither maximised nor full screen, so un-maximising restores it.
struct WindowState {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
    bool fullscreen = false;
    bool decorations = true;
    bool visible = false;
};

// The part of one screen that windows may cover, in the desktop's coordinates.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// A remembered state made to fit the screens there are now (a screen may have gone, or become
// smaller, since): the size at most that of the largest screen and at least the minimum; the
// position kept only while the window's top edge, where it is dragged from, shows on a screen
// for at least 64 by 32 pixels, else dropped, so the window is placed afresh. Without any
// screen known the state stays as it is.
WindowState fit_to_screens(WindowState state, const std::vector<ScreenArea>& screens, int min_width, int min_height);

inline constexpr const char* WINDOW_STATE_FILE = ".window-state.json";

// The file holds one entry per window label; an unreadable or partial file yields nothing
// rather than a half-applied state.
std::optional<WindowState> parse_window_state(const std::string& text, const std::string& label);
std::string format_window_state(const std::string& previous_text, const std::string& label, const WindowState& state);

}  // namespace stowly
