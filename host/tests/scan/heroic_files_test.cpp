/*
 * Runs the parsers for Heroic's own files on JSON literals, with no disk access. Each store's list
 * has its own layout, but the four list readers turn theirs into the same HeroicGame, which
 * heroic_launch_uri then makes into a link. Play times, wine prefixes and formatted sizes are read
 * by separate functions that a caller joins to a game by its app name or its size text. Malformed
 * input has to come back as an empty result.
 */
#include <gtest/gtest.h>

#include "scan/heroic_files.h"

using namespace stowly::scan;

namespace {

// legendary's installed.json as Heroic's Flatpak keeps it, keys as legendary writes them.
constexpr std::string_view LEGENDARY = R"({
  "Quail": {"app_name": "Quail", "install_path": "/home/deck/Games/Heroic/Quail", "title": "Quail Adventure",
            "version": "1.0.2", "executable": "Quail.exe", "install_size": 7348237531, "is_dlc": false,
            "platform": "Windows", "can_run_offline": true, "egl_guid": "", "install_tags": [],
            "save_path": null, "needs_verification": false},
  "QuailSeasonPass": {"app_name": "QuailSeasonPass", "install_path": "/home/deck/Games/Heroic/Quail",
                      "title": "Quail Season Pass", "install_size": 1000, "is_dlc": true},
  "Fern": {"install_path": "/home/deck/Games/Heroic/Fern/", "title": "Fern", "install_size": 0},
  "Relative": {"app_name": "Relative", "install_path": "Games/Relative", "title": "Relative", "install_size": 5},
  "Broken": "not an object"
})";

}  // namespace

TEST(HeroicFiles, EpicGamesWithTheirSizeInBytesAndNoAddOns) {
    std::vector<HeroicGame> games = read_legendary_installed(LEGENDARY);
    // Of five entries two remain: the add-on, the relative path and the value that is not an
    // object are dropped without spoiling the rest.
    ASSERT_EQ(games.size(), 2u);
    // nlohmann's ordered object keeps the file's order.
    EXPECT_EQ(games[0].app_name, "Quail");
    EXPECT_EQ(games[0].title, "Quail Adventure");
    EXPECT_EQ(games[0].folder, "/home/deck/Games/Heroic/Quail");
    // The size is above 4294967295, so it also shows that nothing on the way narrows it to 32
    // bits.
    EXPECT_EQ(games[0].declared_bytes, 7348237531u);
    EXPECT_EQ(games[0].runner, HeroicRunner::Legendary);
    // No app_name member: the key names the game; a zero size is no size.
    EXPECT_EQ(games[1].app_name, "Fern");
    EXPECT_EQ(games[1].folder, "/home/deck/Games/Heroic/Fern");
    EXPECT_EQ(games[1].declared_bytes, std::nullopt);
}

TEST(HeroicFiles, GogGamesKeepTheirFormattedSizeOnlyWhenItIsExactEnough) {
    constexpr std::string_view GOG = R"({"installed": [
      {"platform": "windows", "executable": "", "install_path": "/home/deck/Games/Heroic/HoMM 3 Complete",
       "install_size": "1.02 GiB", "is_dlc": false, "version": "4.0", "appName": "1207658787",
       "installedDLCs": [], "language": "en-US", "versionEtag": "", "buildId": "", "pinnedVersion": false},
      {"platform": "linux", "install_path": "/home/deck/Games/Heroic/Wide", "install_size": "35.47 GiB",
       "is_dlc": false, "appName": "1454315831"},
      {"platform": "windows", "install_path": "/home/deck/Games/Heroic/HoMM 3 Complete", "install_size": "2 MiB",
       "is_dlc": true, "appName": "1207658788"},
      {"install_path": "", "install_size": "1 GiB", "appName": "1"}
    ]})";
    std::vector<HeroicGame> games = read_gog_installed(GOG);
    // The add-on shares its folder with the main game and must not appear as a second game there;
    // the entry with an empty install_path has no folder to report.
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].app_name, "1207658787");
    EXPECT_EQ(games[0].folder, "/home/deck/Games/Heroic/HoMM 3 Complete");
    EXPECT_EQ(games[0].title, "");
    // "1.02 GiB" stands for anything within 0.005 GiB of it, about 0.5 % either way, so the game
    // is kept and its size left out.
    EXPECT_EQ(games[0].declared_bytes, std::nullopt);
    EXPECT_EQ(games[1].declared_bytes, 38085622497u);  // 35.47 × 1024³, rounded
    EXPECT_EQ(games[1].runner, HeroicRunner::Gog);
}

