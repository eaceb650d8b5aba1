#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace stowly::os {

// The icon a file shows, drawn `size` pixels square and encoded as PNG; nullopt when the
// file has none. Error: the system's text when the file cannot be read.
Result<std::optional<std::string>> file_icon_png(const std::filesystem::path& file, unsigned size);

}  // namespace stowly::os
