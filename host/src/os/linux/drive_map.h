#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace stowly::os {

// Linux has no drive letters, but reports from a Windows machine (or the generated sample PC)
// name files as "D:\Games\…". When STOWLY_DRIVES names a folder holding one folder per drive
// letter, such paths are read from there, so covers, sizes and listings of those games work.
// Backslashes are separators either way: the page builds paths the Windows way.
std::string map_drive_path(std::string_view path, std::string_view drives_root);

// The path the file system should open: mapped when STOWLY_DRIVES is set, else unchanged.
std::filesystem::path native_path(const std::filesystem::path& path);

}  // namespace stowly::os
