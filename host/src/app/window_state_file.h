#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/window_state.h"

namespace stowly {

// The window's entry in the window-state file; a missing, unreadable or partial file yields
// nothing, and the window keeps its configured size.
std::optional<WindowState> read_window_state(const std::filesystem::path& file, const std::string& label);

// Replaces the window's entry and keeps the others. The text is written beside the file and
// renamed over it, so a crash mid-write never leaves a broken file behind; a failed write
// leaves the previous file as it was.
void write_window_state(const std::filesystem::path& file, const std::string& label, const WindowState& state);

}  // namespace stowly
