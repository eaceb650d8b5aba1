#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scan/steam.h"
#include "scan_fixture.h"

using namespace stowly;
using stowly::testing::app_manifest;
using stowly::testing::BinaryVdf;
using stowly::testing::FixtureMachine;
using stowly::testing::games_by_name;
using stowly::testing::leftovers_by_path;
using stowly::testing::library_folders;

namespace {

const std::string STEAM = "/home/deck/.local/share/Steam";
const std::string FLATPAK_STEAM = "/home/deck/.var/app/com.valvesoftware.Steam/.local/share/Steam";

// What a folder's files take on disk, as the system reports their blocks, each inode once.
std::uint64_t allocated(const std::string& folder) {
    std::uint64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (seen.emplace(st.st_dev, st.st_ino).second) total += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    return total;
}

std::vector<std::string> unreadable_paths(const Json& report) {
    std::vector<std::string> out;
    for (const Json& u : report["unreadable"]) out.push_back(u["path"].get<std::string>());
    return out;
}

}  // namespace

TEST(SteamScan, ANativeAndAFlatpakSteamSeeingOneLibraryListItsGamesOnce) {
    FixtureMachine fx;
    fx.file(STEAM + "/steamapps/libraryfolders.vdf",
            library_folders({{STEAM, {}}, {"/home/deck/Games/SteamLibrary", {"20900"}}}));
    fx.link("/home/deck/.steam/steam", STEAM);  // the native install's usual link
    fx.link("/home/deck/.steam/root", fx.at(STEAM));
    fx.folder(FLATPAK_STEAM + "/steamapps");
    fx.file(FLATPAK_STEAM + "/config/libraryfolders.vdf",
            library_folders({{FLATPAK_STEAM, {}}, {"/home/deck/Games/SteamLibrary", {"20900"}}}));
    fx.file("/home/deck/Games/SteamLibrary/steamapps/appmanifest_20900.acf",
            app_manifest("20900", "The Witcher", "The Witcher Enhanced Edition"));
    fx.data_file("/home/deck/Games/SteamLibrary/steamapps/common/The Witcher Enhanced Edition/game.dat", 8);

    Json report = fx.scan();
    auto games = games_by_name(report);
    ASSERT_EQ(games.size(), 1u) << report.dump(1);
    const Json& game = games.at("The Witcher");
    EXPECT_EQ(game["path"], fx.at("/home/deck/Games/SteamLibrary/steamapps/common/The Witcher Enhanced Edition"));
    EXPECT_EQ(game["appId"], "20900");
    EXPECT_EQ(game["launch"], (Json{{"kind", "uri"}, {"target", "steam://rungameid/20900"}}));
    EXPECT_EQ(game["uninstall"], (Json{{"kind", "uri"}, {"target", "steam://uninstall/20900"}}));
    EXPECT_EQ(game["declaredBytes"], 1102323116);
    EXPECT_EQ(game["bytes"], allocated(fx.at("/home/deck/Games/SteamLibrary/steamapps/common")));

    std::vector<std::string> installs;
    for (const Json& root : report["roots"])
        if (root["from"] == "Steam install folder") installs.push_back(root["path"]);
    EXPECT_EQ(installs, (std::vector<std::string>{fx.at(STEAM), fx.at(FLATPAK_STEAM)}))
        << "the links name the native install again";
    EXPECT_EQ(report["source"], "linux");
}

