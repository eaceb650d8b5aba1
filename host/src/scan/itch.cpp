// The itch app on Linux, native and Flatpak: its caves in butler.db, each one folder.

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
};

}  // namespace

std::unique_ptr<LauncherScan> make_itch_scan() { return std::make_unique<ItchScan>(); }

}  // namespace stowly::scan
