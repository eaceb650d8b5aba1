// The Linux launchers' sections on fixture homes in temporary folders, laid out as the
// launchers lay out a real one, read through a machine rooted there.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include "scan/launcher.h"
#include "scan/native_scan.h"

#include "stand_ins.h"

using namespace stowly;
using namespace stowly::scan;
using stowly::testing::TempDir;

namespace {

// With STOWLY_SCAN_REPORTS set (reports_valid.ps1 sets it), each report is also written there,
// so that every one of them is checked against the report schema.
void keep_for_schema_check(const Json& report) {
    const char* folder = std::getenv("STOWLY_SCAN_REPORTS");
    if (!folder || !*folder) return;
    // Counts over the whole run of the program, so a test that scans several times writes a new
    // file for each scan instead of replacing its last one.
    static int count = 0;
    // This is null outside a running test, so scans have to be started from within one.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(++count);
    std::ofstream(std::string(folder) + "/" + name + ".json") << report.dump(2);
}

// A machine with variables of its own in its environment.
class WithEnvironment : public Machine {
public:
    // Takes ownership of the wrapped machine. Calls other than env() are passed straight to it, so
    // files, drives and home are those of the fixture.
    WithEnvironment(std::unique_ptr<Machine> inner, std::map<std::string, std::string> variables)
        : m_inner(std::move(inner)), m_variables(std::move(variables)) {}
    Result<std::string> read_file(const std::string& path, std::uint64_t limit) const override {
        return m_inner->read_file(path, limit);
    }
    Result<std::vector<Entry>> list(const std::string& folder) const override { return m_inner->list(folder); }
    Stat stat(const std::string& path, bool follow) const override { return m_inner->stat(path, follow); }
    std::optional<std::string> resolve(const std::string& path) const override { return m_inner->resolve(path); }
    // A variable given by the test hides the wrapped machine's own; a name the test did not give
    // is still looked up there, so an empty map changes nothing.
    std::optional<std::string> env(const std::string& name) const override {
        auto found = m_variables.find(name);
        return found != m_variables.end() ? std::optional(found->second) : m_inner->env(name);
    }
    std::vector<Mount> mounts() const override { return m_inner->mounts(); }
    std::string home() const override { return m_inner->home(); }
    std::string place(const std::string& path) const override { return m_inner->place(path); }

private:
    std::unique_ptr<Machine> m_inner;
    std::map<std::string, std::string> m_variables;
};

// A machine rooted in a temporary folder, its home /home/deck and one fixed drive.
class Fixture {
public:
    Fixture() : m_home(m_root.folder("home/deck").string()) {
        // Describes the temporary folder itself as the one drive, in fields separated by tabs,
        // with the third left empty. It is written in the constructor so that it is in place
        // before a test can scan.
        m_root.file("mounts.tsv", m_root.str() + "\tROOT\t\tfixed\t1000000000000\t500000000000\n");
    }
    const std::string& home() const { return m_home; }
    std::string root() const { return m_root.str(); }
    std::string file(const std::string& under_home, const std::string& bytes = "x") const {
        return m_root.file("home/deck/" + under_home, bytes).string();
    }
    std::string folder(const std::string& under_home) const {
        return m_root.folder("home/deck/" + under_home).string();
    }
    std::string at_root(const std::string& relative, const std::string& bytes) const {
        return m_root.file(relative, bytes).string();
    }
    // The target is stored exactly as given, so a relative one is resolved from the folder the
    // link is in, and it need not exist yet. The parent folders are made first because
    // create_symlink does not make them.
    void link(const std::string& target, const std::string& at) const {
        std::filesystem::create_directories(std::filesystem::path(at).parent_path());
        std::filesystem::create_symlink(target, at);
    }

