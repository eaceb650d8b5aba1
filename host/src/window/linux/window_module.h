#pragma once

#include <optional>

#include "app/app_host.h"

// The one entry point of the window module (stowly-window.so), which holds GTK, WebKitGTK
// and libsoup. The executable opens the module only when it opens a window, so a headless
// command never loads or starts the toolkit.
inline constexpr const char* WINDOW_MODULE_ENTRY = "stowly_window_run";
using WindowModuleEntry = void(const stowly::AppSetup* setup, std::optional<stowly::Result<int>>* status);
