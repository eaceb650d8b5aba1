#include <gtest/gtest.h>

#include "commands/recycle_rules.h"

using namespace stowly;

namespace {

const RecycleRules WINDOWS{PathStyle::Windows,
                           {
                               {"C:\\WINDOWS", "the Windows folder"},
                               {"C:\\Program Files", "the Program Files folder"},
                               {"C:\\Program Files (x86)", "the Program Files (x86) folder"},
                               {"C:\\Users", "the folder of the users' profiles"},
                               {"C:\\Users\\Zoë", "the user's profile folder"},
                               {"D:\\Zoë\\Downloads", "the Downloads folder"},
                           },
                           {"D:\\Zoë\\Downloads", "C:\\Users\\Zoë\\Downloads"}};

// A system that could not name the folder of the profiles still keeps it, as it holds one.
const RecycleRules WINDOWS_PROFILE_ONLY{PathStyle::Windows, {{"C:\\Users\\Zoë", "the user's profile folder"}}, {}};

const RecycleRules LINUX{PathStyle::Linux, {{"/home/zoe", "the home folder"}}, {"/home/zoe/downloads"}};

struct Case {
    const RecycleRules* rules;
    std::string path;
    std::optional<std::string> refusal;  // the thing refused; nothing: allowed
};

const std::string NOT_A_LEFTOVER =
    "a folder that is not one level below a Steam library's steamapps\\common, steamapps\\downloading, "
    "steamapps\\temp, steamapps\\shadercache or steamapps\\workshop\\content, or an itch install location's downloads";
const std::string NOT_A_LEFTOVER_LINUX =
    "a folder that is not one level below a Steam library's steamapps/common, steamapps/downloading, "
    "steamapps/temp, steamapps/shadercache, steamapps/compatdata or steamapps/workshop/content, Heroic's "
    "Heroic/Prefixes, Flatpak's .var/app, or an itch install location's downloads";

}  // namespace

