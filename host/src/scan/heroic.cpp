// Heroic on Linux, native and Flatpak: its Epic, GOG and Amazon games and the apps the user
// added, and the Wine prefixes of games it no longer has.

#include <map>
#include <set>

#include "scan/heroic_files.h"
#include "scan/launcher.h"
#include "scan/launcher_folders.h"

namespace stowly::scan {

namespace {

constexpr std::uint64_t FILE_LIMIT = 32ull * 1024 * 1024;
constexpr const char* UNINSTALL_HINT = "Open Heroic and uninstall it there";

struct StoreFile {
    const char* path;  // under Heroic's configuration folder
    std::vector<HeroicGame> (*read)(std::string_view bytes);
    const char* from;
};

const StoreFile STORE_FILES[] = {
    {"legendaryConfig/legendary/installed.json", read_legendary_installed, "Heroic legendary installed.json"},
    {"gog_store/installed.json", read_gog_installed, "Heroic gog_store installed.json"},
    {"nile_config/nile/installed.json", read_nile_installed, "Heroic nile installed.json"},
    // Older versions kept the added apps under store/.
    {"sideload_apps/library.json", read_sideload_library, "Heroic sideload library.json"},
    {"store/sideload_apps/library.json", read_sideload_library, "Heroic sideload library.json"},
};

class HeroicScan : public LauncherScan {
public:
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        for (const std::string& config : config_folders(m)) {
            std::map<std::string, std::int64_t> played;
            if (auto bytes = read(report, join(config, "store/timestamp.json"))) played = read_last_played(*bytes);
            for (const StoreFile& store : STORE_FILES) {
                auto bytes = read(report, join(config, store.path));
                if (!bytes) continue;
                for (HeroicGame& game : store.read(*bytes)) add(report, config, game, store.from, played);
            }
            m_configs.push_back(config);
        }
    }

    void find_leftovers(ReportBuilder& report) override {
        if (!m_complete) return;
        const Machine& m = report.machine();
        std::string home = m.home();
        std::string prefixes = join(home, "Games/Heroic/Prefixes");
        // Never offered: Heroic's own folders for prefixes and games, and the prefixes it shares.
        std::set<std::string> never = {
            real(m, home),     real(m, join(home, "Games")),      real(m, join(home, "Games/Heroic")),
            real(m, prefixes), real(m, join(prefixes, "shared")), real(m, join(prefixes, "default"))};
        std::set<std::string> kept_prefixes;
        for (const std::string& prefix : m_installed_prefixes) kept_prefixes.insert(real(m, prefix));

        std::vector<std::string> candidates;
        for (const std::string& config : m_configs) {
            std::string folder = join(config, "GamesConfig");
            auto entries = m.list(folder);
            if (!entries) continue;
            for (const Entry& entry : *entries) {
                if (entry.kind != Kind::File || !entry.name.ends_with(".json")) continue;
                std::string app = entry.name.substr(0, entry.name.size() - 5);
                if (app.empty() || m_installed.count(app)) continue;
                auto bytes = read_small_file(m, join(folder, entry.name), FILE_LIMIT);
                if (!bytes) continue;
                if (auto prefix = read_wine_prefix(*bytes, app, home)) candidates.push_back(m.place(*prefix));
            }
        }
        for (const std::string& name : real_subfolders(m, prefixes)) candidates.push_back(join(prefixes, name));

        std::set<std::string> offered;
        for (const std::string& prefix : candidates) {
            std::string r = real(m, prefix);
            if (never.count(r) || kept_prefixes.count(r) || !offered.insert(r).second) continue;
            if (m.stat(prefix).kind != Kind::Folder) continue;  // a link is never moved
            // Heroic's own rule before it deletes a prefix: only a folder that is one.
            std::string users;
            if (m.stat(join(prefix, "drive_c")).kind == Kind::Folder) {
                users = join(prefix, "drive_c/users");
            } else if (m.stat(join(prefix, "pfx")).kind == Kind::Folder) {
                users = join(prefix, "pfx/drive_c/users");
            } else {
                continue;
            }
            LeftoverDetails details;
            std::vector<std::string> saves = folders_holding_files(m, users);
            if (!saves.empty()) details.saves = std::move(saves);
            report.add_leftover("heroic", prefix, "prefix", "Heroic prefixes", std::move(details));
        }
    }

private:
    static std::vector<std::string> config_folders(const Machine& m) {
        std::vector<std::string> folders;
        for (const std::string& config : base_folders(m, "XDG_CONFIG_HOME", ".config")) {
            std::string heroic = join(config, "heroic");
            if (m.stat(heroic, true).kind == Kind::Folder) folders.push_back(heroic);
        }
        std::string flatpak = join(m.home(), ".var/app/com.heroicgameslauncher.hgl/config/heroic");
        if (m.stat(flatpak, true).kind == Kind::Folder) folders.push_back(flatpak);
        return folders;
    }