    // The report of a scan running the given sections alone, on a machine whose environment
    // holds `environment` besides its home.
    Json scan(const std::vector<Section>& order, std::map<std::string, std::string> environment = {}) const {
        auto machine = std::make_unique<WithEnvironment>(rooted_machine(root(), m_home), std::move(environment));
        // Keeps lines() to the latest scan; otherwise a count of lines would include those of
        // earlier ones.
        m_lines.clear();
        Json report = scan_machine(
            *machine, [this](const std::string& line) { m_lines.push_back(line); }, nullptr, order);
        keep_for_schema_check(report);
        return report;
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    // Declared before m_home because members are initialised in this order and the home is a
    // folder made inside the root.
    TempDir m_root;
    std::string m_home;
    // Mutable because scan() is const, and the tests and helpers use the fixture through const
    // access too.
    mutable std::vector<std::string> m_lines;
};

const Section HEROIC{"Heroic", "heroic", make_heroic_scan};
const Section LUTRIS{"Lutris", "lutris", make_lutris_scan};
const Section ITCH{"itch", "itch", make_itch_scan};
const Section GOG{"GOG", "gog", make_gog_scan};
const Section FLATPAK{"Flatpak", "flatpak", make_flatpak_scan};

// Every game of the report by its folder.
std::map<std::string, Json> games_by_path(const Json& report) {
    // Flattens the report's locations into one map and copies the location's client into each
    // game, so a test can look up a folder without knowing which location holds it. Two games with
    // one path would share a key, so the map's size is a number of distinct folders. The map is
    // sorted by path, which gives loops over it a fixed order.
    std::map<std::string, Json> games;
    for (const Json& location : report["locations"])
        for (Json game : location["games"]) {
            game["client"] = location["client"];
            // A location has to be a parent of its games: its path must equal the start of the
            // game's path, cut to the same length.
            EXPECT_EQ(location["path"],
                      game["path"].get<std::string>().substr(0, location["path"].get<std::string>().size()));
            games[game["path"].get<std::string>()] = game;
        }
    return games;
}

std::map<std::string, Json> leftovers_by_path(const Json& report) {
    std::map<std::string, Json> leftovers;
    for (const Json& leftover : report["leftovers"]) leftovers[leftover["path"].get<std::string>()] = leftover;
    return leftovers;
}

// Runs the statements and closes the database before returning, so the scan finds a finished file.
// Callers pass the path of an empty file, which SQLite takes for an empty database.
void sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // EXPECT and not ASSERT, since an early return here would skip the close below and leave the
    // database open.
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
}

// The two forms of action in the report: a uri can be opened as it stands, while a hint is a
// sentence for the user to follow.
Json uri(const std::string& target) { return Json{{"kind", "uri"}, {"target", target}}; }
Json hint(const std::string& target) { return Json{{"kind", "hint"}, {"target", target}}; }

}  // namespace

TEST(HeroicScan, GamesOfEveryStoreInANativeAndAFlatpakHeroic) {
    Fixture pc;
    std::string games = pc.home() + "/Games/Heroic";
    // The 5000 bytes are the lower bound for the measured size checked further down; the other
    // games need only a folder that exists.
    pc.file("Games/Heroic/Quail/Quail.exe", std::string(5000, 'q'));
    pc.file("Games/Heroic/HoMM 3 Complete/Heroes3.exe");
    pc.file("Games/Heroic/Wide/wide.x86_64");
    pc.file("Games/nile/Lumen/Lumen.exe");
    pc.file("Games/Pinecone/run.sh");
    pc.file(".config/heroic/legendaryConfig/legendary/installed.json",
            R"({"Quail": {"app_name": "Quail", "install_path": ")" + games +
                R"(/Quail", "title": "Quail Adventure", "install_size": 7348237531, "is_dlc": false}})");
    pc.file(".config/heroic/gog_store/installed.json",
            R"({"installed": [{"platform": "windows", "executable": "", "install_path": ")" + games +
                R"(/HoMM 3 Complete", "install_size": "1.02 GiB", "is_dlc": false, "appName": "1207658787"},
                {"platform": "linux", "install_path": ")" +
                games + R"(/Wide", "install_size": "35.47 GiB", "is_dlc": false, "appName": "1454315831"}]})");
    pc.file(".config/heroic/store/timestamp.json",
            R"({"Quail": {"firstPlayed": "2024-01-02T10:00:00.000Z", "lastPlayed": "2024-03-01T18:22:05.123Z"}})");
    // The Flatpak Heroic keeps the same tree under its own app folder. The stores are split
    // between the two installations, Epic and GOG here above and Amazon and sideloaded games
    // below, so losing either one would change the count of five.
    std::string flatpak = ".var/app/com.heroicgameslauncher.hgl/config/heroic/";
    pc.file(flatpak + "nile_config/nile/installed.json",
            R"([{"id": "amzn1.adg.product.0001", "version": "2", "path": ")" + pc.home() +
                R"(/Games/nile/Lumen", "size": 21474836480}])");
    pc.file(flatpak + "store/sideload_apps/library.json",
            R"({"games": [{"runner": "sideload", "app_name": "sPZQ5", "title": "Pinecone", "install":
                {"executable": ")" +
                pc.home() + R"(/Games/Pinecone/run.sh", "platform": "linux"},
                "folder_name": ".", "is_installed": true}]})");

    auto found = games_by_path(pc.scan({HEROIC}));
    ASSERT_EQ(found.size(), 5u);
    // A line for the launcher, one per game, and the launcher's count.
    const std::vector<std::string>& lines = pc.lines();
    // Compares whole lines, so the closing "Heroic: 5 games" is not counted as the heading.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Heroic"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Heroic: 5 games"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.ends_with("Quail Adventure   [Heroic legendary installed.json]");
                            }),
              1);
    const Json& quail = found.at(games + "/Quail");
    EXPECT_EQ(quail["client"], "heroic");
    EXPECT_EQ(quail["name"], "Quail Adventure");
    // The declared size comes from installed.json and the measured one from the disk. They are
    // reported side by side and may differ widely, here 7348237531 against a file of 5000 bytes.
    EXPECT_EQ(quail["declaredBytes"], 7348237531u);
    EXPECT_EQ(quail["lastPlayed"], *unix_time_text(1709317325));
    EXPECT_EQ(quail["launch"], uri("heroic://launch?appName=Quail&runner=legendary"));
    EXPECT_EQ(quail["uninstall"], hint("Open Heroic and uninstall it there"));
    // Not an exact figure, since the measured size follows the disk blocks in use: with blocks of
    // 4096 bytes, a file of 5000 takes 8192.
    EXPECT_GE(quail["bytes"].get<std::uint64_t>(), 5000u);

    const Json& homm = found.at(games + "/HoMM 3 Complete");
    // Heroic's GOG list holds no title, so the name falls back to the last part of the folder's
    // path.
    EXPECT_EQ(homm["name"], "HoMM 3 Complete");
    EXPECT_FALSE(homm.contains("declaredBytes"));  // "1.02 GiB" is too rough to be a size
    EXPECT_FALSE(homm.contains("lastPlayed"));
    EXPECT_EQ(homm["launch"], uri("heroic://launch?appName=1207658787&runner=gog"));
    EXPECT_EQ(found.at(games + "/Wide")["declaredBytes"], 38085622497u);

    const Json& lumen = found.at(pc.home() + "/Games/nile/Lumen");
    EXPECT_EQ(lumen["declaredBytes"], 21474836480u);
    EXPECT_EQ(lumen["launch"], uri("heroic://launch?appName=amzn1.adg.product.0001&runner=nile"));
    // The folder_name is ".", so the game's folder has to come from the executable's path.
    EXPECT_EQ(found.at(pc.home() + "/Games/Pinecone")["launch"], uri("heroic://launch?appName=sPZQ5&runner=sideload"));
}