TEST(RecycleRules, RefusesWhatNoLeftoverCanBe) {
    const Case cases[] = {
        // Roots, however spelled.
        {&WINDOWS, "C:\\", "a drive root"},
        {&WINDOWS, "c:/", "a drive root"},
        {&WINDOWS, "D:\\\\", "a drive root"},
        {&WINDOWS, "\\\\nas\\games", "a drive root"},
        {&WINDOWS, "\\\\nas\\games\\", "a drive root"},
        {&LINUX, "/", "a drive root"},
        {&LINUX, "//", "a drive root"},
        {&LINUX, "D:\\", "a drive root"},
        // The system's own folders, in any case and with trailing or doubled separators.
        {&WINDOWS, "C:\\Windows", "the Windows folder"},
        {&WINDOWS, "c:/windows/", "the Windows folder"},
        {&WINDOWS, "C:\\PROGRAM FILES", "the Program Files folder"},
        {&WINDOWS, "C:\\\\Program Files (x86)\\", "the Program Files (x86) folder"},
        {&WINDOWS, "C:\\users\\ZOË", "the user's profile folder"},
        {&WINDOWS, "C:\\USERS", "the folder of the users' profiles"},
        {&WINDOWS, "d:\\zoë\\downloads\\", "the Downloads folder"},
        {&LINUX, "/home/zoe/", "the home folder"},
        {&LINUX, "//home//zoe", "the home folder"},
        // And every folder that holds one of them.
        {&WINDOWS_PROFILE_ONLY, "C:\\Users", "a folder that holds the user's profile folder"},
        {&WINDOWS, "D:\\Zoë", "a folder that holds the Downloads folder"},
        {&LINUX, "/home", "a folder that holds the home folder"},
        {&LINUX, "//home/", "a folder that holds the home folder"},
        // Paths that do not say plainly which folder they name.
        {&WINDOWS, "C:\\Games\\..\\Windows", "a path with a \"..\" part"},
        {&WINDOWS, "C:\\Games\\Old\\..", "a path with a \"..\" part"},
        {&LINUX, "/home/zoe/Games/../..", "a path with a \"..\" part"},
        {&LINUX, "D:\\SteamLibrary\\..\\Other", "a path with a \"..\" part"},
        {&WINDOWS, "D:\\Lib\\steamapps\\common\\.", "a path with a \".\" part"},
        {&LINUX, "/mnt/g/Lib/./steamapps/common/Old", "a path with a \".\" part"},
        {&WINDOWS, "Games\\Old", "a relative path"},
        {&WINDOWS, "C:Games", "a relative path"},
        {&WINDOWS, "\\Games\\Old", "a relative path"},
        {&WINDOWS, ".\\Old", "a relative path"},
        {&LINUX, "Games/Old", "a relative path"},
        {&LINUX, "~/Games", "a relative path"},
        {&WINDOWS, "\\\\?\\C:\\Windows", "a device path"},
        {&WINDOWS, "\\\\.\\C:", "a device path"},
        {&WINDOWS, "", "an empty path"},
        {&LINUX, "", "an empty path"},
        // Folders that are no launcher's leftover: the launcher's own, a level too deep or too
        // high, another folder of the library, or the user's.
        {&WINDOWS, "D:\\SteamLibrary", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\common", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\common\\Old Game\\save", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\workshop\\content", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\workshop\\content\\440\\1234", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\workshop\\440", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\compatdata\\440", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\SteamLibrary\\common\\Old Game", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\steamapps\\Old Game", NOT_A_LEFTOVER},
        {&WINDOWS, "C:\\Users\\Zoë\\Documents", NOT_A_LEFTOVER},
        {&WINDOWS, "C:\\Users\\Other", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\Games\\Old Game", NOT_A_LEFTOVER},
        {&WINDOWS, "E:\\itch\\downloads", NOT_A_LEFTOVER},
        {&LINUX, "/home/zoe/Games/Old", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/Downloads/setup", NOT_A_LEFTOVER_LINUX},
        // Linux's own leftovers: only the folder one level below, spelled as the launcher does.
        {&LINUX, "/home/zoe/.local/share/Steam/steamapps/compatdata", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/.local/share/Steam/steamapps/compatdata/220/pfx", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/Games/Heroic/Prefixes", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/Games/Heroic/Prefixes/Old Game/drive_c", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/Games/heroic/prefixes/Old Game", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/Games/Prefixes/Old Game", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/.var/app", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/.var/app/org.example.Game/data", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "/home/zoe/.var/org.example.Game", NOT_A_LEFTOVER_LINUX},
        // Windows has none of them.
        {&WINDOWS, "C:\\Users\\Zoë\\.var\\app\\org.example.Game", NOT_A_LEFTOVER},
        {&WINDOWS, "D:\\Games\\Heroic\\Prefixes\\Old Game", NOT_A_LEFTOVER},
        // Linux compares bytes: another case is another folder.
        {&LINUX, "/mnt/g/SteamApps/common/Old Game", NOT_A_LEFTOVER_LINUX},
        {&LINUX, "D:\\SteamLibrary\\steamapps\\Common\\Old Game", NOT_A_LEFTOVER_LINUX},
        // A folder the user downloaded is never an itch download, in any spelling.
        {&WINDOWS, "C:\\Users\\Zoë\\Downloads\\setup", "a folder in the user's Downloads folder"},
        {&WINDOWS, "c:/users/zoë/downloads/setup/", "a folder in the user's Downloads folder"},
        {&WINDOWS, "D:\\Zoë\\Downloads\\setup", "a folder in the user's Downloads folder"},
        {&LINUX, "/home/zoe/downloads/setup", "a folder in the user's Downloads folder"},
    };
    for (const Case& c : cases) {
        auto refusal = recycle_refusal(c.path, *c.rules);
        ASSERT_TRUE(refusal) << c.path;
        EXPECT_EQ(*refusal, "Refusing to move " + *c.refusal + ": " + c.path);
    }
}

TEST(RecycleRules, RefusesControlCharactersShowingWhereTheyAre) {
    constexpr char NUL_PATH[] = "D:\\Lib\\steamapps\\common\\Old\0\\..\\..";
    struct Shown {
        std::string path;
        std::string text;
    } cases[] = {
        {std::string(NUL_PATH, sizeof NUL_PATH - 1), "D:\\Lib\\steamapps\\common\\Old\\x00\\..\\.."},
        {"D:\\Lib\\steamapps\\common\\Old\tGame", "D:\\Lib\\steamapps\\common\\Old\\x09Game"},
        {"D:\\Lib\\steamapps\\common\\Old\nGame", "D:\\Lib\\steamapps\\common\\Old\\x0AGame"},
        {"D:\\Lib\\steamapps\\common\\Old\x7fGame", "D:\\Lib\\steamapps\\common\\Old\\x7FGame"},
        // U+0085, a control character of its own in UTF-8.
        {"D:\\Lib\\steamapps\\common\\Old\xc2\x85Game", "D:\\Lib\\steamapps\\common\\Old\\x85Game"},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(recycle_refusal(c.path, WINDOWS), "Refusing to move a path with a control character: " + c.text)
            << c.text;
    // Letters beside them are no control characters: "é" and "…" pass.
    EXPECT_EQ(recycle_refusal("D:\\Lib\\steamapps\\common\\Caf\xc3\xa9 \xe2\x80\xa6", WINDOWS), std::nullopt);
}

TEST(RecycleRules, AllowsLeftoverShapedFolders) {
    const Case cases[] = {
        {&WINDOWS, "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Old Game", std::nullopt},
        {&WINDOWS, "D:\\SteamLibrary\\SteamApps\\Common\\Old Game", std::nullopt},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\downloading\\4242", std::nullopt},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\temp\\4242\\", std::nullopt},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\shadercache\\220", std::nullopt},
        {&WINDOWS, "D:/SteamLibrary/steamapps/workshop/content/440", std::nullopt},
        {&WINDOWS, "C:\\Users\\Zoë\\AppData\\Roaming\\itch\\apps\\downloads\\old-jam-game", std::nullopt},
        // itch may install at a drive root, its downloads beside anything else there.
        {&WINDOWS, "E:\\downloads\\old-jam-game", std::nullopt},
        {&WINDOWS, "\\\\nas\\games\\steamapps\\common\\Old Game", std::nullopt},
        // A name that merely starts with dots is no parent reference.
        {&WINDOWS, "D:\\Lib\\steamapps\\common\\...Old", std::nullopt},
        {&LINUX, "/home/zoe/.local/share/Steam/steamapps/common/Old Game", std::nullopt},
        {&LINUX, "/home/zoe/.config/itch/apps/downloads/old-jam-game", std::nullopt},
        {&LINUX, "/run/media/deck/SDCARD/steamapps/compatdata/1091500", std::nullopt},
        {&LINUX, "/home/deck/.local/share/Steam/steamapps/compatdata/2738429330/", std::nullopt},
        {&LINUX, "/home/zoe/Games/Heroic/Prefixes/Old Game", std::nullopt},
        {&LINUX, "/home/zoe/.var/app/org.example.Game", std::nullopt},
        {&LINUX, "D:\\SteamLibrary\\steamapps\\common\\Old Game", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(recycle_refusal(c.path, *c.rules), std::nullopt) << c.path;
}

TEST(RecycleRules, AnUnknownSpecialFolderProtectsNothing) {
    // A system that could not name a folder hands an empty path; it must not match every path
    // or none of the rest.
    RecycleRules rules{PathStyle::Windows, {{"", "the Windows folder"}, {"C:\\Windows", "the Windows folder"}}, {""}};
    EXPECT_EQ(recycle_refusal("D:\\Lib\\steamapps\\common\\Old", rules), std::nullopt);
    EXPECT_EQ(recycle_refusal("D:\\downloads\\Old", rules), std::nullopt);
    EXPECT_EQ(recycle_refusal("C:\\Windows", rules), "Refusing to move the Windows folder: C:\\Windows");
}

TEST(RecycleRules, OneSpellingIsHandedToTheSystem) {
    struct Spelling {
        PathStyle style;
        std::string path, normal;
    } cases[] = {
        {PathStyle::Windows, "D:/Lib//steamapps\\common/Old Game/", "D:\\Lib\\steamapps\\common\\Old Game"},
        {PathStyle::Windows, "\\\\nas/games\\steamapps/common/Old", "\\\\nas\\games\\steamapps\\common\\Old"},
        {PathStyle::Windows, "d:\\", "d:\\"},
        {PathStyle::Linux, "//mnt//g/Lib/steamapps\\common/Old Game/", "/mnt/g/Lib/steamapps/common/Old Game"},
        {PathStyle::Linux, "D:/Lib/steamapps/common/Old", "D:\\Lib\\steamapps\\common\\Old"},
    };
    for (const Spelling& c : cases) EXPECT_EQ(normal_path(c.path, c.style), c.normal) << c.path;
}

TEST(RecycleRules, NamesTheFoldersInsideTheLibrary) {
    struct Inside {
        PathStyle style;
        std::string path;
        std::vector<std::string> folders;
    } cases[] = {
        {PathStyle::Windows,
         "D:/Lib/steamapps/common/Old",
         {"D:\\Lib\\steamapps", "D:\\Lib\\steamapps\\common", "D:\\Lib\\steamapps\\common\\Old"}},
        {PathStyle::Windows,
         "D:\\Lib\\steamapps\\workshop\\content\\440",
         {"D:\\Lib\\steamapps", "D:\\Lib\\steamapps\\workshop", "D:\\Lib\\steamapps\\workshop\\content",
          "D:\\Lib\\steamapps\\workshop\\content\\440"}},
        {PathStyle::Linux, "/mnt/g/itch/downloads/old/", {"/mnt/g/itch/downloads", "/mnt/g/itch/downloads/old"}},
        {PathStyle::Linux, "/mnt/g/Games/Old", {}},
        {PathStyle::Linux,
         "/home/zoe/.var/app/org.example.Game",
         {"/home/zoe/.var", "/home/zoe/.var/app", "/home/zoe/.var/app/org.example.Game"}},
        {PathStyle::Windows, "D:\\", {}},
    };
    for (const Inside& c : cases) EXPECT_EQ(folders_inside_library(c.path, c.style), c.folders) << c.path;
}