TEST(SteamScan, LibrariesOnCardsAreFoundByTheirMarkerWhenSteamForgotThem) {
    FixtureMachine fx;
    fx.folder(STEAM + "/steamapps");
    fx.file(STEAM + "/steamapps/libraryfolders.vdf", library_folders({{STEAM, {}}}));
    // A card prepared in Game Mode is a library at its top; one added from the desktop holds
    // SteamLibrary/; a marker deeper down is no library of this card.
    fx.mount("/run/media/deck/1234-ABCD", "", "1234-ABCD", true);
    fx.file("/run/media/deck/1234-ABCD/libraryfolder.vdf", "\"libraryfolder\"\n{\n\t\"contentid\"\t\t\"1\"\n}\n");
    fx.file("/run/media/deck/1234-ABCD/steamapps/appmanifest_70.acf", app_manifest("70", "Half-Life", "Half-Life"));
    fx.data_file("/run/media/deck/1234-ABCD/steamapps/common/Half-Life/hl.dat", 4);
    fx.mount("/media/usb", "GAMES", "abcd", true);
    fx.file("/media/usb/SteamLibrary/libraryfolder.vdf", "\"libraryfolder\"\n{\n}\n");
    fx.file("/media/usb/SteamLibrary/steamapps/appmanifest_80.acf", app_manifest("80", "Counter-Strike", "cstrike"));
    fx.data_file("/media/usb/SteamLibrary/steamapps/common/cstrike/cs.dat", 4);
    fx.file("/media/usb/a/b/libraryfolder.vdf", "\"libraryfolder\"\n{\n}\n");
    fx.file("/media/usb/a/b/steamapps/appmanifest_90.acf", app_manifest("90", "Too Deep", "deep"));
    fx.data_file("/media/usb/a/b/steamapps/common/deep/d.dat", 4);

    Json report = fx.scan();
    auto games = games_by_name(report);
    EXPECT_TRUE(games.count("Half-Life"));
    EXPECT_TRUE(games.count("Counter-Strike"));
    EXPECT_FALSE(games.count("Too Deep"));

    Json card;
    for (const Json& drive : report["drives"])
        if (drive["drive"] == fx.at("/run/media/deck/1234-ABCD")) card = drive;
    EXPECT_EQ(card["label"], "1234-ABCD") << "a card without a label is named by its filesystem id";
    EXPECT_EQ(card["removable"], true);
}

TEST(SteamScan, ALibraryOnACardThatIsNotInsertedIsUnreadableAndItsAppsKeepTheirPrefixes) {
    FixtureMachine fx;
    std::string vdf = library_folders({{STEAM, {}}, {"/run/media/deck/SDCARD", {"300"}}});
    // An entry Steam marks as not mounted is not read at all.
    vdf.insert(vdf.size() - 2, "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"/mnt/old\"\n\t\t\"mounted\"\t\t\"0\"\n\t}\n");
    fx.file(STEAM + "/config/libraryfolders.vdf", vdf);
    fx.folder(STEAM + "/steamapps/common");
    fx.data_file(STEAM + "/steamapps/compatdata/300/pfx/system.reg", 4);
    fx.data_file(STEAM + "/steamapps/shadercache/300/fozpipelinesv6/a.foz", 4);

    Json report = fx.scan();
    EXPECT_EQ(report["unreadable"], (Json::array({Json{{"client", "steam"},
                                                       {"path", fx.at("/run/media/deck/SDCARD")},
                                                       {"reason", "on a card that is not inserted"}}})));
    EXPECT_TRUE(report["leftovers"].empty()) << report["leftovers"].dump(1);
}

TEST(SteamScan, ManifestsInAnOldSteamAppsFolderWithStatesSizesAndEveryUsersLastPlay) {
    FixtureMachine fx;
    const std::string apps = STEAM + "/SteamApps";
    fx.file(apps + "/appmanifest_10.acf", app_manifest("10", "Done", "Done"));
    fx.data_file(apps + "/common/Done/a.dat", 4);
    fx.file(apps + "/appmanifest_20.acf", app_manifest("20", "Half Downloaded", "Half", "1026", "0"));
    fx.data_file(apps + "/common/Half/a.dat", 4);
    auto local = [](const std::string& id, const std::string& played) {
        return "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"apps\"\n{\n\"" + id +
               "\"\n{\n\"LastPlayed\"\t\"" + played + "\"\n\"Playtime\"\t\"12\"\n}\n}\n}\n}\n}\n}\n";
    };
    fx.file(STEAM + "/userdata/111/config/localconfig.vdf", local("10", "1700000000"));
    fx.file(STEAM + "/userdata/222/config/localconfig.vdf", local("10", "1700000500"));
    fx.file(STEAM + "/appcache/librarycache/10/library_600x900.jpg", "jpg");
    fx.file(STEAM + "/appcache/librarycache/10/library_header.jpg", "jpg");

    auto games = games_by_name(fx.scan());
    ASSERT_TRUE(games.count("Done") && games.count("Half Downloaded"));
    const Json& done = games.at("Done");
    EXPECT_FALSE(done.contains("state"));
    EXPECT_EQ(done["lastPlayed"], scan::round_trip_time(1700000500LL * 1000)) << "the latest of every user's";
    EXPECT_EQ(done["art"], (Json{{"cover", fx.at(STEAM + "/appcache/librarycache/10/library_600x900.jpg")},
                                 {"header", fx.at(STEAM + "/appcache/librarycache/10/library_header.jpg")}}));
    const Json& half = games.at("Half Downloaded");
    EXPECT_EQ(half["state"], "incomplete");
    EXPECT_FALSE(half.contains("declaredBytes")) << "a recorded 0 is left out";
    EXPECT_FALSE(half.contains("lastPlayed"));
    EXPECT_FALSE(half.contains("art"));
}

