#pragma once

#include <string>
#include <string_view>

namespace stowly::win {

// Game folders nest deeply; a full path longer than the classic 260-character limit only
// opens with the "\\?\" prefix, which also turns off the system's own clean-up of the path.
// So a long absolute path gets its separators made uniform and the prefix; anything else is
// returned as it is.
std::wstring long_path(std::wstring_view path);

}  // namespace stowly::win