TEST(HeroicScan, PrefixesOfGamesNoLongerInstalledWithTheFoldersThatHoldSaves) {
    Fixture pc;
    std::string prefixes = pc.home() + "/Games/Heroic/Prefixes";
    pc.file("Games/Heroic/Quail/Quail.exe");
    pc.file(".config/heroic/legendaryConfig/legendary/installed.json",
            R"({"Quail": {"app_name": "Quail", "install_path": ")" + pc.home() +
                R"(/Games/Heroic/Quail", "title": "Quail", "install_size": 1}})");
    // The installed game's prefixes: the default one named by its title, and the one its
    // settings name now.
    pc.file("Games/Heroic/Prefixes/Quail/drive_c/windows/system.reg");
    pc.file("Games/Heroic/Prefixes/Quail Custom/drive_c/windows/system.reg");
    pc.file(".config/heroic/GamesConfig/Quail.json",
            R"({"Quail": {"winePrefix": "~/Games/Heroic/Prefixes/Quail Custom"}})");
    // A removed game's prefix: saves in Documents, an empty AppData, a link to the home's own
    // folder as Wine makes them.
    pc.file("Games/Heroic/Prefixes/Gone Game/drive_c/users/deck/Documents/My Games/save1.dat", "save");
    // Has no files in it, so it must not show up among the saves.
    pc.folder("Games/Heroic/Prefixes/Gone Game/drive_c/users/deck/AppData/Roaming");
    pc.file("Desktop/notes.txt");
    // Following this link would report the user's own Desktop, with notes.txt in it, as saves of
    // the removed game.
    pc.link(pc.home() + "/Desktop", prefixes + "/Gone Game/drive_c/users/deck/Desktop");
    // A removed game whose settings named a prefix elsewhere, a Proton-shaped one.
    pc.file("Prefixes/Old/pfx/drive_c/users/steamuser/Saved Games/old.sav");
    // OldApp is in no installed list, so the prefix its settings name counts as left behind even
    // though it lies outside Heroic's usual prefix folder.
    pc.file(".config/heroic/GamesConfig/OldApp.json",
            R"({"OldApp": {"winePrefix": ")" + pc.home() + R"(/Prefixes/Old"}})");
    // Never offered: the shared and default prefixes, a folder that is no prefix, a link.
    pc.file("Games/Heroic/Prefixes/shared/drive_c/x");
    pc.file("Games/Heroic/Prefixes/default/drive_c/x");
    pc.file("Games/Heroic/Prefixes/Not A Prefix/readme.txt");
    pc.file("Elsewhere/drive_c/x");
    // The target holds a drive_c and would pass for a prefix, so it is only for being a link that
    // this entry is passed over.
    pc.link(pc.home() + "/Elsewhere", prefixes + "/Linked");
    // Settings naming the home itself are no prefix either.
    pc.file(".config/heroic/GamesConfig/Home.json", R"({"Home": {"winePrefix": "~"}})");
    // Gives the home the shape of a prefix. Without this file the home would be passed over for
    // lacking a drive_c, and the rule about the home would go untested.
    pc.file("drive_c/x");

    Json report = pc.scan({HEROIC});
    auto leftovers = leftovers_by_path(report);
    std::vector<std::string> paths;
    for (const auto& [path, leftover] : leftovers) paths.push_back(path);
    // The map is sorted by path, so this also proves that nothing else was offered: Quail's two
    // prefixes, the shared and default ones, the link and the home are absent.
    EXPECT_EQ(paths, (std::vector<std::string>{prefixes + "/Gone Game", pc.home() + "/Prefixes/Old"}));
    const Json& gone = leftovers.at(prefixes + "/Gone Game");
    EXPECT_EQ(gone["kind"], "prefix");
    EXPECT_EQ(gone["from"], "Heroic prefixes");
    EXPECT_EQ(gone["client"], "heroic");
    EXPECT_EQ(gone["saves"], Json::array({prefixes + "/Gone Game/drive_c/users/deck/Documents"}));
    // For a Proton prefix the leftover is the folder the settings name, while the saves are found
    // one level deeper, under pfx.
    EXPECT_EQ(leftovers.at(pc.home() + "/Prefixes/Old")["saves"],
              Json::array({pc.home() + "/Prefixes/Old/pfx/drive_c/users/steamuser/Saved Games"}));
}

