#pragma once

// Which folders the host moves to the Recycle Bin (the trash on Linux): only those shaped like a
// launcher's leftover, and never one the system protects. Pure: the platform layer supplies its
// own special folders, so both systems' rules are tested anywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/protected_folders.h"

namespace stowly {

// The refusal text for `path`, or nothing when the rules allow it. Whether the folder exists,
// is a link or still has the size the check saw are the caller's questions, asked of the file
// system.
std::optional<std::string> recycle_refusal(std::string_view path, const RecycleRules& rules);

// The path spelled the one way the system is handed it: one kind of separator (the backslash
// for Windows and drive-letter paths, else the slash), none repeated or trailing. Meant for a
// path the rules allow.
std::string normal_path(std::string_view path, PathStyle style);

// The folders of a leftover-shaped path that lie inside its library, in normal spelling, from the
// library's own folder down to the leftover itself: for D:\Lib\steamapps\common\Foo these are
// D:\Lib\steamapps, D:\Lib\steamapps\common and the path. Empty for any other shape.
std::vector<std::string> folders_inside_library(std::string_view path, PathStyle style);

// The text for a path that names no existing folder.
std::string not_a_folder_text(std::string_view path);

}  // namespace stowly