TEST(SteamScan, CompatibilityToolsAreNeitherGamesNorLeftovers) {
    FixtureMachine fx;
    const std::string apps = STEAM + "/steamapps";
    fx.file(apps + "/libraryfolders.vdf", library_folders({{STEAM, {"2348590", "1628350"}}}));
    fx.file(apps + "/appmanifest_2348590.acf", app_manifest("2348590", "Proton 8.0", "Proton 8.0"));
    fx.file(apps + "/common/Proton 8.0/toolmanifest.vdf", "\"manifest\"\n{\n\t\"version\" \"2\"\n}\n");
    fx.data_file(apps + "/common/Proton 8.0/files/lib.so", 4);
    fx.file(apps + "/appmanifest_1628350.acf",
            app_manifest("1628350", "Steam Linux Runtime 3.0 (sniper)", "SteamLinuxRuntime_sniper"));
    fx.file(apps + "/common/SteamLinuxRuntime_sniper/toolmanifest.vdf", "\"manifest\"\n{\n}\n");
    fx.data_file(apps + "/compatdata/2348590/pfx/system.reg", 4);
    fx.data_file(STEAM + "/compatibilitytools.d/GE-Proton9-1/files/lib.so", 4);

    Json report = fx.scan();
    EXPECT_TRUE(games_by_name(report).empty()) << report["locations"].dump(1);
    EXPECT_TRUE(report["leftovers"].empty()) << report["leftovers"].dump(1);
}

TEST(SteamScan, NonSteamShortcutsAreGamesOnlyWhenTheyStartInAGameFolder) {
    FixtureMachine fx;
    fx.folder(STEAM + "/steamapps/common");
    fx.data_file("/home/deck/GOG Games/Moonlighter/game/data.pak", 8);
    fx.folder("/usr/bin");
    BinaryVdf vdf;
    vdf.map("shortcuts")
        .map("0")
        .int32("appid", static_cast<std::int32_t>(0xF61227FBu))  // fb 27 12 f6, as the real file
        .text("AppName", "Moonlighter")
        .text("Exe", "\"/home/deck/GOG Games/Moonlighter/start.sh\"")
        .text("StartDir", "\"/home/deck/GOG Games/Moonlighter/\"")
        .int32("LastPlayTime", 1700000000)
        .map("tags")
        .end()
        .end()
        .map("1")
        .int32("appid", -1000)
        .text("appname", "Emulator")  // older files spell keys in lower case
        .text("exe", "\"/usr/bin/flatpak\"")
        .text("StartDir", "\"/usr/bin/\"")
        .end()
        .end()
        .end();
    fx.file(STEAM + "/userdata/111/config/shortcuts.vdf", vdf.bytes());
    const std::uint32_t emulator = static_cast<std::uint32_t>(-1000);
    fx.data_file(STEAM + "/steamapps/shadercache/" + std::to_string(emulator) + "/big.foz", 4);
    fx.data_file(STEAM + "/steamapps/compatdata/4127426555/pfx/system.reg", 4);  // a removed shortcut's

    Json report = fx.scan();
    auto games = games_by_name(report);
    ASSERT_EQ(games.size(), 1u) << report["locations"].dump(1);
    const Json& game = games.at("Moonlighter");
    EXPECT_EQ(game["path"], fx.at("/home/deck/GOG Games/Moonlighter"));
    EXPECT_EQ(game["appId"], "4128385019");
    EXPECT_EQ(game["launch"]["target"], "steam://rungameid/17731278641934893056");
    EXPECT_FALSE(game.contains("uninstall"));
    EXPECT_EQ(game["lastPlayed"], scan::round_trip_time(1700000000LL * 1000));
    auto leftovers = leftovers_by_path(report);
    EXPECT_EQ(leftovers.size(), 1u) << report["leftovers"].dump(1);
    EXPECT_TRUE(leftovers.count(fx.at(STEAM + "/steamapps/compatdata/4127426555")));
}

