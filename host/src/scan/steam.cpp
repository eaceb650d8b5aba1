// Steam on Linux: every install root, its libraries (also those on cards Steam forgot), app
// manifests, non-Steam shortcuts, each game's Proton prefix and shader cache wherever they lie,
// and the prefixes, caches, downloads and folders no installed app claims.

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "scan/launcher.h"
#include "scan/steam.h"
#include "scan/vdf.h"

namespace stowly::scan {

namespace {

// The limit handed to each read of a Steam file: 67,108,864 bytes.
constexpr std::uint64_t VDF_LIMIT = 64ull * 1024 * 1024;

// The casts matter: std::tolower is undefined for the negative values a plain char can hold.
bool starts_with_ci(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The length is compared first, so the subtraction cannot wrap round for a text shorter than the
// suffix.
bool ends_with_ci(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && starts_with_ci(text.substr(text.size() - suffix.size()), suffix);
}

// An empty text is refused too, so callers need no check of their own before treating the text as
// an id.
bool all_digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads plain decimal digits only: "007" gives 7, while "0", "-5", "4 " and an absent text give
// nothing. Callers can therefore take any value they get as greater than zero.
std::optional<std::int64_t> positive_number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before the multiplication so it cannot overflow: the largest value let through
        // is 922337203685477579, which with a last digit 9 becomes 9223372036854775799, still
        // below INT64_MAX.
        if (value > (INT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0) return std::nullopt;
    return value;
}

Json uri(const std::string& target) { return Json{{"kind", "uri"}, {"target", target}}; }

// Links that lead to a folder count as folders. A folder that cannot be listed gives the same
// empty result as one without subfolders, so a caller that must tell them apart has to list it
// itself, as scan_library does for the common folder.
std::vector<std::string> subfolders(const Machine& machine, const std::string& folder) {
    std::vector<std::string> names;
    auto entries = machine.list(folder);
    if (!entries) return names;
    for (const Entry& entry : entries.value())
        if (entry.kind == Kind::Folder ||
            (entry.kind == Kind::Link && machine.stat(join(folder, entry.name), true).kind == Kind::Folder))
            names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether any file lies anywhere below `folder`, links not followed.
bool holds_files(const Machine& machine, const std::string& folder, int depth = 0) {
    // Bounds the recursion: levels 0 to 32 are searched, and anything deeper counts as holding no
    // files.
    if (depth > 32) return false;
    auto entries = machine.list(folder);
    if (!entries) return false;
    for (const Entry& entry : entries.value()) {
        if (entry.kind == Kind::File) return true;
        if (entry.kind == Kind::Folder && holds_files(machine, join(folder, entry.name), depth + 1)) return true;
    }
    return false;
}

}  // namespace

// Several of these paths often lead to the same install through links. The order decides which
// spelling is used, since find_roots keeps the first one that resolves to a given folder.
std::vector<std::string> steam_root_candidates(const Machine& machine) {
    std::string home = machine.home();
    std::vector<std::string> out = {
        join(home, ".local/share/Steam"),
        join(home, ".steam/steam"),
        join(home, ".steam/root"),
        join(home, ".steam/debian-installation"),
        join(home, ".var/app/com.valvesoftware.Steam/.local/share/Steam"),
        join(home, ".var/app/com.valvesoftware.Steam/data/Steam"),
        join(home, ".var/app/com.valvesoftware.Steam/.steam/steam"),
        join(home, ".var/app/com.valvesoftware.Steam/.steam/root"),
        join(home, "snap/steam/common/.local/share/Steam"),
    };
    // Only an absolute XDG_DATA_HOME counts; an empty or relative value is ignored.
    if (auto xdg = machine.env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
        out.push_back(join(machine.place(*xdg), "Steam"));
    return out;
}

// Accepts both the signed and the unsigned spelling of one id: "-1294967296" plus 4294967296 gives
// 3000000000, the same as "3000000000" read directly. Anything outside both 32-bit ranges gives
// nothing.
std::optional<std::uint32_t> shortcut_app_id(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool negative = text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    // Ten digits are enough for every 32-bit value, and the limit keeps std::stoll from throwing
    // on a long text. A lone "-" fails here because its digits are empty.
    if (!all_digits(digits) || digits.size() > 10) return std::nullopt;
    std::int64_t value = std::stoll(digits);
    if (negative) value = -value;
    if (value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    // Written as a signed 32-bit number; the id Steam uses is its unsigned reading.
    return static_cast<std::uint32_t>(value < 0 ? value + (1LL << 32) : value);
}

std::string shortcut_game_id(std::uint32_t app_id) {
    // The id fills the upper 32 bits above a fixed lower half, so id 1 gives 4294967296 + 33554432
    // = 4328521728. The cast must come before the shift, as shifting a 32-bit value by 32 is
    // undefined.
    return std::to_string((static_cast<std::uint64_t>(app_id) << 32) | 0x02000000ULL);
}

std::vector<SteamLibraryEntry> library_entries(const VdfNode& document) {
    std::vector<SteamLibraryEntry> out;
    const VdfNode* folders = document.find("libraryfolders");
    if (!folders || !folders->is_map) return out;
    for (const auto& [key, entry] : folders->children) {
        // Libraries stand under numbered keys; any other key beside them is passed over.
        if (!all_digits(key)) continue;
        SteamLibraryEntry library;
        if (entry.is_map) {
            auto path = entry.get("path");
            if (!path || path->empty()) continue;
            library.path = *path;
            // Steam marks a library it has seen unmounted; such an entry is not read.
            if (auto mounted = entry.get("mounted"); mounted && *mounted != "1") continue;
            if (const VdfNode* apps = entry.find("apps"); apps && apps->is_map) {
                // Set even when the list is empty, because a library known to hold no apps differs
                // from one whose apps are unknown: the latter makes read_library_file clear
                // m_ids_complete.
                library.apps_listed = true;
                for (const auto& [id, size] : apps->children)
                    if (all_digits(id)) library.app_ids.push_back(id);
            }
        } else {
            // Files written before 2021 give a library as the text of a numbered key.
            if (entry.text.empty() || entry.text[0] != '/') continue;
            library.path = entry.text;
        }
        out.push_back(std::move(library));
    }
    return out;
}

namespace {

// One steamapps library. scan_library fills in the apps folder and clears a flag when it meets
// trouble; find_leftovers skips the library unless the folder is known and all three flags still
// stand.
struct Library {
    std::string path;     // as first named
    std::string apps;     // its steamapps folder, as spelled on disk; "" when missing
    bool listed = true;   // its steamapps and common folders were listed
    bool read = true;     // every manifest was read
    bool settled = true;  // every manifest at rest (StateFlags 4)
};

// Works in two passes over shared state: find_games collects the roots, libraries, ids and claimed
// folders, and find_leftovers offers what none of them accounts for. The second pass is meaningful
// only after the first, and one object serves one scan because nothing is ever reset.
class SteamScan : public LauncherScan {
public:
    // The order matters. Roots lead to the library files, and play times must be known before
    // scan_library merges them. Roots also enter m_libraries first, so their steamapps folders are
    // filled in when footprint_of runs for a card's games. Shortcuts come last, so a folder that a
    // manifest also names is recorded with the manifest's details.
    void find_games(ReportBuilder& report) override {
        const Machine& m = report.machine();
        find_roots(report);
        find_libraries(report);
        read_played(m);
        for (Library& library : m_libraries) scan_library(report, library);
        for (const std::string& root : m_roots) find_shortcuts(report, root);
    }

    void find_leftovers(ReportBuilder& report) override {
        const Machine& m = report.machine();
        std::set<std::string> known = m_installed;
        // Shortcuts use prefixes and caches under their own ids, so those ids protect folders just
        // as installed and listed apps do.
        known.insert(m_listed.begin(), m_listed.end());
        known.insert(m_shortcut_ids.begin(), m_shortcut_ids.end());
        for (const Library& library : m_libraries) {
            // A manifest that was not read may name any folder in common, and one not at rest may
            // mean Steam is changing files now. Either way the whole library is passed over, not
            // just the one app.
            if (library.apps.empty() || !library.listed || !library.read || !library.settled) continue;
            if (auto common = find_entry(m, library.apps, "common")) {
                for (const std::string& name : subfolders(m, *common)) {
                    std::string dir = join(*common, name);
                    // Compares plain strings, which works because scan_library claims folders
                    // under the same common path with their spelling on disk.
                    if (!m_claimed.count(dir)) report.add_leftover("steam", dir, "orphan", "steamapps/common");
                }
            }
            if (auto downloading = find_entry(m, library.apps, "downloading")) {
                for (const std::string& name : subfolders(m, *downloading)) {
                    // Only numbered folders are taken for an app's download, and one whose app is
                    // installed or listed is left alone.
                    if (!all_digits(name) || m_installed.count(name) || m_listed.count(name)) continue;
                    report.add_leftover("steam", join(*downloading, name), "download", "steamapps/downloading");
                }
            }
            // A prefix or cache is offered only while every app id is known: an unreadable
            // list or a library without its app list could hide the game that uses it.
            if (!m_ids_complete) continue;
            if (auto compat = find_entry(m, library.apps, "compatdata")) {
                for (const std::string& name : subfolders(m, *compat)) {
                    // Besides names that are not numbers, this passes over a folder named "0",
                    // which all_digits would have let through.
                    if (!positive_number(name) || known.count(name)) continue;
                    std::string prefix = join(*compat, name);
                    // The saves member is set even when saves_of finds nothing, so an empty list
                    // means that the search named no folder.
                    report.add_leftover("steam", prefix, "prefix", "steamapps/compatdata", {saves_of(m, prefix)});
                }
            }
            if (auto shaders = find_entry(m, library.apps, "shadercache")) {
                for (const std::string& name : subfolders(m, *shaders)) {
                    if (!positive_number(name) || known.count(name)) continue;
                    report.add_leftover("steam", join(*shaders, name), "cache", "steamapps/shadercache");
                }
            }
        }
    }

private:
    // Takes the candidates that exist and hold a steamapps folder, one for each resolved path. The
    // candidate's own spelling is kept for the report, and each root also becomes a library.
    void find_roots(ReportBuilder& report) {
        const Machine& m = report.machine();
        std::set<std::string> seen;
        for (const std::string& candidate : steam_root_candidates(m)) {
            if (m.stat(candidate, true).kind != Kind::Folder) continue;
            if (!find_entry(m, candidate, "steamapps")) continue;
            auto real = m.resolve(candidate);
            // The resolved path tells whether two candidates are one install; without it, a linked
            // root would have its configuration files and shortcuts read twice.
            if (!real || !seen.insert(*real).second) continue;
            m_roots.push_back(candidate);
            report.add_root("steam", candidate, "Steam install folder");
            add_library(m, candidate);
            // Third-party compatibility tools are never games nor leftovers.
            report.keep(join(candidate, "compatibilitytools.d"));
        }
    }

    // Keyed by the resolved path, so a library that is a root, is listed in two files and is found
    // again by its marker is still scanned once. A path that cannot be resolved is keyed by its
    // normalized text.
    void add_library(const Machine& m, const std::string& path) {
        std::string p = normalize(path);
        auto real = m.resolve(p);
        std::string key = real ? *real : p;
        if (!m_library_keys.insert(key).second) return;
        m_libraries.push_back(Library{p, "", true, true, true});
    }

    // A configuration file of Steam's, read whole: nothing when it is missing; when it cannot be
    // read or is no whole document, nothing and an unreadable entry, and the app ids Steam
    // knows are then not all known.
    std::optional<VdfNode> read_configuration(ReportBuilder& report, const std::string& file,
                                              Result<VdfNode> (*parse)(std::string_view)) {
        const Machine& m = report.machine();
        // A missing file is normal and leaves m_ids_complete alone; only a file that exists but
        // cannot be used casts doubt on the ids.
        if (m.stat(file, true).kind == Kind::Missing) return std::nullopt;
        auto bytes = m.read_file(file, VDF_LIMIT);
        std::string problem;
        if (!bytes)
            problem = bytes.error();
        else if (auto document = parse(bytes.value()))
            return std::move(document.value());
        else
            problem = file + ": " + document.error();
        report.add_unreadable("steam", file, problem, "configuration file");
        // From here on find_leftovers offers no prefix or cache in any library, because the lost
        // file might have named the app that uses one.
        m_ids_complete = false;
        return std::nullopt;
    }

    void read_library_file(ReportBuilder& report, const std::string& file, const std::string& from) {
        const Machine& m = report.machine();
        auto document = read_configuration(report, file, read_text_vdf);
        if (!document) return;
        for (const SteamLibraryEntry& entry : library_entries(document.value())) {
            std::string path = m.place(normalize(entry.path));
            report.add_root("steam", path, from);
            // Taken before the check for a missing folder, so games on a card that is away still
            // protect their prefixes and caches on the internal drive.
            for (const std::string& id : entry.app_ids) m_listed.insert(id);
            // A library without its app list hides its ids should its card be away.
            if (!entry.apps_listed) m_ids_complete = false;
            // A missing library is reported only where cards are mounted; elsewhere it is passed
            // over without an entry. Its root has already been added in both cases.
            if (m.stat(path, true).kind == Kind::Missing) {
                if (on_card_mount(m, path))
                    report.add_unreadable("steam", path, "on a card that is not inserted", "library");
                continue;
            }
            add_library(m, path);
        }
    }

    // Judges by the path alone, so it also works for a card that is not mounted at the moment.
    static bool on_card_mount(const Machine& m, const std::string& path) {
        for (const char* base : {"/run/media", "/media", "/mnt"})
            if (is_within(path, m.place(base))) return true;
        return false;
    }

    // Gathers libraries from both copies of Steam's list and then from the mounted filesystems.
    // Overlap does no harm: ids go into a set and add_library drops repeated folders.
    void find_libraries(ReportBuilder& report) {
        const Machine& m = report.machine();
        for (const std::string& root : std::vector<std::string>(m_roots)) {
            if (auto config = find_entry(m, root, "config"))
                read_library_file(report, join(*config, "libraryfolders.vdf"), "config/libraryfolders.vdf");
            if (auto apps = find_entry(m, root, "steamapps"))
                read_library_file(report, join(*apps, "libraryfolders.vdf"), "steamapps/libraryfolders.vdf");
        }
        // Steam drops a library whose card was taken out while it ran: the marker at the
        // library's top finds it again, at a mounted filesystem's top or one level down.
        for (const Mount& mount : m.mounts()) {
            // Limits the marker search to card mounts, so the system's other filesystems are not
            // searched.
            if (!on_card_mount(m, mount.point)) continue;
            std::vector<std::string> candidates = {mount.point};
            for (const std::string& name : subfolders(m, mount.point)) candidates.push_back(join(mount.point, name));
            for (const std::string& candidate : candidates) {
                // This marker, "libraryfolder.vdf", is a different file from the
                // "libraryfolders.vdf" list read above. It must come with a steamapps folder
                // before the candidate counts as a library.
                if (m.stat(join(candidate, "libraryfolder.vdf"), true).kind != Kind::File) continue;
                if (!find_entry(m, candidate, "steamapps")) continue;
                report.add_root("steam", candidate, "libraryfolder.vdf");
                add_library(m, candidate);
            }
        }
    }

    // Every user's local configuration records when each app was last started.
    void read_played(const Machine& m) {
        // Files that cannot be read or parsed are skipped without an entry, unlike in
        // read_configuration: they cost only a play time and hide no app id.
        for (const std::string& root : m_roots) {
            auto userdata = find_entry(m, root, "userdata");
            if (!userdata) continue;
            for (const std::string& user : subfolders(m, *userdata)) {
                auto bytes = m.read_file(join(*userdata, user + "/config/localconfig.vdf"), VDF_LIMIT);
                if (!bytes) continue;
                auto document = read_text_vdf(bytes.value());
                if (!document) continue;
                const VdfNode* apps = document->at({"UserLocalConfigStore", "Software", "Valve", "Steam", "apps"});
                if (!apps || !apps->is_map) continue;
                for (const auto& [id, app] : apps->children) {
                    auto played = positive_number(app.get("LastPlayed"));
                    if (!played) continue;
                    // A new entry starts at 0, so the first time wins over it. With several users
                    // the latest stays: 1700000000 and then 1710000000 leaves 1710000000.
                    auto& best = m_played[id];
                    best = std::max(best, *played);
                }
            }
        }
    }

    // Takes the pictures from the first root that has any for the app. A cache folder with neither
    // a cover nor a header does not end the search; the next root is tried.
    std::optional<Json> art_for(const Machine& m, const std::string& id) const {
        for (const std::string& root : m_roots) {
            std::string dir = join(root, "appcache/librarycache/" + id);
            if (m.stat(dir, true).kind != Kind::Folder) continue;
            Json art = Json::object();
            std::string cover = join(dir, "library_600x900.jpg");
            if (m.stat(cover, true).kind == Kind::File) art["cover"] = cover;
            // The order is a preference: library_header.jpg is used only when header.jpg is not
            // there.
            for (const char* name : {"header.jpg", "library_header.jpg"}) {
                std::string header = join(dir, name);
                if (m.stat(header, true).kind == Kind::File) {
                    art["header"] = header;
                    break;
                }
            }
            if (!art.empty()) return art;
        }
        return std::nullopt;
    }

    // The app's prefix and shader cache in every library: a card game's often sit on the
    // internal drive.
    std::vector<FootprintPart> footprint_of(const Machine& m, const std::string& id) const {
        // An app can have a prefix or cache in more than one library, and each one found becomes
        // its own part: first the prefixes of all libraries looked at, then the caches.
        std::vector<FootprintPart> parts;
        for (const auto& [folder, kind] :
             {std::pair{"compatdata", "protonPrefix"}, std::pair{"shadercache", "shaderCache"}}) {
            for (const Library& library : m_libraries) {
                // The apps folder is empty until scan_library has found it, and stays empty for a
                // library without one.
                if (library.apps.empty()) continue;
                auto base = find_entry(m, library.apps, folder);
                if (!base) continue;
                std::string path = join(*base, id);
                if (m.stat(path, true).kind == Kind::Folder) parts.push_back({kind, path});
            }
        }
        return parts;
    }

    // Reads one library's manifests, claims the folders they name and records those that are
    // games. Trouble is noted in the library's flags and, where ids may be lost, in
    // m_ids_complete, so that find_leftovers holds back later.
    void scan_library(ReportBuilder& report, Library& library) {
        const Machine& m = report.machine();
        auto apps = find_entry(m, library.path, "steamapps");
        if (!apps) {
            // Tells a library that has no steamapps folder, which is passed over quietly, from one
            // whose folder cannot be listed, where a steamapps folder and its ids may be hidden.
            if (m.stat(library.path, true).kind == Kind::Folder) {
                if (auto listing = m.list(library.path); !listing) {
                    report.add_unreadable("steam", library.path, listing.error(), "library");
                    m_ids_complete = false;
                }
            }
            return;
        }
        library.apps = *apps;
        auto entries = m.list(*apps);
        if (!entries) {
            library.listed = false;
            m_ids_complete = false;
            report.add_unreadable("steam", library.path, entries.error(), "library");
            return;
        }
        std::optional<std::string> common = find_entry(m, *apps, "common");
        if (common) {
            if (auto listing = m.list(*common); !listing) {
                // The manifests are still read, since they lie beside common, not in it. The ids
                // therefore stay complete, and only this library's leftovers are held back.
                library.listed = false;
                report.add_unreadable("steam", library.path, listing.error(), "library");
            }
        }
        std::vector<std::string> manifests;
        for (const Entry& entry : entries.value())
            if (entry.kind == Kind::File && starts_with_ci(entry.name, "appmanifest_") &&
                ends_with_ci(entry.name, ".acf"))
                manifests.push_back(entry.name);
        // Sorting makes the result independent of the listing order: if two manifests name one
        // folder, the first by name records it. The order is by text, so 1000 comes before 999.
        std::sort(manifests.begin(), manifests.end());
        for (const std::string& file : manifests) {
            // Cuts off the 12 characters of "appmanifest_" and the 4 of ".acf":
            // "appmanifest_620.acf" has 19 characters, which leaves 3, "620". The length cannot go
            // below zero, as the two parts cannot overlap in a matching name.
            std::string id = file.substr(12, file.size() - 12 - 4);
            if (!all_digits(id)) continue;
            // Any manifest, even one skipped below, means Steam still has the app installed.
            m_installed.insert(id);
            std::string path = join(*apps, file);
            auto bytes = m.read_file(path, VDF_LIMIT);
            // The id came from the file name and is already in m_installed, so a manifest that
            // fails here still protects its prefix, cache and download.
            if (!bytes) {
                if (m.stat(path).kind == Kind::Missing) {
                    library.settled = false;  // removed since the listing: Steam at work
                } else {
                    library.read = false;
                    report.add_unreadable("steam", library.path, bytes.error(), "manifest");
                }
                continue;
            }
            auto document = read_text_vdf(bytes.value());
            const VdfNode* app = document ? document->find("AppState") : nullptr;
            if (!app || !app->is_map) {
                // The folder this manifest names stays unknown, so no folder in this library's
                // common may be called an orphan.
                library.read = false;
                report.add_unreadable("steam", library.path,
                                      path + ": " + (document ? "no AppState in the manifest" : document.error()),
                                      "manifest");
                continue;
            }
            std::string name = app->get("name").value_or("");
            std::string install_dir = app->get("installdir").value_or("");
            std::string flags = app->get("StateFlags").value_or("");
            // The comparison is exact and stricter than the test for an incomplete game below: "6"
            // has bit 4 set, so the game counts as complete, yet the library is not at rest.
            // "1026" lacks the bit and fails both; missing flags unsettle the library but leave
            // the game's state unset.
            if (flags != "4") library.settled = false;
            if (install_dir.empty() || !common) continue;
            std::string folder = join(*common, install_dir);
            // The manifest may spell the folder differently from the disk. The disk's spelling is
            // needed because find_leftovers compares m_claimed with listed names; if no entry is
            // found, the manifest's path stands.
            if (auto spelled = find_entry(m, *common, install_dir)) folder = *spelled;
            // Must come before the checks below: tools, shared packages and nameless apps are not
            // recorded as games, but their folders belong to an installed app and must not be
            // offered as orphans.
            m_claimed.insert(folder);
            if (name.empty() || name == "Steamworks Common Redistributables" || name == "Steamworks Shared") continue;
            // Proton and the runtimes ship a toolmanifest.vdf: tools, not games.
            if (m.stat(join(folder, "toolmanifest.vdf"), true).kind == Kind::File) continue;
            GameDetails details;
            details.app_id = id;
            details.launch = uri("steam://rungameid/" + id);
            details.uninstall = uri("steam://uninstall/" + id);
            details.art = art_for(m, id);
            // Bit 4 marks a full install; without it the first download has not finished.
            if (auto n = positive_number(flags); flags == "0" || (n && !(*n & 4))) details.state = "incomplete";
            if (auto size = positive_number(app->get("SizeOnDisk")))
                details.declared_bytes = static_cast<std::uint64_t>(*size);
            // The manifest and the users' configurations can disagree, so the later time counts; 0
            // stands for neither knowing one, and the member is then left unset.
            std::int64_t played = positive_number(app->get("LastPlayed")).value_or(0);
            if (auto it = m_played.find(id); it != m_played.end()) played = std::max(played, it->second);
            if (played > 0) details.last_played_unix = played;
            details.footprint = footprint_of(m, id);
            report.add_game("steam", name, folder, "steamapps/appmanifest", std::move(details));
        }
    }

    // A shortcut's start folder is a game's folder only when it is a folder of its own: not the
    // system's, not the home or a filesystem's top (the report refuses those), not a launcher's.
    static bool game_folder(const Machine& m, const std::string& folder) {
        // A shortcut may start anywhere, and recording such a folder as a game would measure and
        // show a whole system tree. The check covers everything below the named folders, not just
        // the folders themselves.
        if (m.stat(folder, true).kind != Kind::Folder) return false;
        for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/lib64", "/etc", "/opt", "/var", "/tmp", "/snap",
                                   "/proc", "/sys", "/dev", "/boot", "/run/user"})
            if (is_within(folder, m.place(system))) return false;
        // Of the home folder only Flatpak's installation and the apps' data under .var are
        // refused, so a game kept elsewhere in the home still passes.
        if (is_within(folder, join(m.home(), ".local/share/flatpak")) || is_within(folder, join(m.home(), ".var")))
            return false;
        return true;
    }

    // Reads each user's shortcuts under one root. The same game added by two users is recorded
    // once, because add_game refuses a folder that is already owned.
    void find_shortcuts(ReportBuilder& report, const std::string& root) {
        const Machine& m = report.machine();
        auto userdata = find_entry(m, root, "userdata");
        if (!userdata) return;
        for (const std::string& user : subfolders(m, *userdata)) {
            auto document =
                read_configuration(report, join(*userdata, user + "/config/shortcuts.vdf"), read_binary_vdf);
            if (!document) continue;
            for (const SteamShortcut& shortcut : shortcut_entries(document.value())) {
                // Kept before any check on the folder: a shortcut that is not recorded as a game
                // can still have a prefix, which must not be offered as a leftover.
                m_shortcut_ids.insert(std::to_string(shortcut.app_id));
                // Without an absolute start folder there is nothing to measure, so the shortcut
                // counts only through its id.
                if (shortcut.start_dir.empty() || shortcut.start_dir[0] != '/') continue;
                std::string folder = m.place(normalize(shortcut.start_dir));
                if (!game_folder(m, folder)) continue;
                GameDetails details;
                details.app_id = std::to_string(shortcut.app_id);
                // The link needs the 64-bit game id, while the report's app id and the prefix and
                // cache folders go by the 32-bit one.
                details.launch = uri("steam://rungameid/" + shortcut_game_id(shortcut.app_id));
                if (shortcut.last_played > 0) details.last_played_unix = shortcut.last_played;
                details.footprint = footprint_of(m, std::to_string(shortcut.app_id));
                report.add_game("steam", shortcut.name, folder, "userdata/config/shortcuts.vdf", std::move(details));
            }
        }
    }

    // The folders under the prefix's user folder that hold files, for the confirmation to name.
    static std::vector<std::string> saves_of(const Machine& m, const std::string& prefix) {
        // Stays empty when the prefix has no such user folder. Names are given at the level a
        // person would recognise: a file in Documents itself names Documents, while files only in
        // Documents/My Games name that subfolder.
        std::vector<std::string> saves;
        std::string user = join(prefix, "pfx/drive_c/users/steamuser");
        for (const std::string& top : subfolders(m, user)) {
            std::string top_path = join(user, top);
            // AppData is split one level deeper than the other folders, so the result names
            // AppData/Roaming/Studio instead of the whole Roaming folder.
            if (top == "AppData") {
                for (const std::string& area : subfolders(m, top_path))
                    for (const std::string& name : subfolders(m, join(top_path, area)))
                        if (holds_files(m, join(top_path, area + "/" + name)))
                            saves.push_back(join(top_path, area + "/" + name));
                continue;
            }
            // One file directly inside is enough to name the whole folder, and its subfolders are
            // then not listed separately.
            bool direct = false;
            if (auto entries = m.list(top_path))
                for (const Entry& entry : entries.value())
                    if (entry.kind == Kind::File) direct = true;
            if (direct) {
                saves.push_back(top_path);
                continue;
            }
            for (const std::string& name : subfolders(m, top_path))
                if (holds_files(m, join(top_path, name))) saves.push_back(join(top_path, name));
        }
        return saves;
    }

    // One spelling for each resolved install, in the order of the candidates.
    std::vector<std::string> m_roots;
    // Roots first, then the libraries from Steam's lists, then those found by their marker.
    std::vector<Library> m_libraries;
    // Resolved paths of the entries in m_libraries, used only to refuse repeats.
    std::set<std::string> m_library_keys;
    std::set<std::string> m_installed;     // ids with a manifest in a library
    std::set<std::string> m_listed;        // ids libraryfolders.vdf lists, cards away included
    std::set<std::string> m_shortcut_ids;  // non-Steam shortcuts' ids
    std::set<std::string> m_claimed;       // game folders the manifests name
    // The latest start by app id, in the unit Steam writes, over all users and roots.
    std::map<std::string, std::int64_t> m_played;
    // Once cleared it stays cleared for the whole scan, and no library then offers prefixes or
    // caches.
    bool m_ids_complete = true;
};

}  // namespace

// Turns the parsed document into shortcuts, skipping entries without a usable id, since the id is
// what ties a shortcut to its prefix, cache and launch link. Other missing texts become empty and
// are left to find_shortcuts to judge.
std::vector<SteamShortcut> shortcut_entries(const VdfNode& document) {
    std::vector<SteamShortcut> out;
    const VdfNode* list = document.find("shortcuts");
    if (!list || !list->is_map) return out;
    for (const auto& [key, entry] : list->children) {
        if (!entry.is_map) continue;
        auto id = shortcut_app_id(entry.get("appid").value_or(""));
        if (!id) continue;
        SteamShortcut shortcut;
        shortcut.app_id = *id;
        shortcut.name = entry.get("AppName").value_or("");
        // The quotes must go first, as the separator stands inside them: "/games/Foo/" in quotes
        // becomes /games/Foo. A lone "/" is kept, so the text never shrinks from a root path to an
        // empty one.
        std::string start = entry.get("StartDir").value_or("");
        // Steam writes the folder quoted, often with a trailing separator.
        if (start.size() >= 2 && start.front() == '"' && start.back() == '"') start = start.substr(1, start.size() - 2);
        while (start.size() > 1 && start.back() == '/') start.pop_back();
        shortcut.start_dir = start;
        shortcut.exe = entry.get("Exe").value_or("");
        // A time of 0 or an unreadable one leaves the member at its default.
        if (auto played = positive_number(entry.get("LastPlayTime"))) shortcut.last_played = *played;
        out.push_back(std::move(shortcut));
    }
    return out;
}

// Each call makes a scan with empty state, so ids and claimed folders from an earlier run cannot
// affect the next.
std::unique_ptr<LauncherScan> make_steam_scan() { return std::make_unique<SteamScan>(); }

}  // namespace stowly::scan
