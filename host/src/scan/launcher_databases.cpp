/*
 * Turns the rows of an open Lutris or itch database into plain records. Each reader takes whole
 * tables from the SqliteFile and joins them in memory by id. Folders are trimmed by one shared
 * helper, and one that is not absolute is dropped. A caller that wants both itch readers' answers
 * calls them separately, as each reads the tables it needs itself.
 */
#include "scan/launcher_databases.h"

#include <map>

namespace stowly::scan {

namespace {

// "/games/quake//" becomes "/games/quake", while "/" alone stays as it is and an empty path stays
// empty.
std::string folder_path(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

Result<std::vector<LutrisGame>> read_lutris_games(const SqliteFile& db) {
    auto rows = db.table("games");
    TRY(rows);
    std::vector<LutrisGame> games;
    for (const SqlRow& row : *rows) {
        auto id = column_whole(row, "id");
        std::string folder = folder_path(column_text(row, "directory"));
        // An empty optional differs from 1, so a row without a readable `installed` is skipped
        // like a removed one.
        if (!id || column_whole(row, "installed") != 1 || !folder.starts_with('/')) continue;
        std::optional<std::int64_t> played = column_whole(row, "lastplayed");
        // Zero or less is no real time of play, so it is handed on as unknown, not as 1970.
        if (played && *played <= 0) played.reset();
        games.push_back({*id, column_text(row, "name"), folder, played});
    }
    return games;
}

std::string lutris_launch_uri(std::int64_t id) { return "lutris:rungameid/" + std::to_string(id); }

Result<std::vector<ItchCave>> read_itch_caves(const SqliteFile& db) {
    auto locations = db.table("install_locations");
    TRY(locations);
    auto games = db.table("games");
    TRY(games);
    auto caves = db.table("caves");
    TRY(caves);
    // Ids are compared as text, so both sides of a join must be read with column_text.
    std::map<std::string, std::string> location_paths, titles;
    for (const SqlRow& row : *locations) location_paths[column_text(row, "id")] = column_text(row, "path");
    for (const SqlRow& row : *games) titles[column_text(row, "id")] = column_text(row, "title");
    std::vector<ItchCave> found;
    for (const SqlRow& cave : *caves) {
        std::string folder = column_text(cave, "custom_install_folder");
        if (folder.empty()) {
            // operator[] gives an empty path for an unknown location id, which the test on `base`
            // below then rejects.
            std::string base = folder_path(location_paths[column_text(cave, "install_location_id")]);
            std::string name = column_text(cave, "install_folder_name");
            // The name must be one plain component: with "..", the cave's folder would be the
            // parent of the install location.
            if (!base.empty() && !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
                folder = base + "/" + name;
        }
        folder = folder_path(folder);
        if (!folder.starts_with('/')) continue;
        std::optional<std::uint64_t> declared;
        if (auto size = column_whole(cave, "installed_size"); size && *size > 0)
            declared = static_cast<std::uint64_t>(*size);
        // A cave whose game row is gone still counts, with an empty title.
        found.push_back({titles[column_text(cave, "game_id")], folder, declared});
    }
    return found;
}

Result<ItchDownloads> read_itch_downloads(const SqliteFile& db) {
    auto locations = db.table("install_locations");
    TRY(locations);
    auto downloads = db.table("downloads");
    TRY(downloads);
    ItchDownloads found;
    for (const SqlRow& row : *locations)
        if (std::string path = folder_path(column_text(row, "path")); path.starts_with('/'))
            found.locations.push_back(path);
    // Set only once both tables are read; with no download rows it stays true.
    found.settled = true;
    for (const SqlRow& row : *downloads)
        if (column_whole(row, "finished") != 1) found.settled = false;
    return found;
}

}  // namespace stowly::scan
