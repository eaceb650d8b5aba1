#pragma once

#include <string>

#include "commands/recycle_rules.h"
#include "core/json.h"
#include "core/result.h"

namespace stowly {

// Shows an existing folder in the system's file manager. Error: not an existing folder, or the
// system's text.
Result<Unit> open_folder(const std::string& path);

// Moves a folder the page found left behind to the Recycle Bin (the trash on Linux), never
// deleting it. Refuses what the rules protect, asked of the path as sent and of the folder it
// finally names, and anything that is not an existing folder. Answers where it went, for the
// user: {"movedTo": "the Recycle Bin"}.
Result<Json> recycle_path(const std::string& path);

// The same with the rules given, for tests of both systems' rules on any system.
Result<Json> recycle_path(const std::string& path, const RecycleRules& rules);

}  // namespace stowly
