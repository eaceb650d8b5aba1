#pragma once

#include <string>

#include "core/result.h"

namespace stowly {

// Starts a Flatpak application with `flatpak run <id>`, without waiting. The id must be a
// Flatpak application id (core/flatpak_id.h); Windows has no Flatpak and refuses the kind.
Result<std::string> run_flatpak_app(const std::string& id);

// Removes a Flatpak application with `flatpak uninstall`, after the page has asked the user:
// flatpak is told not to ask again (standard input is the null device, where its own question
// would read an end of file and give up), and is waited for. Its data under ~/.var/app stays,
// as flatpak leaves it. Error: what flatpak wrote, or how it ended.
Result<std::string> uninstall_flatpak_app(const std::string& id);

}  // namespace stowly
