#pragma once

// The games Lutris and itch keep in their SQLite databases (scan/sqlite_file.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "scan/sqlite_file.h"

namespace stowly::scan {

struct LutrisGame {
    std::int64_t id;
    std::string name;
    std::string folder;                       // an absolute path
    std::optional<std::int64_t> last_played;  // seconds since 1970
};

// pga.db's `games` rows that are installed (`installed` = 1) and have an absolute
// `directory`. Lutris keeps a row when a game is removed (installed = 0), so those rows
// are not games.
Result<std::vector<LutrisGame>> read_lutris_games(const SqliteFile& db);

// The link Lutris starts a game with.
std::string lutris_launch_uri(std::int64_t id);

struct ItchCave {
    std::string title;                            // empty when the game's row is missing
    std::string folder;                           // an absolute path
    std::optional<std::uint64_t> declared_bytes;  // `installed_size`
};

// butler.db's caves: the folder is `custom_install_folder` when set, else the install
// location's `path` joined with `install_folder_name`; the title is the game's.
Result<std::vector<ItchCave>> read_itch_caves(const SqliteFile& db);

struct ItchDownloads {
    std::vector<std::string> locations;  // every install location's absolute folder
    // Whether every download butler knows of has finished: a job still queued or running keeps
    // its staging folder, and butler's rows carry no folder name, so any such row keeps them all.
    bool settled = false;
};
// Error: the install locations or the downloads cannot be read.
Result<ItchDownloads> read_itch_downloads(const SqliteFile& db);

}  // namespace stowly::scan
