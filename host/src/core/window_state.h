#pragma once

#include <optional>
#include <string>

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

inline constexpr const char* WINDOW_STATE_FILE = ".window-state.json";

// The file holds one entry per window label; an unreadable or partial file yields nothing
// rather than a half-applied state.
std::optional<WindowState> parse_window_state(const std::string& text, const std::string& label);
std::string format_window_state(const std::string& previous_text, const std::string& label, const WindowState& state);

}  // namespace stowly