TEST(HeroicFiles, FormattedSizes) {
    // A size is shown with at most two decimals, so it can be off by 0.005 of its unit, and it is
    // accepted up to an error of about 0.1 %. For 4.99 that is 0.1002 %, refused; for 5.01 it is
    // 0.0998 %, accepted as 5.01 × 1024 = 5130.24, rounded to 5130. Plain bytes are not rounded
    // when shown, so "1 B" passes although 0.005 of 1 would be 0.5 %.
    struct Case {
        std::string text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"35.47 GiB", 38085622497u},
        {"812 MiB", 851443712u},
        {"5 GiB", 5368709120u},
        {"600 B", 600u},
        {"1 B", 1u},
        {"1.5 TiB", std::nullopt},   // ±0.33 %
        {"3.2 GiB", std::nullopt},   // ±0.16 %
        {"4.99 KiB", std::nullopt},  // just too rough
        {"5.01 KiB", 5130u},
        {"12 GB", std::nullopt},  // 1000s or 1024s: the text does not say
        {"12 gib", std::nullopt},
        {"12GiB", std::nullopt},
        {"12.345 GiB", std::nullopt},
        {"-12 GiB", std::nullopt},
        {"0 B", std::nullopt},
        {"1.5 B", std::nullopt},
        {" 12 GiB", std::nullopt},
        {"12 GiB extra", std::nullopt},
        {".5 GiB", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_from_formatted_size(c.text), c.bytes) << c.text;
}

TEST(HeroicFiles, AmazonAndSideloadedGames) {
    constexpr std::string_view NILE = R"([
      {"id": "amzn1.adg.product.0001", "version": "2", "path": "/home/deck/Games/nile/Lumen", "size": 21474836480},
      {"id": "amzn1.adg.product.0002", "version": "1", "path": "/home/deck/Games/nile/Old"},
      {"id": "", "path": "/home/deck/Games/nile/NoId", "size": 1}
    ])";
    std::vector<HeroicGame> amazon = read_nile_installed(NILE);
    // A missing size leaves the game in the list with no declared size, while an empty id drops
    // it, since no launch link could name it.
    ASSERT_EQ(amazon.size(), 2u);
    EXPECT_EQ(amazon[0].app_name, "amzn1.adg.product.0001");
    EXPECT_EQ(amazon[0].declared_bytes, 21474836480u);
    EXPECT_EQ(amazon[1].declared_bytes, std::nullopt);
    EXPECT_EQ(amazon[1].runner, HeroicRunner::Nile);

    // The first entry is the real one from a Flatpak Heroic: its folder "." says nothing.
    constexpr std::string_view SIDELOAD = R"({"games": [
      {"runner": "sideload", "app_name": "sPZQ5kmzYj5KnZKdxE2bR1", "title": "Test Title",
       "install": {"executable": "test", "platform": "Windows"}, "folder_name": ".", "is_installed": true},
      {"runner": "sideload", "app_name": "b2", "title": "Pinecone", "install": {"executable": "/opt/games/Pinecone/run.sh"},
       "folder_name": ".", "is_installed": true},
      {"runner": "sideload", "app_name": "c3", "title": "Moss", "install": {"executable": "/x/y"},
       "folder_name": "/home/deck/Games/Moss", "is_installed": true},
      {"runner": "sideload", "app_name": "d4", "title": "Gone", "folder_name": "/home/deck/Games/Gone",
       "is_installed": false}
    ]})";
    std::vector<HeroicGame> added = read_sideload_library(SIDELOAD);
    // An absolute folder_name is used as it stands, as for Moss, whose executable lies elsewhere.
    // With "." the executable's parent folder is taken, so /opt/games/Pinecone/run.sh gives
    // /opt/games/Pinecone. The first entry has only the relative "test" and is dropped, as is the
    // last one, which is not installed.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].title, "Pinecone");
    EXPECT_EQ(added[0].folder, "/opt/games/Pinecone");
    EXPECT_EQ(added[1].folder, "/home/deck/Games/Moss");
    EXPECT_EQ(added[1].runner, HeroicRunner::Sideload);
}

TEST(HeroicFiles, FilesOfAnotherShapeGiveNothing) {
    for (std::string_view bytes : {"", "{", "[]", "null", "{\"installed\": {}}", "{\"games\": 3}", "\xff\xfe"}) {
        EXPECT_TRUE(read_legendary_installed(bytes).empty()) << bytes;
        EXPECT_TRUE(read_gog_installed(bytes).empty()) << bytes;
        EXPECT_TRUE(read_sideload_library(bytes).empty()) << bytes;
        EXPECT_TRUE(read_last_played(bytes).empty()) << bytes;
        EXPECT_EQ(read_wine_prefix(bytes, "Quail", "/home/deck"), std::nullopt) << bytes;
    }
    // Checked apart from the loop because this list is an array at its top level, so here an
    // object is the wrong shape.
    EXPECT_TRUE(read_nile_installed("{}").empty());
}