TEST(HeroicScan, AListItCannotReadKeepsEveryPrefix) {
    Fixture pc;
    // The JSON breaks off in the middle, as a half-written file would.
    pc.file(".config/heroic/legendaryConfig/legendary/installed.json", R"({"Quail": {"app_name": "Quail", )");
    pc.file("Games/Heroic/Prefixes/Quail/drive_c/users/deck/Documents/save.dat");
    Json report = pc.scan({HEROIC});
    // With the list unreadable, the scan cannot tell whether Quail is still installed. Offering
    // its prefix could cost the player the saves in it, so no prefix is offered and the list is
    // reported as unreadable instead.
    EXPECT_TRUE(report["leftovers"].empty());
    ASSERT_EQ(report["unreadable"].size(), 1u);
    EXPECT_EQ(report["unreadable"][0]["client"], "heroic");
    EXPECT_EQ(report["unreadable"][0]["path"], pc.home() + "/.config/heroic/legendaryConfig/legendary/installed.json");
}

TEST(LutrisScan, InstalledRowsReadWhileLutrisWritesAndFoldersAStoreOwnsListedOnce) {
    Fixture pc;
    std::string games = pc.home() + "/Games";
    pc.file("Games/supertuxkart/run.sh");
    pc.file("Games/diablo-ii/drive_c/Diablo II/Game.exe");
    pc.file("Games/removed/left.txt");
    pc.file("Games/Heroic/Quail/Quail.exe");
    pc.file(".config/heroic/legendaryConfig/legendary/installed.json",
            R"({"Quail": {"app_name": "Quail", "install_path": ")" + games +
                R"(/Heroic/Quail", "title": "Quail", "install_size": 1}})");
    std::string db = pc.file(".local/share/lutris/pga.db", "");
    sql(db,
        "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, runner TEXT, directory TEXT,"
        " lastplayed INTEGER, installed INTEGER, playtime REAL, service TEXT);"
        "INSERT INTO games VALUES (1, 'SuperTuxKart', 'supertuxkart', 'linux', '" +
            games + "/supertuxkart', 0, 1, 0, NULL), (2, 'Diablo II', 'diablo-ii', 'wine', '" + games +
            "/diablo-ii', 1709317325, 1, 12.5, NULL), (3, 'Removed', 'removed', '', '" + games +
            "/removed', 1600000000, 0, 3, NULL), (4, 'Quail', 'quail', 'wine', '" + games +
            "/Heroic/Quail', NULL, 1, NULL, 'egs');");

    // Lutris has the database open and is writing to it while the scan reads.
    sqlite3* lutris = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &lutris), SQLITE_OK);
    // The exclusive lock would turn an ordinary reader away with "database is locked", which would
    // show up in the report's unreadable list. The new name is never committed, so the report has
    // to say SuperTuxKart.
    ASSERT_EQ(sqlite3_exec(lutris, "BEGIN EXCLUSIVE; UPDATE games SET name = 'Renamed' WHERE id = 1;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Heroic runs first and lists the Quail folder. Lutris has a row for the same folder, and it
    // must then add no second game.
    Json report = pc.scan({HEROIC, LUTRIS});
    // Done before the checks, so that a failing assertion, which leaves the test at once, cannot
    // leave the connection open.
    sqlite3_exec(lutris, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(lutris);

    EXPECT_TRUE(report["unreadable"].empty()) << report["unreadable"].dump();
    auto found = games_by_path(report);
    // Quail, SuperTuxKart and Diablo II. The removed game's folder is still on the disk, but its
    // row says installed = 0.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.at(games + "/Heroic/Quail")["client"], "heroic");
    const Json& tux = found.at(games + "/supertuxkart");
    EXPECT_EQ(tux["client"], "lutris");
    EXPECT_EQ(tux["name"], "SuperTuxKart");
    EXPECT_EQ(tux["from"], "Lutris pga.db");
    EXPECT_EQ(tux["launch"], uri("lutris:rungameid/1"));
    EXPECT_EQ(tux["uninstall"], hint("Open Lutris and uninstall it there"));
    EXPECT_FALSE(tux.contains("lastPlayed"));
    EXPECT_EQ(found.at(games + "/diablo-ii")["lastPlayed"], *unix_time_text(1709317325));
}

TEST(LutrisScan, TheDataFolderTheEnvironmentNamesAndTheDefaultOneAreBothRead) {
    Fixture pc;
    std::string schema = "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, directory TEXT, installed INTEGER);";
    pc.file("Games/a/run.sh");
    pc.file("Games/b/run.sh");
    pc.file("Games/c/run.sh");
    // The row spells its path from /home/deck, as on a real machine, although the file lies below
    // the temporary root. The scan has to place such a path inside the root to find the folder.
    sql(pc.file("data/lutris/pga.db", ""), schema + "INSERT INTO games VALUES (1, 'A', '/home/deck/Games/a', 1);");
    sql(pc.file(".local/share/lutris/pga.db", ""),
        schema + "INSERT INTO games VALUES (2, 'B', '/home/deck/Games/b', 1);");
    sql(pc.file(".var/app/net.lutris.Lutris/data/lutris/pga.db", ""),
        schema + "INSERT INTO games VALUES (3, 'C', '/home/deck/Games/c', 1);");
    struct Case {
        std::string data_home;
        std::vector<std::string> names;
    } cases[] = {
        {pc.home() + "/data", {"A", "B", "C"}},
        {"/home/deck/data", {"A", "B", "C"}},  // as the real machine would spell it
        {pc.home() + "/.local/share", {"B", "C"}},
        {"data", {"B", "C"}},  // a relative folder is no base folder
    };
    // The names come out in path order, a before b before c, so they can be compared as a list.
    // The third case names the default folder itself, so database A is not reached and B and C
    // remain. The Flatpak's database is read in all four, since its place does not depend on the
    // variable.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const auto& [path, game] : games_by_path(pc.scan({LUTRIS}, {{"XDG_DATA_HOME", c.data_home}})))
            names.push_back(game["name"]);
        EXPECT_EQ(names, c.names) << c.data_home;
    }
}

TEST(LutrisScan, ADatabaseThatIsNotOneIsUnreadable) {
    Fixture pc;
    std::string db = pc.file(".local/share/lutris/pga.db", std::string(2048, 'x'));
    Json report = pc.scan({LUTRIS});
    ASSERT_EQ(report["unreadable"].size(), 1u);
    EXPECT_EQ(report["unreadable"][0]["path"], db);
    // The reader's message does not name the file, so the reason in the report puts the path in
    // front of it.
    EXPECT_EQ(report["unreadable"][0]["reason"], db + ": file is not a database");
}

TEST(ItchScan, CavesOfANativeAndAFlatpakItch) {
    Fixture pc;
    pc.file(".config/itch/apps/celeste-classic/celeste.x86_64", std::string(3000, 'c'));
    pc.file("Games/custom/game.sh");
    std::string schema =
        "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);"
        "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT);"
        "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, installed_size INTEGER,"
        " install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT);";
    sql(pc.file(".config/itch/db/butler.db", ""),
        schema + "INSERT INTO install_locations VALUES ('l1', '" + pc.home() +
            "/.config/itch/apps');"
            "INSERT INTO games VALUES (11, 'Celeste Classic');"
            "INSERT INTO caves VALUES ('c1', 11, 52428800, 'l1', 'celeste-classic', NULL);");
    // This database has no install locations at all. The cave's custom folder is absolute and is
    // enough to place the game, whatever its location id says.
    sql(pc.file(".var/app/io.itch.itch/config/itch/db/butler.db", ""),
        schema +
            "INSERT INTO games VALUES (12, 'Custom');"
            "INSERT INTO caves VALUES ('c2', 12, 0, 'none', 'x', '" +
            pc.home() + "/Games/custom');");
    auto found = games_by_path(pc.scan({ITCH}));
    ASSERT_EQ(found.size(), 2u);
    const Json& celeste = found.at(pc.home() + "/.config/itch/apps/celeste-classic");
    EXPECT_EQ(celeste["client"], "itch");
    EXPECT_EQ(celeste["name"], "Celeste Classic");
    EXPECT_EQ(celeste["declaredBytes"], 52428800u);
    EXPECT_EQ(celeste["from"], "itch butler.db");
    // The row says 0, which counts as an unknown size and leaves the field out.
    EXPECT_FALSE(found.at(pc.home() + "/Games/custom").contains("declaredBytes"));
}

TEST(ItchScan, StagingFoldersOfSettledDownloadsAreLeftovers) {
    std::string schema =
        "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);"
        "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT);"
        "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, installed_size INTEGER,"
        " install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT);"
        "CREATE TABLE downloads (id TEXT PRIMARY KEY, finished INTEGER);";
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> offered;  // under the home
    } cases[] = {
        {"every download finished",
         "INSERT INTO downloads VALUES ('d1', 1);",
         {"/.config/itch/apps/downloads/abandoned-jam", "/Games/itch/downloads/cancelled-rpg"}},
        {"a download still running keeps them all", "INSERT INTO downloads VALUES ('d1', 1), ('d2', 0);", {}},
    };
    for (const Case& c : cases) {
        // A new home for each case, so the database rows and folders of one do not carry over to
        // the next.
        Fixture pc;
        pc.file(".config/itch/apps/downloads/abandoned-jam/operate-context.json", "{}");
        pc.file(".config/itch/apps/downloads/abandoned-jam/archive.zip", std::string(5000, 'z'));
        // Has no operate-context.json, the file by which a staging folder is recognised, so it
        // must not be offered although it lies among butler's downloads.
        pc.file(".config/itch/apps/downloads/someones-notes/notes.txt", "not butler's");
        pc.file("Games/itch/downloads/cancelled-rpg/operate-context.json", "{}");
        // A location at the home would make the user's own downloads look like butler's.
        pc.file("downloads/holiday-photos/operate-context.json", "{}");
        // The apps folder in itch's own configuration has no row here, yet its downloads are
        // expected in the result, so it is searched without one. The second location is the home,
        // whose downloads folder must stay out even though it holds an operate-context.json.
        sql(pc.file(".config/itch/db/butler.db", ""), schema + "INSERT INTO install_locations VALUES ('l1', '" +
                                                          pc.home() + "/Games/itch'), ('l2', '" + pc.home() + "');" +
                                                          c.rows);
        std::vector<std::string> paths;
        for (const auto& [path, leftover] : leftovers_by_path(pc.scan({ITCH}))) {
            EXPECT_EQ(leftover["kind"], "download") << path;
            EXPECT_EQ(leftover["from"], "itch downloads") << path;
            // Cuts off the home, which lies in a different temporary folder for each case, so the
            // rest can be compared with fixed text. The map's order puts .config before Games.
            paths.push_back(path.substr(pc.home().size()));
        }
        EXPECT_EQ(paths, c.offered) << c.what;
    }
}

