#include <gtest/gtest.h>

#include "commands/recycle_rules.h"

using namespace stowly;

namespace {

const RecycleRules WINDOWS{PathStyle::Windows,
                           {
                               {"C:\\WINDOWS", "the Windows folder"},
                               {"C:\\Program Files", "the Program Files folder"},
                               {"C:\\Program Files (x86)", "the Program Files (x86) folder"},
                               {"C:\\Users\\Zoë", "the user's profile folder"},
                           }};

const RecycleRules LINUX{PathStyle::Linux, {{"/home/zoe", "the home folder"}}};

struct Case {
    const RecycleRules* rules;
    std::string path;
    std::optional<std::string> refusal;  // the thing refused; nothing: allowed
};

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
        {&LINUX, "/home/zoe/", "the home folder"},
        {&LINUX, "//home//zoe", "the home folder"},
        // Paths that do not say plainly which folder they name.
        {&WINDOWS, "C:\\Games\\..\\Windows", "a path with a \"..\" part"},
        {&WINDOWS, "C:\\Games\\Old\\..", "a path with a \"..\" part"},
        {&LINUX, "/home/zoe/Games/../..", "a path with a \"..\" part"},
        {&LINUX, "D:\\SteamLibrary\\..\\Other", "a path with a \"..\" part"},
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
    };
    for (const Case& c : cases) {
        auto refusal = recycle_refusal(c.path, *c.rules);
        ASSERT_TRUE(refusal) << c.path;
        EXPECT_EQ(*refusal, "Refusing to move " + *c.refusal + ": " + c.path);
    }
}

TEST(RecycleRules, AllowsFoldersInsideProtectedOnes) {
    const Case cases[] = {
        {&WINDOWS, "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Old Game", std::nullopt},
        {&WINDOWS, "C:\\Users\\Zoë\\AppData\\Local\\Temp\\dl", std::nullopt},
        {&WINDOWS, "D:\\SteamLibrary\\steamapps\\shadercache\\220", std::nullopt},
        {&WINDOWS, "\\\\nas\\games\\Old Game", std::nullopt},
        // A name that merely starts with dots is no parent reference.
        {&WINDOWS, "D:\\Games\\...Old", std::nullopt},
        {&WINDOWS, "C:\\Windows Games", std::nullopt},
        {&LINUX, "/home/zoe/.local/share/Steam/steamapps/common/Old Game", std::nullopt},
        {&LINUX, "D:\\SteamLibrary\\steamapps\\common\\Old Game", std::nullopt},
        // Linux compares bytes: another case is another folder.
        {&LINUX, "/home/Zoe", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(recycle_refusal(c.path, *c.rules), std::nullopt) << c.path;
}

TEST(RecycleRules, AnUnknownSpecialFolderProtectsNothing) {
    // A system that could not name a folder hands an empty path; it must not match every path
    // or none of the rest.
    RecycleRules rules{PathStyle::Windows, {{"", "the Windows folder"}, {"C:\\Windows", "the Windows folder"}}};
    EXPECT_EQ(recycle_refusal("D:\\Games\\Old", rules), std::nullopt);
    EXPECT_EQ(recycle_refusal("C:\\Windows", rules), "Refusing to move the Windows folder: C:\\Windows");
}
