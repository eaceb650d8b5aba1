#pragma once

// Which folders the host refuses to move to the Recycle Bin (the trash on Linux). Pure: the
// platform layer supplies its own special folders, so both systems' rules are tested anywhere.

#include <optional>
#include <string>
#include <string_view>

#include "core/protected_folders.h"

namespace stowly {

// The refusal text for `path`, or nothing when the rules allow it. Whether the folder exists
// is the caller's question, asked of the file system.
std::optional<std::string> recycle_refusal(std::string_view path, const RecycleRules& rules);

// The text for a path that names no existing folder.
std::string not_a_folder_text(std::string_view path);

}  // namespace stowly