TEST(GogScan, InstallerAndMinigalaxyFoldersWithTheirInfoFiles) {
    Fixture pc;
    pc.file("GOG Games/Moonlighter/gameinfo", "Moonlighter\n1.14.40\n2.1.0.4\nen-US\n1453375253\n");
    pc.file("GOG Games/Moonlighter/start.sh");
    // Two info files in one folder must give one game, under the main game's name and not the
    // add-on's.
    pc.file("GOG Games/HoMM3/goggame-2000000001.info", R"({"gameId": "2000000001", "name": "HoMM 3 Add-on"})");
    pc.file("GOG Games/HoMM3/goggame-1207658787.info", R"({"gameId": "1207658787", "name": "HoMM 3 Complete"})");
    // The info file has a valid name but holds no title. It still marks the folder as a game,
    // which then goes by the folder's own name.
    pc.file("GOG Games/Nameless/goggame-5.info", "{}");
    pc.file("GOG Games/Not A Game/readme.txt");
    pc.file("GOG Games/installer/setup.sh");
    pc.file(".config/minigalaxy/config.json", R"({"install_dir": "~/Games/GOG", "keep_installers": true})");
    pc.file("Games/GOG/Gwent/gameinfo", "Gwent\n1.0\n");
    auto found = games_by_path(pc.scan({GOG}));
    // The folder with only a readme and the one with only a setup script have neither gameinfo nor
    // an info file, so they are not games.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.at(pc.home() + "/GOG Games/Moonlighter")["name"], "Moonlighter");
    EXPECT_EQ(found.at(pc.home() + "/GOG Games/Moonlighter")["client"], "gog");
    EXPECT_EQ(found.at(pc.home() + "/GOG Games/HoMM3")["name"], "HoMM 3 Complete");
    EXPECT_EQ(found.at(pc.home() + "/GOG Games/Nameless")["name"], "Nameless");
    EXPECT_EQ(found.at(pc.home() + "/Games/GOG/Gwent")["from"], "Minigalaxy config.json");
}

