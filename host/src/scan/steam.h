#pragma once

// Steam's files read as plain records, for the Steam section and its tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/machine.h"
#include "scan/vdf.h"

namespace stowly::scan {

// The places a Steam install may live in a home (and $XDG_DATA_HOME/Steam), before checking.
std::vector<std::string> steam_root_candidates(const Machine& machine);

struct SteamLibraryEntry {
    std::string path;  // as the file spells it
    bool apps_listed = false;
    std::vector<std::string> app_ids;
};

// The libraries of a libraryfolders.vdf, leaving out those Steam marks as not mounted.
std::vector<SteamLibraryEntry> library_entries(const VdfNode& document);

struct SteamShortcut {
    std::uint32_t app_id = 0;
    std::string name;
    std::string start_dir;  // unquoted, without a trailing '/'
    std::string exe;
    std::int64_t last_played = 0;
};

// The entries of a shortcuts.vdf, keys matched without regard to case.
std::vector<SteamShortcut> shortcut_entries(const VdfNode& document);

// The unsigned id of a shortcut's "appid", which the file writes as a signed 32-bit number.
std::optional<std::uint32_t> shortcut_app_id(const std::string& text);
// The id steam://rungameid/ takes for a shortcut: (app id << 32) | 0x02000000.
std::string shortcut_game_id(std::uint32_t app_id);

}  // namespace stowly::scan
