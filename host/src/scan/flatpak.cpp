// Flatpak on Linux: the applications of every installation (system, user and those declared in
// /etc/flatpak/installations.d) whose desktop entry says they are games, each measured as its
// own deploy folder without the runtimes it shares; and the data folders of applications no
// installation has any more.

#include <algorithm>
#include <set>

#include "core/flatpak_id.h"
#include "scan/desktop_entry.h"
#include "scan/launcher.h"
#include "scan/launcher_folders.h"

namespace stowly::scan {

namespace {

constexpr std::uint64_t FILE_LIMIT = 1024 * 1024;

class FlatpakScan : public LauncherScan {
public:
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        for (const std::string& installation : installations(m)) {
            for (const char* kind : {"app", "runtime"}) {
                std::string folder = join(installation, kind);
                if (m.stat(folder, true).kind == Kind::Missing) continue;
                // An installation that cannot be listed may hold any app: no data folder is
                // then offered as left behind.
                if (auto listed = m.list(folder); !listed) {
                    m_complete = false;
                    report.add_unreadable("flatpak", folder, listed.error(), "installation");
                }
            }
            for (const std::string& id : real_subfolders(m, join(installation, "runtime"))) m_known.insert(id);
            for (const std::string& id : real_subfolders(m, join(installation, "app"))) {
                if (!is_flatpak_app_id(id)) continue;
                m_known.insert(id);
                auto entry = desktop_entry(m, installation, id);
                if (!entry || entry->hidden || !is_game(*entry)) continue;
                GameDetails details;
                details.launch = Json{{"kind", "flatpak"}, {"target", id}};
                details.uninstall = Json{{"kind", "flatpak"}, {"target", id}};
                report.add_game("flatpak", entry->name.empty() ? id : entry->name, join(installation, "app/" + id),
                                "Flatpak", std::move(details));
            }
        }
    }

    void find_leftovers(ReportBuilder& report) override {
        if (!m_complete) return;
        const Machine& m = report.machine();
        std::string data = join(m.home(), ".var/app");
        for (const std::string& id : real_subfolders(m, data)) {
            if (!is_flatpak_app_id(id) || m_known.count(id)) continue;
            report.add_leftover("flatpak", join(data, id), "appData", "Flatpak data");
        }
    }

private:
    static std::vector<std::string> installations(const Machine& m) {
        std::vector<std::string> candidates = {m.place("/var/lib/flatpak")};
        for (const std::string& data : base_folders(m, "XDG_DATA_HOME", ".local/share"))
            candidates.push_back(join(data, "flatpak"));
        std::string declared = m.place("/etc/flatpak/installations.d");
        if (auto entries = m.list(declared)) {
            std::vector<std::string> files;
            for (const Entry& entry : *entries)
                if (entry.kind == Kind::File && entry.name.ends_with(".conf")) files.push_back(entry.name);
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                if (auto bytes = read_small_file(m, join(declared, file), FILE_LIMIT))
                    for (const std::string& path : read_installation_paths(*bytes)) candidates.push_back(m.place(path));
        }
        std::vector<std::string> found;
        std::set<std::string> seen;
        for (const std::string& candidate : candidates) {
            if (m.stat(candidate, true).kind != Kind::Folder) continue;
            if (seen.insert(m.resolve(candidate).value_or(candidate)).second) found.push_back(candidate);
        }
        return found;
    }

    // The app's exported desktop entry, else the one in its active deploy.
    static std::optional<DesktopEntry> desktop_entry(const Machine& m, const std::string& installation,
                                                     const std::string& id) {
        for (const std::string& path :
             {join(installation, "exports/share/applications/" + id + ".desktop"),
              join(installation, "app/" + id + "/current/active/export/share/applications/" + id + ".desktop")}) {
            if (auto bytes = read_small_file(m, path, FILE_LIMIT)) return read_desktop_entry(*bytes);
        }
        return std::nullopt;
    }

    std::set<std::string> m_known;  // every installed app and runtime, game or not
    bool m_complete = true;
};

}  // namespace

std::unique_ptr<LauncherScan> make_flatpak_scan() { return std::make_unique<FlatpakScan>(); }

}  // namespace stowly::scan