    static std::string real(const Machine& m, const std::string& path) { return m.resolve(path).value_or(path); }

    // The file's bytes; nothing when it is missing, and an unreadable record when it is there
    // but cannot be read.
    std::optional<std::string> read(ReportBuilder& report, const std::string& path) {
        auto bytes = read_whole(report, path);
        // A list Heroic half wrote, or one that cannot be read, may hide installed games, whose
        // prefixes must then not be offered.
        if (!bytes && report.machine().stat(path, true).kind != Kind::Missing) m_complete = false;
        return bytes;
    }

    static std::optional<std::string> read_whole(ReportBuilder& report, const std::string& path) {
        const Machine& m = report.machine();
        if (m.stat(path, true).kind != Kind::File) return std::nullopt;
        auto bytes = m.read_file(path, FILE_LIMIT);
        if (!bytes) {
            report.add_unreadable("heroic", path, bytes.error(), "configuration file");
            return std::nullopt;
        }
        if (bytes->size() > FILE_LIMIT) {
            report.add_unreadable("heroic", path, path + ": larger than Heroic writes", "configuration file");
            return std::nullopt;
        }
        if (!Json::accept(*bytes)) {
            report.add_unreadable("heroic", path, path + ": not JSON", "configuration file");
            return std::nullopt;
        }
        return std::move(bytes).value();
    }

    void add(ReportBuilder& report, const std::string& config, const HeroicGame& game, const char* from,
             const std::map<std::string, std::int64_t>& played) {
        const Machine& m = report.machine();
        m_installed.insert(game.app_name);
        std::string folder = m.place(game.folder);
        std::string name = game.title.empty() ? leaf_of(folder) : game.title;
        // The prefixes it uses or used stay out of the leftovers, whether or not its folder is
        // counted here: the default one named by its title, and the one its settings name.
        m_installed_prefixes.push_back(join(join(m.home(), "Games/Heroic/Prefixes"), name));
        if (auto bytes = read_small_file(m, join(config, "GamesConfig/" + game.app_name + ".json"), FILE_LIMIT))
            if (auto configured = read_wine_prefix(*bytes, game.app_name, m.home()))
                m_installed_prefixes.push_back(m.place(*configured));

        GameDetails details;
        details.launch = Json{{"kind", "uri"}, {"target", heroic_launch_uri(game)}};
        details.uninstall = Json{{"kind", "hint"}, {"target", UNINSTALL_HINT}};
        details.declared_bytes = game.declared_bytes;
        if (auto when = played.find(game.app_name); when != played.end()) details.last_played_unix = when->second;
        report.add_game("heroic", name, folder, from, std::move(details));
    }

    bool m_complete = true;
    std::vector<std::string> m_configs;
    std::set<std::string> m_installed;
    std::vector<std::string> m_installed_prefixes;
};

}  // namespace

std::unique_ptr<LauncherScan> make_heroic_scan() { return std::make_unique<HeroicScan>(); }

}  // namespace stowly::scan
