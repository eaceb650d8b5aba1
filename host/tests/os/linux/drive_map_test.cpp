#include <gtest/gtest.h>

#include "os/linux/drive_map.h"

using stowly::os::map_drive_path;

TEST(DriveMap, ReadsDriveLetterPathsFromTheDrivesFolder) {
    struct Case {
        const char* path;
        const char* root;
        const char* mapped;
    } cases[] = {
        {R"(D:\Games\Hades\cover.jpg)", "/pc/drives", "/pc/drives/D/Games/Hades/cover.jpg"},
        {R"(c:\Program Files (x86)\Steam)", "/pc/drives/", "/pc/drives/C/Program Files (x86)/Steam"},
        {"E:/Mixed\\seps", "/pc", "/pc/E/Mixed/seps"},
        {"D:", "/pc", "/pc/D"},
        {R"(D:\)", "/pc", "/pc/D/"},
        // Not drive paths, or no drives folder: only the separators change.
        {"/home/me/games", "/pc", "/home/me/games"},
        {R"(/home/me/Lib\steamapps\common)", "/pc", "/home/me/Lib/steamapps/common"},
        {R"(/home/me/Lib\steamapps)", "", "/home/me/Lib/steamapps"},
        {"D:relative", "/pc", "D:relative"},
        {R"(D:\Games)", "", "D:/Games"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_drive_path(c.path, c.root), c.mapped) << c.path;
}
