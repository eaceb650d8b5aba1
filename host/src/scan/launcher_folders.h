#pragma once

// Where the Linux launchers keep their files, and small walks their sections share.

#include <string>
#include <vector>

#include "scan/machine.h"

namespace stowly::scan {

// The folders a freedesktop base directory may be (`variable` such as "XDG_CONFIG_HOME" when
// set to an absolute path, then `~/<fallback>`), each existing one once by its resolved path.
// Both are read: a launcher started from another session may have used the other one.
std::vector<std::string> base_folders(const Machine& machine, const std::string& variable, const std::string& fallback);

// The folders of `folder`'s entries that are folders themselves, links left out, by name.
std::vector<std::string> real_subfolders(const Machine& machine, const std::string& folder);

// Whether a regular file lies anywhere below `folder`, links never followed.
bool holds_files(const Machine& machine, const std::string& folder);

// The folders under `users` (a Wine prefix's drive_c/users) one level inside each user's own
// folder that hold files (Documents, AppData, Saved Games, …), links left out: Wine links some
// of them to the home's own folders, which are not the prefix's.
std::vector<std::string> folders_holding_files(const Machine& machine, const std::string& users);

// The first file of at most `limit` bytes: its bytes, or nothing when it is missing, larger or
// unreadable.
std::optional<std::string> read_small_file(const Machine& machine, const std::string& path, std::uint64_t limit);

}  // namespace stowly::scan
