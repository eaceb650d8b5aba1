#pragma once

#include <filesystem>

namespace stowly::os {

// The per-user folders the platform keeps for the application, named by its identifier.
// Each is created on first use.
std::filesystem::path config_dir();  // the window-state file
std::filesystem::path cache_dir();   // scan reports, the web view's cache
std::filesystem::path data_dir();    // the web view's storage

// The folder holding the running executable.
std::filesystem::path executable_dir();

}  // namespace stowly::os
