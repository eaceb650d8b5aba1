#pragma once

// The report both scanners write, and the rules both share: the first rule to record a folder
// owns it; nested folders and launchers' own folders are refused as games; games are grouped by
// client and parent folder; optional members are written only when known; a leftover is never
// inside a game, a root or another leftover, and never a link.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "scan/machine.h"
#include "scan/measure.h"

namespace stowly::scan {

// The clients a report knows, in the page's table order.
inline constexpr const char* CLIENT_KEYS[] = {"steam",    "epic", "gog",    "battlenet", "ea",     "xbox",   "ubisoft",
                                              "rockstar", "riot", "amazon", "itch",      "heroic", "lutris", "flatpak"};

// A folder a game owns elsewhere (a Proton prefix, a shader cache): measured where it really
// lies, its path the folder it resolves to.
struct FootprintPart {
    std::string kind;  // "protonPrefix" or "shaderCache"
    std::string path;
};

// What a launcher knows about a game beyond its folder; unset members are left out.
struct GameDetails {
    std::optional<std::string> app_id;
    std::optional<Json> launch;                    // {"kind": "uri"|"exe"|"flatpak", "target": ...}
    std::optional<Json> uninstall;                 // {"kind": "uri"|"hint"|"flatpak", "target": ...}
    std::optional<Json> art;                       // {"cover": path, "header": path}
    std::optional<std::uint64_t> declared_bytes;   // written only when positive
    std::optional<std::int64_t> last_played_unix;  // seconds (or milliseconds past year 5000); positive only
    std::optional<std::string> state;              // "incomplete"
    std::vector<FootprintPart> footprint;
    // Measure this folder instead of the game's own path (a Flatpak's deploy without its runtime).
    std::optional<std::string> measure_path;
};

struct LeftoverDetails {
    std::optional<std::vector<std::string>> saves;  // a prefix's folders that hold files
};

// Receives each line the scan prints.
using LineSink = std::function<void(const std::string& line)>;

class ReportBuilder {
public:
    ReportBuilder(const Machine& machine, LineSink on_line, const std::atomic<bool>* cancel = nullptr,
                  unsigned threads = 0);

    const Machine& machine() const { return m_machine; }
    void line(const std::string& text) const;
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    // A folder a launcher declares it installs into, listed once per client and path.
    void add_root(const std::string& client, const std::string& path, const std::string& from);
    // Records a game folder; false when it is missing, already owned by an earlier rule (by its
    // resolved path), a launcher's own folder, a filesystem's root, or nested in or around a game.
    bool add_game(const std::string& client, const std::string& name, const std::string& path, const std::string& from,
                  GameDetails details = {});
    // Records a folder left behind; false when it is missing, a link, a filesystem's root, a
    // folder holding a root or a kept folder, a folder a rule recorded, inside or around a game
    // or a game's footprint, or inside or around another leftover.
    bool add_leftover(const std::string& client, const std::string& path, const std::string& kind,
                      const std::string& from, LeftoverDetails details = {});
    // A record, library or folder whose games may be missing; `kind` counts towards the section line.
    void add_unreadable(const std::string& client, const std::string& path, const std::string& reason,
                        const std::string& kind = "folder");
    // A folder never offered as a leftover (a launcher's own program folder).
    void keep(const std::string& path);
    void add_drive(Json drive);

    // Whether a rule already recorded this folder (by its resolved path), game or not.
    bool owned(const std::string& path) const;
    // The games recorded so far, for a section's count.
    std::size_t game_count() const { return m_game_count; }
    std::vector<std::string> take_section_problems();

    // The report: generatedAt, host, source "linux", drives, roots, locations with games,
    // launchers, leftovers, unreadable.
    Json finish(const std::string& generated_at, const std::optional<std::string>& host_name) const;
    std::uint64_t total_bytes() const;
    std::size_t location_count() const;
    std::size_t root_count() const { return m_roots.size(); }

private:
    std::string real(const std::string& path) const;
    bool nested(const std::string& real_path) const;
    bool filesystem_top(const std::string& real_path) const;

    const Machine& m_machine;
    LineSink m_on_line;
    const std::atomic<bool>* m_cancel;
    unsigned m_threads;
    std::set<std::string> m_owned;          // resolved paths any rule recorded
    std::vector<std::string> m_game_paths;  // resolved game folders and footprint folders
    std::vector<std::string> m_leftover_paths;
    std::vector<std::string> m_kept;
    std::vector<std::string> m_tops;  // "/", the home and every mount point
    std::vector<Json> m_drives;
    std::vector<Json> m_roots;
    std::set<std::string> m_root_keys;
    std::vector<Json> m_locations;
    std::vector<Json> m_leftovers;
    std::vector<Json> m_unreadable;
    std::vector<std::string> m_section_problems;
    std::size_t m_game_count = 0;
};

// A time in the .NET round-trip form the report uses, in local time: "2027-01-04T13:04:40.1234560+01:00".
std::string round_trip_time(std::int64_t ms_since_1970);
// Unix seconds (milliseconds past the year 5000) as a round-trip time; nothing unless positive.
std::optional<std::string> unix_time_text(std::int64_t value);

}  // namespace stowly::scan
