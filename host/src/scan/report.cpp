/*
 * Collects what the launcher scans find, decides which folders may be listed, measures those and
 * builds the report's JSON. `m_owned` holds the resolved folder of each game record that got as
 * far as being claimed, even if it was then refused, while `m_game_paths` holds accepted games and
 * their footprint folders. Leftovers are tested against both, and against declared roots and kept
 * paths, so they must be added after all of these.
 */
#include "scan/report.h"

#include <ctime>
#include <regex>

#include "support/file_time.h"
#include "support/size_text.h"

namespace stowly::scan {

namespace {

// Launchers' own folders, which hold no game of their own.
bool launcher_folder(const std::string& leaf) {
    // Matches the whole name in any case: "UE_5.3" is refused, "Steam Tales" is not. Static, so
    // the pattern is compiled once.
    static const std::regex NAMES(
        "^(Launcher|Battle\\.net|Agent|Steamworks Common Redistributables|Steamworks Shared|Steam|Heroic|lutris|"
        "legendary|itch|GOG Galaxy|EasyAntiCheat|UnrealEngine|UE_[0-9.]+)$",
        std::regex::icase | std::regex::ECMAScript);
    return std::regex_match(leaf, NAMES);
}

std::string problem_note(const std::string& problem) {
    return problem.empty() ? "" : "   (not measured whole: " + problem + ")";
}

}  // namespace

std::string round_trip_time(std::int64_t ms_since_1970) {
    // Rounds down for times before 1970 too: -1500 ms gives -2 seconds, where plain division would
    // give -1. The seconds serve only to look up the zone offset; the milliseconds are passed on
    // whole.
    std::int64_t seconds = ms_since_1970 >= 0 ? ms_since_1970 / 1000 : -((-ms_since_1970 + 999) / 1000);
    std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&when, &local);
    // The offset is the one in force at that moment, so summer and winter dates can differ.
    return round_trip_local_time(ms_since_1970 * 10'000, static_cast<std::int32_t>(local.tm_gmtoff));
}

// Takes seconds or milliseconds: 1700000000 is used as it is, 1700000000000 is divided down to the
// same moment. Zero and negative values give nothing, and add_game then leaves out "lastPlayed".
std::optional<std::string> unix_time_text(std::int64_t value) {
    if (value <= 0) return std::nullopt;
    // A value past the year 5000 in seconds can only be milliseconds.
    if (value > 100000000000LL) value /= 1000;
    if (value > 253402300799LL) return std::nullopt;  // past 9999-12-31
    return round_trip_time(value * 1000);
}

ReportBuilder::ReportBuilder(const Machine& machine, LineSink on_line, const std::atomic<bool>* cancel,
                             unsigned threads)
    : m_machine(machine), m_on_line(std::move(on_line)), m_cancel(cancel), m_threads(threads) {
    m_tops = {"/", machine.home()};
    // The home is kept as spelled and as resolved, because filesystem_top compares whole strings
    // and is handed resolved paths.
    if (auto home = machine.resolve(machine.home())) m_tops.push_back(*home);
    for (const Mount& mount : machine.mounts()) m_tops.push_back(mount.point);
}

bool ReportBuilder::filesystem_top(const std::string& real_path) const {
    for (const std::string& top : m_tops)
        if (real_path == top) return true;
    return false;
}

void ReportBuilder::line(const std::string& text) const {
    if (!m_on_line) return;
    try {
        m_on_line(text);
    } catch (...) {
        // A line the page could not be sent must not end the scan.
    }
}

// A path that cannot be resolved falls back to its normalized text, so it still has a key to
// compare by.
std::string ReportBuilder::real(const std::string& path) const {
    auto resolved = m_machine.resolve(path);
    return resolved ? *resolved : normalize(path);
}

// Looks both ways: once "/g/a" is a game, both "/g/a/dlc" and "/g" are nested.
bool ReportBuilder::nested(const std::string& real_path) const {
    for (const std::string& game : m_game_paths)
        if (is_within(real_path, game) || is_within(game, real_path)) return true;
    return false;
}

bool ReportBuilder::owned(const std::string& path) const { return m_owned.count(real(path)) > 0; }

void ReportBuilder::add_root(const std::string& client, const std::string& path, const std::string& from) {
    std::string p = normalize(path);
    if (p.empty()) return;
    // Keyed by client and path: two clients may declare the same folder, but a repeat by one
    // client is dropped and the first `from` stays.
    if (!m_root_keys.insert(client + "|" + p).second) return;
    // A root that is gone is still reported, with `exists` false.
    bool exists = m_machine.stat(p, true).kind == Kind::Folder;
    m_roots.push_back(Json{{"client", client}, {"path", p}, {"from", from}, {"exists", exists}});
}

// Answers true only when the game was listed. The cheap refusals come first and the measuring
// last, since that walks the whole folder.
bool ReportBuilder::add_game(const std::string& client, const std::string& name, const std::string& path,
                             const std::string& from, GameDetails details) {
    std::string p = normalize(path);
    if (p.empty() || p[0] != '/') return false;
    if (m_machine.stat(p, true).kind != Kind::Folder) return false;
    // Keyed by the folder it really is: a game reached through a link keeps the spelling of the
    // first record that named it. Taken before the next tests: a folder refused once stays refused.
    std::string r = real(p);
    // One insert both tests and claims the folder. Footprint folders are in the same set, so a
    // folder already counted as part of one game cannot become another.
    if (!m_owned.insert(r).second) return false;
    if (launcher_folder(leaf_of(p))) return false;
    // A record naming a whole filesystem or the home would walk all of it, and every later game
    // on it would count as nested.
    if (filesystem_top(r)) return false;
    if (nested(r)) return false;
    m_game_paths.push_back(r);
    ++m_game_count;

    std::string shown = name.empty() ? leaf_of(p) : name;
    std::string parent = parent_of(p);
    if (parent.empty()) parent = p;
    // Points into `m_locations`, so nothing may be appended there between finding it and adding
    // the game at the end.
    Json* location = nullptr;
    for (Json& l : m_locations)
        if (l["client"] == client && l["path"] == parent) location = &l;
    if (!location) {
        m_locations.push_back(Json{{"client", client}, {"path", parent}, {"games", Json::array()}});
        // Taken after the push_back, which may move the elements.
        location = &m_locations.back();
    }

    // `measure_path` changes only what is measured; the report still shows `p` as the game's path.
    Measure m = measure_folder(m_machine, details.measure_path ? *details.measure_path : p, false, m_threads, m_cancel);
    line("  " + gigabytes_column(m.bytes) + "  " + shown + "   [" + from + "]" + problem_note(m.problem));
    Json game = Json::object();
    game["name"] = shown;
    game["path"] = p;
    game["bytes"] = m.bytes;
    game["files"] = m.files;
    game["lastModified"] = m.last_modified_ms ? Json(round_trip_time(*m.last_modified_ms)) : Json(nullptr);
    game["from"] = from;
    if (details.app_id) game["appId"] = *details.app_id;
    if (details.launch) game["launch"] = *details.launch;
    if (details.uninstall) game["uninstall"] = *details.uninstall;
    if (details.art && details.art->is_object() && !details.art->empty()) game["art"] = *details.art;
    if (details.declared_bytes && *details.declared_bytes > 0) game["declaredBytes"] = *details.declared_bytes;
    if (details.last_played_unix)
        if (auto played = unix_time_text(*details.last_played_unix)) game["lastPlayed"] = *played;
    if (details.state) game["state"] = *details.state;
    Json footprint = Json::array();
    for (const FootprintPart& part : details.footprint) {
        // Measured once where it really lies, however many names lead there.
        auto target = m_machine.resolve(part.path);
        if (!target || m_machine.stat(*target).kind != Kind::Folder) continue;
        // If two games name the same footprint folder, the first one recorded carries its bytes
        // and the second omits it.
        if (!m_owned.insert(*target).second) continue;
        // Makes nested() cover footprint folders as well, so nothing inside or around them is
        // later listed as a game or leftover.
        m_game_paths.push_back(*target);
        Measure fm = measure_folder(m_machine, *target, false, m_threads, m_cancel);
        // Kept apart from the game's own "bytes", so total_bytes() does not include it.
        footprint.push_back(Json{{"kind", part.kind}, {"path", *target}, {"bytes", fm.bytes}, {"files", fm.files}});
    }
    if (!footprint.empty()) game["footprint"] = std::move(footprint);
    (*location)["games"].push_back(std::move(game));
    return true;
}

bool ReportBuilder::add_leftover(const std::string& client, const std::string& path, const std::string& kind,
                                 const std::string& from, LeftoverDetails details) {
    std::string p = normalize(path);
    if (p.empty() || p[0] != '/') return false;
    // A link's folder lives elsewhere: removing it frees nothing here, and its target may be in use.
    if (m_machine.stat(p, false).kind != Kind::Folder) return false;
    if (launcher_folder(leaf_of(p))) return false;
    std::string r = real(p);
    if (filesystem_top(r)) return false;
    // Anything a rule recorded, even a folder it then refused, belongs to that rule.
    if (m_owned.count(r)) return false;
    if (nested(r)) return false;
    // Refuses a folder that holds a declared root, not one lying inside it: with root
    // "/games/steam", "/games" is refused but "/games/steam/old" may be listed.
    for (const Json& root : m_roots)
        if (is_within(root["path"].get<std::string>(), p)) return false;
    for (const std::string& kept : m_kept)
        if (is_within(kept, p)) return false;
    // Listed once, by the first launcher that reaches it, and never inside another leftover.
    for (const std::string& other : m_leftover_paths)
        if (is_within(other, p) || is_within(p, other)) return false;
    m_leftover_paths.push_back(p);
    Measure m = measure_folder(m_machine, p, false, m_threads, m_cancel);
    line("  " + gigabytes_column(m.bytes) + "  " + p + "   [" + kind + ", " + from + "]" + problem_note(m.problem));
    Json leftover{{"client", client}, {"path", p},        {"kind", kind},
                  {"bytes", m.bytes}, {"files", m.files}, {"from", from}};
    if (details.saves && !details.saves->empty()) leftover["saves"] = *details.saves;
    m_leftovers.push_back(std::move(leftover));
    return true;
}

void ReportBuilder::add_unreadable(const std::string& client, const std::string& path, const std::string& reason,
                                   const std::string& kind) {
    if (client.empty() || path.empty()) return;
    // A repeat of the same client, path and reason returns here, before its kind is added to the
    // section's count.
    for (const Json& u : m_unreadable)
        if (u["client"] == client && u["path"] == path && u["reason"] == reason) return;
    m_unreadable.push_back(Json{{"client", client}, {"path", path}, {"reason", reason}});
    m_section_problems.push_back(kind);
}

// Works only for leftovers added afterwards, as add_leftover reads the list at the time of the
// call.
void ReportBuilder::keep(const std::string& path) { m_kept.push_back(normalize(path)); }

void ReportBuilder::add_drive(Json drive) { m_drives.push_back(std::move(drive)); }

// Hands over the kinds and leaves the list empty, so the next section counts from zero. The
// entries in `m_unreadable` stay for the report.
std::vector<std::string> ReportBuilder::take_section_problems() { return std::exchange(m_section_problems, {}); }

// Sums the games' own folders; leftovers are not included.
std::uint64_t ReportBuilder::total_bytes() const {
    std::uint64_t total = 0;
    for (const Json& l : m_locations)
        for (const Json& g : l["games"]) total += g["bytes"].get<std::uint64_t>();
    return total;
}

std::size_t ReportBuilder::location_count() const { return m_locations.size(); }

Json ReportBuilder::finish(const std::string& generated_at, const std::optional<std::string>& host_name) const {
    Json report = Json::object();
    report["generatedAt"] = generated_at;
    // An unknown host name is written as null, so the key is present either way.
    report["host"] = host_name ? Json(*host_name) : Json(nullptr);
    report["source"] = "linux";
    report["drives"] = m_drives;
    report["roots"] = m_roots;
    report["locations"] = m_locations;
    report["launchers"] = Json::object();
    report["leftovers"] = m_leftovers;
    report["unreadable"] = m_unreadable;
    return report;
}

}  // namespace stowly::scan
