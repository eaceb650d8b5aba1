#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/recycle_rules.h"
#include "core/json.h"
#include "core/result.h"

namespace stowly {

// Shows an existing folder in the system's file manager. Error: not an existing folder, or the
// system's text.
Result<Unit> open_folder(const std::string& path);

// A folder the page offers to move, with the size the check measured it at.
struct RecycleRequest {
    std::string path;
    std::optional<std::uint64_t> bytes;
    std::optional<std::uint64_t> files;
};

// Moves a folder the check found left behind to the Recycle Bin (the trash on Linux), never
// deleting it. Only a leftover-shaped folder that the rules allow, asked of the path as sent and
// of the folder it finally names, that no link inside its library leads to, and that still has
// the size the check measured, is handed to the system, by one normal spelling. Answers where it
// went, for the user: {"movedTo": "the Recycle Bin"}. Errors say what stopped the move and
// whether anything moved.
Result<Json> recycle_path(const RecycleRequest& request);

// The same with the rules given, for tests of both systems' rules on any system.
Result<Json> recycle_path(const RecycleRequest& request, const RecycleRules& rules);

// "1.23 GB in 340 files": a folder's size as the user reads it.
std::string readable_size(std::uint64_t bytes, std::uint64_t files);

}  // namespace stowly
