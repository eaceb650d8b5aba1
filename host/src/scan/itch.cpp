// The itch app on Linux, native and Flatpak: its caves in butler.db, each one folder, and what
// cancelled or failed jobs left in an install location's downloads folder.

#include "scan/launcher.h"
#include "scan/launcher_databases.h"
#include "scan/launcher_folders.h"

namespace stowly::scan {

namespace {

class ItchScan : public LauncherScan {
public:
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        std::vector<std::string> databases;
        for (const std::string& config : base_folders(m, "XDG_CONFIG_HOME", ".config"))
            databases.push_back(join(config, "itch/db/butler.db"));
        databases.push_back(join(m.home(), ".var/app/io.itch.itch/config/itch/db/butler.db"));
        for (const std::string& path : databases) {
            if (m.stat(path, true).kind != Kind::File) continue;
            auto db = SqliteFile::open(path);
            if (!db) {
                report.add_unreadable("itch", path, db.error(), "database");
                continue;
            }
            // The default location (<userData>/apps) has no row of its own.
            std::string user_data = path.substr(0, path.size() - std::string_view("/db/butler.db").size());
            if (auto downloads = read_itch_downloads(*db); downloads && downloads->settled) {
                m_locations.push_back(join(user_data, "apps"));
                for (const std::string& location : downloads->locations) m_locations.push_back(m.place(location));
            }
            auto caves = read_itch_caves(*db);
            if (!caves) {
                report.add_unreadable("itch", path, path + ": " + caves.error(), "database");
                continue;
            }
            for (const ItchCave& cave : *caves) {
                GameDetails details;
                details.declared_bytes = cave.declared_bytes;
                report.add_game("itch", cave.title, m.place(cave.folder), "itch butler.db", std::move(details));
            }
        }
    }

    void find_leftovers(ReportBuilder& report) override {
        const Machine& m = report.machine();
        // A location at the home or above it, or whose downloads folder is, holds or lies in
        // the user's own Downloads, would offer the user's files.
        std::string own = join(m.home(), "Downloads");
        for (const std::string& location : m_locations) {
            std::string downloads = join(location, "downloads");
            if (is_within(m.home(), location) || is_within(downloads, own) || is_within(own, downloads)) continue;
            auto entries = m.list(downloads);
            if (!entries) continue;
            for (const Entry& entry : *entries) {
                if (entry.kind != Kind::Folder) continue;
                std::string folder = join(downloads, entry.name);
                // Only butler's own staging folders, which it marks with the job's context.
                if (m.stat(join(folder, "operate-context.json")).kind != Kind::File) continue;
                report.add_leftover("itch", folder, "download", "itch downloads");
            }
        }
    }

private:
    std::vector<std::string> m_locations;  // install locations whose downloads have all settled
};

}  // namespace

std::unique_ptr<LauncherScan> make_itch_scan() { return std::make_unique<ItchScan>(); }

}  // namespace stowly::scan
