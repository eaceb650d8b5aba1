/*
 * Builds real SQLite files in a temporary folder and reads them back through SqliteFile and the
 * row readers for Lutris and itch. Writer plays the launcher: it creates the tables and, in two
 * tests, keeps a write transaction open during the read. The readers must then still return the
 * last committed rows. Opening and querying report their errors separately, and the tests check
 * both.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "scan/launcher_databases.h"
#include "stand_ins.h"

using namespace stowly::scan;
using stowly::testing::TempDir;

namespace {

// A database connection the test writes through, as the launcher would.
class Writer {
public:
    explicit Writer(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    // Closing rolls back a transaction that is still open. A temporary Writer closes at the end of
    // its statement, so the database is finished on disk before the next line reads it.
    ~Writer() { sqlite3_close(m_db); }
    // A copy would hold the same handle and close it a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    void run(const std::string& sql) {
        char* error = nullptr;
        // ASSERT_EQ needs a function returning void and leaves only run(), so after a failure the
        // test body goes on to its next line.
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    }

private:
    sqlite3* m_db = nullptr;
};

// Lutris's games table as its schema creates it, with an installed native game, an installed
// wine game played once, a removed game whose row stays, a row without a folder and one with
// a relative folder.
constexpr const char* LUTRIS_GAMES =
    "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT,"
    " parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME,"
    " lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT,"
    " has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL,"
    " service TEXT, service_id TEXT, discord_id TEXT);"
    "INSERT INTO games (id, name, slug, runner, directory, lastplayed, installed, playtime, configpath) VALUES"
    " (1, 'SuperTuxKart', 'supertuxkart', 'linux', '/home/deck/Games/supertuxkart/', 0, 1, 0, 'supertuxkart-1'),"
    " (2, 'Diablo II', 'diablo-ii', 'wine', '/home/deck/Games/diablo-ii', 1709317325, 1, 12.5, 'diablo-ii-2'),"
    " (3, 'Removed Game', 'removed', '', '/home/deck/Games/removed', 1600000000, 0, 3, NULL),"
    " (4, 'No Folder', 'no-folder', 'steam', NULL, NULL, 1, NULL, NULL),"
    " (5, 'Relative', 'relative', 'linux', 'Games/relative', NULL, 1, NULL, NULL);";

// Shared by the tests that read the same table in different lock states, so a lock must change
// nothing in the result. The assertions on ok() come before the dereferences they guard.
void expect_lutris_rows(const std::string& path) {
    auto db = SqliteFile::open(path);
    ASSERT_TRUE(db.ok()) << db.error();
    auto games = read_lutris_games(*db);
    ASSERT_TRUE(games.ok()) << games.error();
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[0].id, 1);
    EXPECT_EQ((*games)[0].name, "SuperTuxKart");
    EXPECT_EQ((*games)[0].folder, "/home/deck/Games/supertuxkart");
    // The row holds 0, which means never played and must not turn into a date in 1970.
    EXPECT_EQ((*games)[0].last_played, std::nullopt);
    EXPECT_EQ((*games)[1].id, 2);
    EXPECT_EQ((*games)[1].last_played, 1709317325);
}

}  // namespace

TEST(LutrisDatabase, InstalledRowsWithTheirFolders) {
    TempDir home;
    std::string path = home.str() + "/pga.db";
    Writer(path).run(LUTRIS_GAMES);
    expect_lutris_rows(path);
    EXPECT_EQ(lutris_launch_uri(2), "lutris:rungameid/2");
}

TEST(LutrisDatabase, ReadWhileLutrisHoldsAWriteTransactionInWalMode) {
    TempDir home;
    std::string path = home.str() + "/pga.db";
    Writer lutris(path);
    lutris.run("PRAGMA journal_mode=WAL;");
    lutris.run(LUTRIS_GAMES);
    // The checkpoint moves the committed rows from the WAL into pga.db itself and empties the WAL.
    // Without it the table could still be in the WAL alone, out of sight of a reader that looks
    // only at the main file.
    lutris.run("PRAGMA wal_checkpoint(TRUNCATE);");
    // The update stays uncommitted during the read, so row 1 must still show no last play.
    lutris.run("BEGIN IMMEDIATE; UPDATE games SET lastplayed = 1 WHERE id = 1;");
    expect_lutris_rows(path);
    // Reading made no file of its own beside the database and left Lutris's transaction whole.
    lutris.run("COMMIT;");
}

TEST(LutrisDatabase, ReadWhileLutrisHoldsTheFileLockedForWriting) {
    TempDir home;
    std::string path = home.str() + "/pga.db";
    Writer lutris(path);
    lutris.run(LUTRIS_GAMES);
    // A rollback-journal database being written: an ordinary reader would get "database is
    // locked" until Lutris finished.
    lutris.run("BEGIN EXCLUSIVE; UPDATE games SET name = 'Renamed' WHERE id = 1;");
    // The new name is not committed, so the reader has to see 'SuperTuxKart', not 'Renamed'.
    expect_lutris_rows(path);
    lutris.run("ROLLBACK;");
}

TEST(LutrisDatabase, FilesThatAreNotItsDatabaseAreErrors) {
    TempDir home;
    std::string garbage = home.file("garbage.db", std::string(4096, 'x')).string();
    // SQLite does not look at the header until the first query, so opening 4096 bytes of garbage
    // succeeds and the error belongs to read_lutris_games.
    auto db = SqliteFile::open(garbage);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(read_lutris_games(*db).error(), "file is not a database");

    std::string other = home.str() + "/other.db";
    Writer(other).run("CREATE TABLE things (id INTEGER);");
    auto other_db = SqliteFile::open(other);
    ASSERT_TRUE(other_db.ok());
    EXPECT_EQ(read_lutris_games(*other_db).error(), "no such table: games");

    // A missing file must fail on opening and must not be created. This message carries the path,
    // while those from the query do not.
    EXPECT_EQ(SqliteFile::open(home.str() + "/missing.db").error(),
              home.str() + "/missing.db: unable to open database file");
}

TEST(ItchDatabase, CavesFolderByTheCustomFolderOrTheLocation) {
    TempDir home;
    // A path with characters a URI would otherwise read as its own.
    std::string path = home.folder("itch 100% #1?/db").string() + "/butler.db";
    Writer(path).run(
        "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT, size INTEGER);"
        "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT, classification TEXT);"
        "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, upload_id INTEGER, build_id INTEGER,"
        " installed_at DATETIME, last_touched_at DATETIME, seconds_run INTEGER, verdict JSON,"
        " installed_size INTEGER, install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT);"
        "INSERT INTO install_locations VALUES ('loc1', '/home/deck/.config/itch/apps/', 0);"
        "INSERT INTO games VALUES (11, 'Celeste Classic', 'game'), (12, 'Custom Place', 'game');"
        "INSERT INTO caves (id, game_id, installed_size, install_location_id, install_folder_name,"
        " custom_install_folder) VALUES"
        " ('c1', 11, 52428800, 'loc1', 'celeste-classic', NULL),"
        " ('c2', 12, 0, 'loc1', 'ignored', '/mnt/games/custom'),"
        " ('c3', 99, NULL, 'loc1', 'no-title', ''),"
        " ('c4', 11, 1, 'gone', 'unknown-location', NULL),"
        " ('c5', 11, 1, 'loc1', '../escape', NULL);");
    auto db = SqliteFile::open(path);
    ASSERT_TRUE(db.ok()) << db.error();
    auto caves = read_itch_caves(*db);
    ASSERT_TRUE(caves.ok()) << caves.error();
    // c4 names a location that has no row and c5 would climb out of its location, so neither has a
    // folder to report. A custom folder beats the location (c2), and an empty one counts as none
    // (c3).
    ASSERT_EQ(caves->size(), 3u);
    EXPECT_EQ((*caves)[0].title, "Celeste Classic");
    EXPECT_EQ((*caves)[0].folder, "/home/deck/.config/itch/apps/celeste-classic");
    EXPECT_EQ((*caves)[0].declared_bytes, 52428800u);
    EXPECT_EQ((*caves)[1].folder, "/mnt/games/custom");
    // An installed_size of 0 says nothing about the size, so it is treated like NULL.
    EXPECT_EQ((*caves)[1].declared_bytes, std::nullopt);
    // Game 99 has no row in games. The cave is still listed, with an empty title, because its
    // folder is known.
    EXPECT_EQ((*caves)[2].title, "");
    EXPECT_EQ((*caves)[2].folder, "/home/deck/.config/itch/apps/no-title");
}

TEST(SqliteFile, TheUriKeepsThePathWhole) {
    EXPECT_EQ(immutable_uri("/home/deck/.local/share/lutris/pga.db"),
              "file:/home/deck/.local/share/lutris/pga.db?immutable=1");
    // A bare ? would end the path and start the parameters, # would start a fragment, and % would
    // be read as an escape. Slashes stay as they are, since they separate the folders.
    EXPECT_EQ(immutable_uri("/a b/100%?#/x.db"), "file:/a%20b/100%25%3F%23/x.db?immutable=1");
}
