/*
 * Feeds literal bytes to two readers of key files and compares what comes back, with no file on
 * disk. read_desktop_entry turns the bytes into a name, a list of categories and a hidden flag,
 * and is_game then judges that result, so the category cases run the two in sequence.
 * read_installation_paths takes a file of the same shape, groups with keys, but gathers paths from
 * several groups.
 */
#include <gtest/gtest.h>

#include "scan/desktop_entry.h"

using namespace stowly::scan;

TEST(DesktopEntry, NameAndCategoriesOfTheMainGroupOnly) {
    constexpr std::string_view ENTRY =
        "# exported by flatpak\n"
        "[Desktop Entry]\r\n"
        "Type=Application\n"
        "Name[de]=Spiel\n"
        "Name = Super\\sTux Kart \n"
        "Name=Second Name\n"
        "Categories=Game;ArcadeGame;\n"
        "Exec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=supertuxkart net.supertuxkart.SuperTuxKart\n"
        "\n"
        "[Desktop Action Editor]\n"
        "Name=Track Editor\n"
        "Categories=Development;\n";
    // The header line ends in \r\n and still opens the group. Name[de] is a different key from
    // Name, the spaces around the equals sign and at the line's end go, \s becomes a space, and
    // the first Name wins.
    DesktopEntry entry = read_desktop_entry(ENTRY);
    EXPECT_EQ(entry.name, "Super Tux Kart");
    EXPECT_EQ(entry.categories, (std::vector<std::string>{"Game", "ArcadeGame"}));
    EXPECT_TRUE(is_game(entry));
    EXPECT_FALSE(entry.hidden);
}

TEST(DesktopEntry, OnlyTheGameCategoryMakesAGame) {
    struct Case {
        std::string categories;
        bool game;
    } cases[] = {
        {"Categories=Game;", true},
        {"Categories=AudioVideo;Game", true},
        {"Categories=Games;", false},
        {"Categories=game;", false},
        {"Categories=Utility;GameTool;", false},
        {"Categories=Utility\\;Game;", false},  // an escaped separator: one category "Utility;Game"
        {"Categories[en]=Game;", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string bytes = "[Desktop Entry]\nName=X\n" + c.categories + "\n";
        EXPECT_EQ(is_game(read_desktop_entry(bytes)), c.game) << c.categories;
    }
    EXPECT_FALSE(is_game(read_desktop_entry("[Other]\nCategories=Game;\n")));
    EXPECT_FALSE(is_game(read_desktop_entry("Categories=Game;\n")));  // outside any group
    EXPECT_TRUE(read_desktop_entry("[Desktop Entry]\nHidden=true\n").hidden);
}

TEST(DesktopEntry, LinesThatAreNotKeysArePassedOver) {
    // The length 25 is spelled out (16 for the header line, 9 for the rest) because a string_view
    // made from the literal alone would stop at the NUL.
    for (std::string_view bytes : {std::string_view(""), std::string_view("\n\n"), std::string_view("[Desktop Entry"),
                                   std::string_view("[Desktop Entry]\nno equals sign\n=\n"),
                                   std::string_view("[Desktop Entry]\nName=A\0B\n", 25)}) {
        DesktopEntry entry = read_desktop_entry(bytes);
        EXPECT_TRUE(entry.categories.empty());
    }
    // A doubled backslash gives one; a lone one at the end of the value stays.
    EXPECT_EQ(read_desktop_entry("[Desktop Entry]\nName=Back\\\\slash\\").name, "Back\\slash\\");
}

TEST(InstallationsFile, AbsolutePathsOfEachInstallation) {
    constexpr std::string_view CONF =
        "[Installation \"extra\"]\n"
        "Path=/run/media/deck/Games/flatpak/\n"
        "DisplayName=Extra Installation\n"
        "StorageType=harddisk\n"
        "\n"
        "[Installation \"relative\"]\n"
        "Path=flatpak\n"
        "[Core]\n"
        "Path=/not/an/installation\n"
        "[Installation \"sd\"]\n"
        "Path=/mnt/sd/flatpak\n"
        "Path=/mnt/other\n";
    // The trailing slash goes, the relative path is dropped, and the first Path of a group wins.
    EXPECT_EQ(read_installation_paths(CONF),
              (std::vector<std::string>{"/run/media/deck/Games/flatpak", "/mnt/sd/flatpak"}));
    EXPECT_TRUE(read_installation_paths("Path=/x\n").empty());
}