TEST(HeroicFiles, LastPlayedAndPrefixes) {
    constexpr std::string_view TIMESTAMPS = R"({
      "Quail": {"firstPlayed": "2024-01-02T10:00:00.000Z", "lastPlayed": "2024-03-01T18:22:05.123Z", "totalPlayed": 95},
      "1207658787": {"lastPlayed": "2024-03-01T19:22:05+01:00"},
      "Fern": {"firstPlayed": "2024-01-02T10:00:00.000Z"},
      "Bad": {"lastPlayed": "yesterday"}
    })";
    auto played = read_last_played(TIMESTAMPS);
    // Entries without a lastPlayed, or with one that is no time, are left out, not stored as zero.
    // The two that stay name the same instant: 19:22:05 at +01:00 is 18:22:05 UTC, and the
    // fraction .123 is dropped.
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(played["Quail"], 1709317325);
    EXPECT_EQ(played["1207658787"], 1709317325);

    constexpr std::string_view CONFIG = R"({"HoMM 3": {"winePrefix": "~/Games/Heroic/Prefixes/HoMM 3 Complete/",
        "wineVersion": {"bin": "/home/neoe/.config/heroic/tools/wine/Wine-7.2/bin/wine", "name": "Wine-7.2"}}})";
    EXPECT_EQ(read_wine_prefix(CONFIG, "HoMM 3", "/home/neoe"), "/home/neoe/Games/Heroic/Prefixes/HoMM 3 Complete");
    EXPECT_EQ(read_wine_prefix(CONFIG, "Other", "/home/neoe"), std::nullopt);
    EXPECT_EQ(read_wine_prefix(R"({"a": {"winePrefix": "Prefixes/a"}})", "a", "/home/neoe"), std::nullopt);
    // Only a ~ that stands for the home itself is expanded. "~user/a" names another user's home,
    // so it is not joined to this one.
    EXPECT_EQ(read_wine_prefix(R"({"a": {"winePrefix": "~user/a"}})", "a", "/home/neoe"), std::nullopt);
}

TEST(HeroicFiles, IsoTimes) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T23:59:59.999Z", 1709251199},
        {"2024-03-01T00:00:00", 1709251200},
        {"2024-03-01 00:00:00Z", 1709251200},
        {"2024-03-01T01:30:00+01:30", 1709251200},
        {"2024-02-29T22:00:00-02:00", 1709251200},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T00:00:00.Z", std::nullopt},
        {"2024-03-01T00:00:00+0100", std::nullopt},
        {"2024-03-01T00:00:00Zjunk", std::nullopt},
        {"2024-3-1T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    // A time without a zone counts as UTC, and an offset is taken off: 01:30:00+01:30 is midnight,
    // 1709251200. The second before the epoch gives -1, a valid time, which is why failure is an
    // empty optional and not a special number. The whole text has to match, so trailing characters
    // and one-digit months are refused.
    for (const Case& c : cases) EXPECT_EQ(seconds_from_iso_time(c.text), c.seconds) << c.text;
}

TEST(HeroicFiles, LaunchLinksEncodeTheAppName) {
    struct Case {
        HeroicGame game;
        std::string uri;
    } cases[] = {
        {{HeroicRunner::Legendary, "Quail", "", "/g", {}}, "heroic://launch?appName=Quail&runner=legendary"},
        {{HeroicRunner::Gog, "1207658787", "", "/g", {}}, "heroic://launch?appName=1207658787&runner=gog"},
        {{HeroicRunner::Nile, "amzn1.adg.product.0001", "", "/g", {}},
         "heroic://launch?appName=amzn1.adg.product.0001&runner=nile"},
        {{HeroicRunner::Sideload, "a b&runner=x#y%", "", "/g", {}},
         "heroic://launch?appName=a%20b%26runner%3Dx%23y%25&runner=sideload"},
        {{HeroicRunner::Sideload, "Café", "", "/g", {}}, "heroic://launch?appName=Caf%C3%A9&runner=sideload"},
    };
    // Without the encoding, the & in "a b&runner=x#y%" would end the app name and start a runner
    // parameter of its own. Letters outside ASCII are encoded byte by byte from UTF-8, so é
    // becomes %C3%A9.
    for (const Case& c : cases) EXPECT_EQ(heroic_launch_uri(c.game), c.uri);
}
