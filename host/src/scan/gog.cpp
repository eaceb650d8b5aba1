// GOG's offline installers and Minigalaxy on Linux: each subfolder of their install folders that
// holds a `gameinfo` or a `goggame-<id>.info` is a game.

#include <algorithm>
#include <set>

#include "scan/gog_files.h"
#include "scan/launcher.h"
#include "scan/launcher_folders.h"

namespace stowly::scan {

namespace {

constexpr std::uint64_t INFO_LIMIT = 1024 * 1024;

class GogScan : public LauncherScan {
public:
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        std::vector<std::pair<std::string, std::string>> folders = {{join(m.home(), "GOG Games"), "GOG Games"}};
        for (const std::string& config : base_folders(m, "XDG_CONFIG_HOME", ".config")) {
            auto bytes = read_small_file(m, join(config, "minigalaxy/config.json"), INFO_LIMIT);
            if (!bytes) continue;
            if (auto folder = minigalaxy_install_dir(*bytes, m.home()))
                folders.emplace_back(m.place(*folder), "Minigalaxy config.json");
        }
        std::set<std::string> seen;
        for (const auto& [folder, from] : folders) {
            if (m.stat(folder, true).kind != Kind::Folder) continue;
            if (!seen.insert(m.resolve(folder).value_or(folder)).second) continue;
            report.add_root("gog", folder, from);
            for (const std::string& name : real_subfolders(m, folder)) {
                std::string game = join(folder, name);
                if (auto title = game_name(m, game)) report.add_game("gog", *title, game, from);
            }
        }
    }

private:
    // The game's name from its installer's files, or nothing when the folder holds neither.
    static std::optional<std::string> game_name(const Machine& m, const std::string& folder) {
        if (m.stat(join(folder, "gameinfo")).kind == Kind::File) {
            if (auto bytes = read_small_file(m, join(folder, "gameinfo"), INFO_LIMIT))
                return name_from_gameinfo(*bytes).value_or(leaf_of(folder));
        }
        auto entries = m.list(folder);
        if (!entries) return std::nullopt;
        // An add-on brings an info file of its own beside the game's; the lowest id is read
        // first, whichever order the folder lists them in.
        std::vector<std::string> infos;
        for (const Entry& entry : *entries)
            if (entry.kind == Kind::File && is_goggame_info_name(entry.name)) infos.push_back(entry.name);
        if (infos.empty()) return std::nullopt;
        std::sort(infos.begin(), infos.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& info : infos) {
            auto bytes = read_small_file(m, join(folder, info), INFO_LIMIT);
            if (auto name = bytes ? name_from_goggame_info(*bytes) : std::nullopt) return name;
        }
        return leaf_of(folder);
    }
};

}  // namespace

std::unique_ptr<LauncherScan> make_gog_scan() { return std::make_unique<GogScan>(); }

}  // namespace stowly::scan