namespace {

// An installed Flatpak app as flatpak deploys it: files under arch/branch/<commit>, the
// "active" and "current" links, and its desktop entry exported.
void deploy(const Fixture& pc, const std::string& installation, const std::string& id, const std::string& categories,
            const std::string& payload = "x") {
    // The installation has to be an absolute path below the fixture's root, because the files are
    // written with paths relative to that root.
    std::string app = installation + "/app/" + id;
    std::string commit = app + "/x86_64/stable/1f2e3d";
    // The substr removes the root and the slash after it: with a root of /tmp/x, 6 characters
    // long, the rest starts at position 7.
    pc.at_root(commit.substr(pc.root().size() + 1) + "/files/bin/" + id, payload);
    // The name is the part of the id after its last dot, with a word added, so org.example.Game
    // becomes "Game Deluxe". A scan that fell back to the id or the folder would not produce it.
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + id.substr(id.rfind('.') + 1) +
                        " Deluxe\nCategories=" + categories + "\nExec=" + id + "\n";
    pc.at_root(commit.substr(pc.root().size() + 1) + "/export/share/applications/" + id + ".desktop", entry);
    // Both links are relative, as their targets show: active leads to the commit beside it and
    // current to the branch below the app's folder. Together they make current/active a path to
    // the deployed commit.
    pc.link("1f2e3d", app + "/x86_64/stable/active");
    pc.link("x86_64/stable", app + "/current");
    // The three steps up lead from exports/share/applications back to the installation. From there
    // the path runs through current and active, so the exported entry can be read only if both
    // links resolve.
    pc.link("../../../app/" + id + "/current/active/export/share/applications/" + id + ".desktop",
            installation + "/exports/share/applications/" + id + ".desktop");
}

}  // namespace

