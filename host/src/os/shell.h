#pragma once

// The desktop's own handling of folders: showing one in the file manager and moving one to the
// Recycle Bin (the trash on Linux). Paths are UTF-8 texts as the page sends them; on Linux
// "D:\…" paths go through the drive map like every other file call.

#include <optional>
#include <string>
#include <string_view>

#include "core/protected_folders.h"
#include "core/result.h"

namespace stowly::os {

// The folders this system must never move itself: Windows, both Program Files folders, the
// folder of the users' profiles and the user's profile on Windows; the home folder on Linux;
// and the user's Downloads folders on both.
RecycleRules recycle_rules();

// Where a moved folder goes, for the user: "the Recycle Bin", "the trash".
std::string recycle_bin_name();

// The folder a path finally names, links and short names resolved, as text; nothing when it
// cannot be examined. The rules are asked about this one too, so no link or other spelling
// leads to a protected folder.
std::optional<std::string> resolved_folder(std::string_view path);

// Whether the path itself, not what it leads to, is a link: on Windows any reparse point
// (symbolic links, junctions, mounted folders, cloud placeholders); on Linux a symbolic link or
// a mount point. Nothing when it cannot be examined.
std::optional<bool> is_link(std::string_view path);

// Shows the folder in the system's file manager, without waiting for it.
// Error: the system's text.
Result<Unit> show_in_file_manager(std::string_view folder);

// Moves the folder to the Recycle Bin whole; it is never deleted instead. Where the bin cannot
// take it the answer is an error saying so and the folder stays; where only part of it could be
// moved (a file in use) the error is the system's reason and the rest stays.
Result<Unit> move_to_recycle_bin(std::string_view folder);

}  // namespace stowly::os
