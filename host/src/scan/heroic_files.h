#pragma once

// What Heroic writes about the games it installed, read from the files' bytes alone. Every
// reader answers what it could read and passes over an entry it cannot use; a file that is not
// JSON of the expected shape gives nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowly::scan {

// The store behind a Heroic game, as Heroic's own links name it.
enum class HeroicRunner { Legendary, Gog, Nile, Sideload };

std::string_view runner_name(HeroicRunner runner);

struct HeroicGame {
    HeroicRunner runner;
    std::string app_name;                         // Heroic's key for the game
    std::string title;                            // empty when the file has none
    std::string folder;                           // an absolute path
    std::optional<std::uint64_t> declared_bytes;  // what the store says it installed
};

// legendaryConfig/legendary/installed.json: an object keyed by app name; `install_size` in
// bytes. Add-ons (`is_dlc`) live inside their game's folder and are not games of their own.
std::vector<HeroicGame> read_legendary_installed(std::string_view bytes);

// gog_store/installed.json: `{"installed": [...]}`, `install_size` a formatted text.
std::vector<HeroicGame> read_gog_installed(std::string_view bytes);

// nile_config/nile/installed.json: a list of `{id, path, size}`; older files lack `size`.
std::vector<HeroicGame> read_nile_installed(std::string_view bytes);

// sideload_apps/library.json: `{"games": [...]}` of apps the user added; their folder is
// `folder_name`, else the executable's folder, and only an absolute one is used.
std::vector<HeroicGame> read_sideload_library(std::string_view bytes);

// Bytes from a size as Heroic formats it (powers of 1024, two decimals at most, trailing zeros
// dropped: "35.47 GiB", "812 MiB", "1 GiB", "600 B"), only when that text pins the size down to
// within a thousandth: the last decimal may be off by half a unit, so "3.2 GiB" (±0.16 %) is
// too rough while "35.47 GiB" (±0.014 %) is kept. Units of 1000 or ambiguous ones ("GB") are
// not read.
std::optional<std::uint64_t> bytes_from_formatted_size(std::string_view text);

// store/timestamp.json: app name → when it was last played, in seconds since 1970.
std::map<std::string, std::int64_t> read_last_played(std::string_view bytes);

// GamesConfig/<app>.json: `{"<app>": {"winePrefix": …}}`, with a leading "~" made the home.
std::optional<std::string> read_wine_prefix(std::string_view bytes, std::string_view app_name, std::string_view home);

// Seconds since 1970 from an ISO 8601 time ("2024-03-01T18:22:05.123Z", an offset such as
// "+01:00", or none for UTC), or nothing for another text.
std::optional<std::int64_t> seconds_from_iso_time(std::string_view text);

// The link Heroic opens a game with: heroic://launch?appName=<app>&runner=<runner>, the app
// name percent-encoded so that "&", "#" or a blank in it stays part of it.
std::string heroic_launch_uri(const HeroicGame& game);

}  // namespace stowly::scan