TEST(FlatpakScan, GamesOfEveryInstallationMeasuredAsTheirOwnDeploy) {
    Fixture pc;
    std::string system = pc.root() + "/var/lib/flatpak";
    std::string user = pc.home() + "/.local/share/flatpak";
    std::string card = pc.root() + "/run/media/deck/SD/flatpak";
    deploy(pc, system, "org.example.Game", "Game;ArcadeGame;", std::string(100000, 'g'));
    deploy(pc, system, "org.example.Editor", "Graphics;");
    deploy(pc, user, "com.example.Puzzle", "Game;LogicGame;");
    deploy(pc, card, "net.example.Racer", "Game;");
    pc.at_root("etc/flatpak/installations.d/sd.conf",
               "[Installation \"sd\"]\nPath=/run/media/deck/SD/flatpak\nDisplayName=SD card\n");
    // The shared runtime is not the game's.
    pc.at_root("var/lib/flatpak/runtime/org.freedesktop.Platform/x86_64/23.08/abc/files/lib.so",
               std::string(200000, 'r'));
    // A file the deploy holds twice through a hard link (as flatpak's store dedupes) is one.
    std::string bin = system + "/app/org.example.Game/x86_64/stable/1f2e3d/files/bin/org.example.Game";
    // Adds a second name for the same data, so counting names would give three files, and adding
    // up sizes by name would count the 100000 bytes twice.
    std::filesystem::create_hard_link(bin, bin + ".again");

    Json report = pc.scan({FLATPAK});
    auto found = games_by_path(report);
    // The editor is deployed too but has no Game category. The three that remain come from the
    // system, the user and the extra installation on the card.
    ASSERT_EQ(found.size(), 3u);
    const Json& game = found.at(system + "/app/org.example.Game");
    EXPECT_EQ(game["client"], "flatpak");
    EXPECT_EQ(game["name"], "Game Deluxe");
    EXPECT_EQ(game["launch"], (Json{{"kind", "flatpak"}, {"target", "org.example.Game"}}));
    EXPECT_EQ(game["uninstall"], (Json{{"kind", "flatpak"}, {"target", "org.example.Game"}}));
    struct stat st {};
    ASSERT_EQ(::stat(bin.c_str(), &st), 0);
    std::string desktop = system +
                          "/app/org.example.Game/x86_64/stable/1f2e3d/export/share/applications/"
                          "org.example.Game.desktop";
    struct stat entry {};
    ASSERT_EQ(::stat(desktop.c_str(), &entry), 0);
    EXPECT_EQ(game["files"], 2u);
    // The expected size is built from the space in use on the disk, as st_blocks counts units of
    // 512 bytes whatever the block size of the file system. The program and its desktop entry are
    // added once each; the shared runtime must not be in the sum.
    EXPECT_EQ(game["bytes"], static_cast<std::uint64_t>(st.st_blocks + entry.st_blocks) * 512);
    EXPECT_TRUE(found.count(user + "/app/com.example.Puzzle"));
    EXPECT_TRUE(found.count(card + "/app/net.example.Racer"));
}