TEST(SteamScan, ACardGamesPrefixAndShaderCacheOnTheInternalDriveAreItsFootprint) {
    FixtureMachine fx;
    fx.mount("/run/media/deck/SDCARD", "SDCARD", "5555-6666", true);
    fx.file(STEAM + "/steamapps/libraryfolders.vdf",
            library_folders({{STEAM, {}}, {"/run/media/deck/SDCARD", {"500", "600"}}}));
    const std::string card = "/run/media/deck/SDCARD/steamapps";
    fx.file(card + "/appmanifest_500.acf", app_manifest("500", "Card Game", "CardGame"));
    fx.data_file(card + "/common/CardGame/game.dat", 12);
    fx.data_file(STEAM + "/steamapps/compatdata/500/pfx/drive_c/users/steamuser/save.dat", 8);
    fx.data_file(STEAM + "/steamapps/shadercache/500/fozpipelinesv6/cache.foz", 4);
    // A helper moved this game's prefix to the card and left a link in its place.
    fx.file(card + "/appmanifest_600.acf", app_manifest("600", "Moved Prefix", "Moved"));
    fx.data_file(card + "/common/Moved/game.dat", 4);
    fx.data_file("/run/media/deck/SDCARD/cryoutilities_steam_data/compatdata/600/pfx/system.reg", 16);
    fx.link(STEAM + "/steamapps/compatdata/600", "/run/media/deck/SDCARD/cryoutilities_steam_data/compatdata/600");

    Json report = fx.scan();
    auto games = games_by_name(report);
    ASSERT_TRUE(games.count("Card Game") && games.count("Moved Prefix"));
    EXPECT_EQ(games.at("Card Game")["bytes"], allocated(fx.at(card + "/common/CardGame")))
        << "the game's own bytes stay its folder's";
    Json expected = Json::array({Json{{"kind", "protonPrefix"},
                                      {"path", fx.at(STEAM + "/steamapps/compatdata/500")},
                                      {"bytes", allocated(fx.at(STEAM + "/steamapps/compatdata/500"))},
                                      {"files", 1}},
                                 Json{{"kind", "shaderCache"},
                                      {"path", fx.at(STEAM + "/steamapps/shadercache/500")},
                                      {"bytes", allocated(fx.at(STEAM + "/steamapps/shadercache/500"))},
                                      {"files", 1}}});
    EXPECT_EQ(games.at("Card Game")["footprint"], expected);
    const std::string target = fx.at("/run/media/deck/SDCARD/cryoutilities_steam_data/compatdata/600");
    EXPECT_EQ(
        games.at("Moved Prefix")["footprint"],
        (Json::array({Json{{"kind", "protonPrefix"}, {"path", target}, {"bytes", allocated(target)}, {"files", 1}}})))
        << "a linked prefix is measured once, at its target";
    EXPECT_TRUE(report["leftovers"].empty()) << report["leftovers"].dump(1);
}

