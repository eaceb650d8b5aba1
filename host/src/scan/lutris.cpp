// Lutris on Linux, native and Flatpak: the installed rows of its pga.db. It runs after the
// stores, so a row naming a folder a store already reports (a Steam game Lutris imported) is
// listed once, under the store.

#include "scan/launcher.h"
#include "scan/launcher_databases.h"
#include "scan/launcher_folders.h"

namespace stowly::scan {

namespace {

class LutrisScan : public LauncherScan {
public:
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        std::vector<std::string> databases;
        for (const std::string& data : base_folders(m, "XDG_DATA_HOME", ".local/share"))
            databases.push_back(join(data, "lutris/pga.db"));
        databases.push_back(join(m.home(), ".var/app/net.lutris.Lutris/data/lutris/pga.db"));
        for (const std::string& path : databases) {
            if (m.stat(path, true).kind != Kind::File) continue;
            // SQLite reads the file itself: the path is the file's own, under a sample's root too.
            auto db = SqliteFile::open(path);
            if (!db) {
                report.add_unreadable("lutris", path, db.error(), "database");
                continue;
            }
            auto games = read_lutris_games(*db);
            if (!games) {
                report.add_unreadable("lutris", path, path + ": " + games.error(), "database");
                continue;
            }
            for (const LutrisGame& game : *games) {
                GameDetails details;
                details.launch = Json{{"kind", "uri"}, {"target", lutris_launch_uri(game.id)}};
                details.uninstall = Json{{"kind", "hint"}, {"target", "Open Lutris and uninstall it there"}};
                details.last_played_unix = game.last_played;
                report.add_game("lutris", game.name, m.place(game.folder), "Lutris pga.db", std::move(details));
            }
        }
    }
};

}  // namespace

std::unique_ptr<LauncherScan> make_lutris_scan() { return std::make_unique<LutrisScan>(); }

}  // namespace stowly::scan
