#pragma once

// What GOG's offline installers and Minigalaxy leave in a game's folder, and Minigalaxy's
// own settings, read from the files' bytes.

#include <optional>
#include <string>
#include <string_view>

namespace stowly::scan {

// The name in a `gameinfo` file of a Linux installer: its first line (name, version, dev
// version, language, game id follow one a line), or nothing when it is blank.
std::optional<std::string> name_from_gameinfo(std::string_view bytes);

// The `name` of a `goggame-<id>.info` file (JSON), or nothing.
std::optional<std::string> name_from_goggame_info(std::string_view bytes);

// Whether a file name is `goggame-<digits>.info`.
bool is_goggame_info_name(std::string_view file_name);

// Minigalaxy's config.json `install_dir`, with a leading "~" made the home; only an absolute
// folder.
std::optional<std::string> minigalaxy_install_dir(std::string_view bytes, std::string_view home);

}  // namespace stowly::scan
