#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "commands/folder_commands.h"
#include "stand_ins.h"

using namespace stowly;
using stowly::testing::TempDir;

namespace {

// The trash of this test program: scheme_handlers.cpp points XDG_DATA_HOME at a temporary
// folder on the same file system as the test folders, so GIO uses the home trash there.
std::filesystem::path trash() { return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash"; }

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(RecyclePath, MovesTheFolderWholeToTheTrash) {
    TempDir dir;
    dir.file("SteamLibrary/steamapps/common/Old Game/save/slot1.sav", "progress");
    dir.file("SteamLibrary/steamapps/common/Kept/game.exe", "MZ");
    std::string path = dir.str() + "/SteamLibrary/steamapps/common/Old Game";

    auto moved = recycle_path(path);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved.value(), (Json{{"movedTo", "the trash"}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "SteamLibrary/steamapps/common/Kept/game.exe"));
    // Nothing was deleted: the folder and what it held sit in the trash, with the record the
    // desktop needs to put it back.
    EXPECT_EQ(slurp(trash() / "files/Old Game/save/slot1.sav"), "progress");
    std::string info = slurp(trash() / "info/Old Game.trashinfo");
    EXPECT_NE(info.find("Path=" + dir.str() + "/SteamLibrary/steamapps/common/Old%20Game"), std::string::npos) << info;
}

TEST(RecyclePath, DriveLetterPathsGoThroughTheDriveMap) {
    TempDir dir;
    dir.file("drives/D/SteamLibrary/steamapps/downloading/4242/chunk.bin", "x");
    ::setenv("STOWLY_DRIVES", (dir.path() / "drives").c_str(), 1);
    auto moved = recycle_path("D:\\SteamLibrary\\steamapps\\downloading\\4242");
    auto refused_root = recycle_path("D:\\");
    ::unsetenv("STOWLY_DRIVES");
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "drives/D/SteamLibrary/steamapps/downloading/4242"));
    EXPECT_TRUE(std::filesystem::exists(trash() / "files/4242/chunk.bin"));
    EXPECT_EQ(refused_root.error(), "Refusing to move a drive root: D:\\");
}

TEST(RecyclePath, RefusesAndLeavesEverythingInPlace) {
    TempDir dir;
    dir.file("Games/file.txt", "x");
    dir.folder("Games/Old");
    dir.folder("Home");
    std::filesystem::create_directory_symlink(dir.path() / "Home", dir.path() / "Games/Link to home");
    RecycleRules rules{PathStyle::Linux, {{dir.str() + "/Home", "the home folder"}}};
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.str() + "/Games/missing", "Not an existing folder: " + dir.str() + "/Games/missing"},
        {dir.str() + "/Games/file.txt", "Not an existing folder: " + dir.str() + "/Games/file.txt"},
        {dir.str() + "/Home", "Refusing to move the home folder: " + dir.str() + "/Home"},
        // Another spelling of a protected folder is refused by what it finally names.
        {dir.str() + "/Games/Link to home", "Refusing to move the home folder: " + dir.str() + "/Home"},
        {dir.str() + "/Games/Old/../Old",
         "Refusing to move a path with a \"..\" part: " + dir.str() + "/Games/Old/../Old"},
        {"Games/Old", "Refusing to move a relative path: Games/Old"},
    };
    for (const Case& c : cases) EXPECT_EQ(recycle_path(c.path, rules).error(), c.error) << c.path;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Games/Old"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Games/file.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "Games/Link to home"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Home"));
}

TEST(RecyclePath, TheSystemRulesProtectTheHomeFolder) {
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home && *home);
    EXPECT_EQ(recycle_path(home).error(), std::string("Refusing to move the home folder: ") + home);
}

TEST(OpenFolder, OnlyAnExistingFolderIsHandedOn) {
    TempDir dir;
    dir.file("file.txt");
    EXPECT_EQ(open_folder(dir.str() + "/file.txt").error(), "Not an existing folder: " + dir.str() + "/file.txt");
    EXPECT_EQ(open_folder(dir.str() + "/missing").error(), "Not an existing folder: " + dir.str() + "/missing");
}
