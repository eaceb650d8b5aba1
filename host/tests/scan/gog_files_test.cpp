/*
 * Checks how a GOG game gets its name and where Minigalaxy puts its games, on literal bytes
 * without touching the disk. A name comes either from the first line of gameinfo or from the JSON
 * of a goggame info file, whose file name is tested separately. Input that gives no usable answer
 * has to yield an empty optional, not an empty string.
 */
#include <gtest/gtest.h>

#include "scan/gog_files.h"

using namespace stowly::scan;

TEST(GogFiles, NamesFromGameinfoAndInfoFiles) {
    struct Case {
        std::string bytes;
        std::optional<std::string> name;
    } gameinfo[] = {
        {"Moonlighter\n1.14.40\n2.1.0.4\nen-US\n1453375253\n", "Moonlighter"},
        {"\xEF\xBB\xBFWorld of Goo\r\n1.51\n", "World of Goo"},
        {"  Stardew Valley  ", "Stardew Valley"},
        {"\n1.0\n", std::nullopt},
        {"", std::nullopt},
    };
    // A byte order mark, a carriage return and outer spaces are stripped. An empty first line
    // means no name: the version on the next line must not take its place.
    for (const Case& c : gameinfo) EXPECT_EQ(name_from_gameinfo(c.bytes), c.name) << c.bytes;

    Case info[] = {
        {R"({"buildId": "5", "clientId": "x", "gameId": "1207658787", "name": "Heroes of Might and Magic 3: Complete",
            "playTasks": [{"category": "game", "isPrimary": true, "path": "Heroes3.exe", "type": "FileTask"}]})",
         "Heroes of Might and Magic 3: Complete"},
        {"\xEF\xBB\xBF{\"name\": \"Gwent\"}", "Gwent"},
        {R"({"name": ""})", std::nullopt},
        {R"({"name": 5})", std::nullopt},
        {R"(["name"])", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case& c : info) EXPECT_EQ(name_from_goggame_info(c.bytes), c.name) << c.bytes;
}

TEST(GogFiles, InfoFileNames) {
    for (std::string_view name : {"goggame-1207658787.info", "goggame-1.info"}) EXPECT_TRUE(is_goggame_info_name(name));
    // The id has to be digits and not empty, and the match covers the whole name, case included.
    for (std::string_view name : {"goggame-.info", "goggame-12a.info", "goggame-12.info.bak", "goggame-12.id",
                                  "Goggame-12.info", "xgoggame-12.info"})
        EXPECT_FALSE(is_goggame_info_name(name)) << name;
}

TEST(GogFiles, MinigalaxyInstallFolder) {
    struct Case {
        std::string bytes;
        std::optional<std::string> folder;
    } cases[] = {
        {R"({"locale": "", "install_dir": "/home/deck/GOG Games/", "keep_installers": false})", "/home/deck/GOG Games"},
        {R"({"install_dir": "~/Games/GOG"})", "/home/deck/Games/GOG"},
        {R"({"install_dir": "Games"})", std::nullopt},
        {R"({"install_dir": ""})", std::nullopt},
        {R"({})", std::nullopt},
        {"not json", std::nullopt},
    };
    // A leading ~ becomes the home passed in, a trailing slash goes, and a folder that is still
    // relative is refused.
    for (const Case& c : cases) EXPECT_EQ(minigalaxy_install_dir(c.bytes, "/home/deck"), c.folder) << c.bytes;
}