TEST(FlatpakScan, DataOfAppsNoLongerInstalledButNeverOfAnInstalledAppOrRuntime) {
    Fixture pc;
    std::string system = pc.root() + "/var/lib/flatpak";
    deploy(pc, system, "org.example.Game", "Game;");
    deploy(pc, system, "org.example.Editor", "Graphics;");
    pc.at_root("var/lib/flatpak/runtime/org.freedesktop.Platform/x86_64/23.08/abc/files/lib.so", "r");
    // Six data folders, of which two may be offered. The editor is no game but is installed, the
    // platform is installed as a runtime, and "not-an-id" does not have the form of an app id, so
    // their data has to be left alone.
    for (const char* id : {"org.example.Game", "org.example.Editor", "org.freedesktop.Platform", "org.example.Removed",
                           "not-an-id", "com.example.Gone"})
        pc.file(std::string(".var/app/") + id + "/data/save.dat");
    pc.folder("elsewhere/org.example.Linked");
    // Its name looks like that of a removed app, but it is a link to a folder elsewhere, and such
    // an entry is not offered.
    pc.link(pc.home() + "/elsewhere/org.example.Linked", pc.home() + "/.var/app/org.example.Linked");

    auto leftovers = leftovers_by_path(pc.scan({FLATPAK}));
    std::vector<std::string> paths;
    for (const auto& [path, leftover] : leftovers) {
        paths.push_back(path);
        EXPECT_EQ(leftover["kind"], "appData");
        EXPECT_EQ(leftover["from"], "Flatpak data");
        EXPECT_EQ(leftover["client"], "flatpak");
    }
    // In path order, com before org. Data goes by whether the app is installed, not by whether it
    // was a game, since nothing is left to tell.
    EXPECT_EQ(paths, (std::vector<std::string>{pc.home() + "/.var/app/com.example.Gone",
                                               pc.home() + "/.var/app/org.example.Removed"}));
}

TEST(FlatpakScan, AnInstallationItCannotListKeepsEveryDataFolder) {
    Fixture pc;
    // Its app folder is there but cannot be listed (a file in its place: a permission alone
    // does not stop a test run as root).
    std::string apps = pc.at_root("var/lib/flatpak/app", "");
    pc.file(".var/app/org.example.Game/data/save.dat");
    Json report = pc.scan({FLATPAK});
    // As the apps cannot be listed, org.example.Game may well be installed. Its data is therefore
    // not offered, and the folder that could not be read is reported instead.
    EXPECT_TRUE(report["leftovers"].empty());
    ASSERT_EQ(report["unreadable"].size(), 1u);
    EXPECT_EQ(report["unreadable"][0]["path"], apps);
    EXPECT_EQ(report["unreadable"][0]["client"], "flatpak");
}