TEST(SteamScan, LeftoversAreWhatNoInstalledAppClaimsInALibraryAtRest) {
    FixtureMachine fx;
    const std::string apps = STEAM + "/steamapps";
    fx.file(apps + "/libraryfolders.vdf", library_folders({{STEAM, {"10"}}}));
    fx.file(apps + "/appmanifest_10.acf", app_manifest("10", "Installed", "Installed"));
    fx.data_file(apps + "/common/Installed/a.dat", 4);
    fx.data_file(apps + "/common/Uninstalled Game/left.dat", 4);
    const std::string user = apps + "/compatdata/730/pfx/drive_c/users/steamuser";
    fx.data_file(user + "/AppData/Roaming/Studio/save1.sav", 4);
    fx.folder(user + "/AppData/Local/Empty");
    fx.data_file(user + "/Documents/My Games/Game/profile.ini", 4);
    fx.folder(user + "/Temp");
    fx.data_file(apps + "/compatdata/731/pfx/system.reg", 4);
    fx.data_file(apps + "/shadercache/732/fozpipelinesv6/a.foz", 4);
    fx.data_file(apps + "/shadercache/10/fozpipelinesv6/a.foz", 4);
    fx.data_file(apps + "/downloading/733/part.bin", 4);
    fx.data_file(apps + "/downloading/10/update.bin", 4);
    fx.data_file(apps + "/compatdata/734/pfx/system.reg", 4);
    fx.link(apps + "/shadercache/735", "/home/deck/elsewhere");
    fx.data_file("/home/deck/elsewhere/a.foz", 4);

    Json report = fx.scan();
    auto leftovers = leftovers_by_path(report);
    std::map<std::string, std::pair<std::string, std::string>> kinds;
    for (const auto& [path, leftover] : leftovers) kinds[path] = {leftover["kind"], leftover["from"]};
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {fx.at(apps + "/common/Uninstalled Game"), {"orphan", "steamapps/common"}},
        {fx.at(apps + "/compatdata/730"), {"prefix", "steamapps/compatdata"}},
        {fx.at(apps + "/compatdata/731"), {"prefix", "steamapps/compatdata"}},
        {fx.at(apps + "/compatdata/734"), {"prefix", "steamapps/compatdata"}},
        {fx.at(apps + "/shadercache/732"), {"cache", "steamapps/shadercache"}},
        {fx.at(apps + "/downloading/733"), {"download", "steamapps/downloading"}},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(leftovers.at(fx.at(apps + "/compatdata/730"))["saves"],
              (Json::array({fx.at(user + "/AppData/Roaming/Studio"), fx.at(user + "/Documents/My Games")})));
    EXPECT_FALSE(leftovers.at(fx.at(apps + "/compatdata/731")).contains("saves"));
    EXPECT_EQ(leftovers.at(fx.at(apps + "/compatdata/731"))["bytes"], allocated(fx.at(apps + "/compatdata/731")));
}

TEST(SteamScan, ALibraryWithAnInstallUnderWayOffersNoLeftovers) {
    FixtureMachine fx;
    const std::string apps = STEAM + "/steamapps";
    fx.file(apps + "/libraryfolders.vdf", library_folders({{STEAM, {"10"}}}));
    fx.file(apps + "/appmanifest_10.acf", app_manifest("10", "Updating", "Updating", "1030"));
    fx.data_file(apps + "/common/Updating/a.dat", 4);
    fx.data_file(apps + "/common/Being Moved/a.dat", 4);
    fx.data_file(apps + "/downloading/20/part.bin", 4);
    Json report = fx.scan();
    EXPECT_TRUE(report["leftovers"].empty()) << report["leftovers"].dump(1);
}

TEST(SteamScan, AnUnreadableLibraryListHidesNoPrefixFromItsGame) {
    FixtureMachine fx;
    const std::string apps = STEAM + "/steamapps";
    fx.file(apps + "/libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n");
    fx.data_file(apps + "/compatdata/900/pfx/system.reg", 4);
    fx.data_file(apps + "/shadercache/900/a.foz", 4);
    Json report = fx.scan();
    EXPECT_TRUE(report["leftovers"].empty()) << report["leftovers"].dump(1);
    ASSERT_EQ(report["unreadable"].size(), 1u);
    EXPECT_EQ(report["unreadable"][0]["path"], fx.at(apps + "/libraryfolders.vdf"));
}

TEST(SteamShortcutIds, SignedIdsReadUnsignedAndTheirLaunchIdHasTheShortcutBit) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"-166058501", 4128908795u},  {"0", 0u},
        {"-1", 4294967295u},          {"4294967295", 4294967295u},
        {"4294967296", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},           {"-2147483649", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(scan::shortcut_app_id(c.text), c.id) << c.text;
    EXPECT_EQ(scan::shortcut_game_id(3501819989u), "15040202329267634176");
}
