#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "commands/folder_commands.h"
#include "os/shell.h"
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

// The rules of a system whose own folders all lie inside the test's folder.
RecycleRules rules_inside(const TempDir& dir) {
    return {PathStyle::Linux,
            {{dir.str() + "/Users/zoe", "the home folder"},
             {dir.str() + "/Lib/steamapps/common/Protected", "the Windows folder"},
             {dir.str() + "/Real/steamapps/common/Kept", "the Program Files folder"}},
            {dir.str() + "/Users/zoe/downloads"}};
}

RecycleRequest sized(std::string path, std::uint64_t bytes, std::uint64_t files) {
    return {std::move(path), bytes, files};
}

}  // namespace

TEST(RecyclePath, MovesEachLeftoverShapeWholeToTheTrash) {
    TempDir dir;
    struct Case {
        std::string folder;   // made with one 8-byte file inside
        std::string path;     // as the page sends it
        std::string trashed;  // its name in the trash
    } cases[] = {
        {"Lib/steamapps/common/Old Game", dir.str() + "/Lib/steamapps/common/Old Game", "Old Game"},
        // Separators of either kind, doubled or trailing, name the same folder.
        {"Lib/steamapps/downloading/4242", dir.str() + "/Lib\\steamapps//downloading/4242/", "4242"},
        {"Lib/steamapps/temp/4343", dir.str() + "/Lib/steamapps/temp/4343", "4343"},
        {"Lib/steamapps/shadercache/220", dir.str() + "/Lib/steamapps/shadercache/220", "220"},
        {"Lib/steamapps/workshop/content/440", dir.str() + "/Lib/steamapps/workshop/content/440", "440"},
        {"itch/downloads/old-jam-game", dir.str() + "/itch/downloads/old-jam-game", "old-jam-game"},
        {"Lib/steamapps/compatdata/4444", dir.str() + "/Lib/steamapps/compatdata/4444", "4444"},
        {"Games/Heroic/Prefixes/Retired Game", dir.str() + "/Games/Heroic/Prefixes/Retired Game/", "Retired Game"},
        {"Users/zoe/.var/app/org.example.Game", dir.str() + "/Users/zoe/.var/app/org.example.Game", "org.example.Game"},
        // A link above the library is how Steam itself is often reached on Linux.
        {"Real/steamapps/common/Linked Library Game", dir.str() + "/Linked/steamapps/common/Linked Library Game",
         "Linked Library Game"},
    };
    std::filesystem::create_directory_symlink(dir.path() / "Real", dir.path() / "Linked");
    dir.file("Lib/steamapps/common/Kept/game.exe", "MZ");
    for (const Case& c : cases) {
        dir.file(c.folder + "/save/slot1.sav", "progress");
        auto moved = recycle_path(sized(c.path, 8, 1), rules_inside(dir));
        ASSERT_TRUE(moved.ok()) << c.path << ": " << moved.error();
        EXPECT_EQ(moved.value(), (Json{{"movedTo", "the trash"}}));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / c.folder)) << c.path;
        // Nothing was deleted: the folder and what it held sit in the trash.
        EXPECT_EQ(slurp(trash() / "files" / c.trashed / "save/slot1.sav"), "progress") << c.path;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Lib/steamapps/common/Kept/game.exe"));
    // With the record the desktop needs to put it back, by the one spelling the system was handed.
    std::string info = slurp(trash() / "info/4242.trashinfo");
    EXPECT_NE(info.find("Path=" + dir.str() + "/Lib/steamapps/downloading/4242\n"), std::string::npos) << info;
}

TEST(RecyclePath, ALeftoverTheNativeScanMeasuredIsStillTheOneItSaw) {
    // The native scan counts the blocks a file takes and a hard-linked file once; the figures it
    // showed must let the move go, and figures neither count gives must not.
    TempDir dir;
    std::string path = dir.str() + "/Lib/steamapps/compatdata/4646";
    dir.file("Lib/steamapps/compatdata/4646/pfx/drive_c/users/steamuser/save.dat", "progress");
    std::filesystem::create_hard_link(dir.path() / "Lib/steamapps/compatdata/4646/pfx/drive_c/users/steamuser/save.dat",
                                      dir.path() / "Lib/steamapps/compatdata/4646/pfx/save-link.dat");
    struct stat info {};
    ASSERT_EQ(::stat((path + "/pfx/save-link.dat").c_str(), &info), 0);
    std::uint64_t blocks = static_cast<std::uint64_t>(info.st_blocks) * 512;
    ASSERT_GT(blocks, 16u) << "the test folder's file system stores small files in blocks";

    auto refused = recycle_path(sized(path, blocks + 4096, 1), rules_inside(dir));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("changed since the check"), std::string::npos) << refused.error();
    EXPECT_TRUE(std::filesystem::exists(path));

    auto moved = recycle_path(sized(path, blocks, 1), rules_inside(dir));
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(slurp(trash() / "files/4646/pfx/save-link.dat"), "progress");
}

TEST(RecyclePath, TheSystemRulesLetATestLeftoverGo) {
    TempDir dir;
    dir.file("SteamLibrary/steamapps/common/Old Game/save/slot1.sav", "progress");
    std::string path = dir.str() + "/SteamLibrary/steamapps/common/Old Game";
    auto moved = recycle_path(sized(path, 8, 1));
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(slurp(trash() / "files/Old Game/save/slot1.sav"), "progress");
}

TEST(RecyclePath, DriveLetterPathsGoThroughTheDriveMap) {
    TempDir dir;
    dir.file("drives/D/SteamLibrary/steamapps/downloading/4545/chunk.bin", "x");
    ::setenv("STOWLY_DRIVES", (dir.path() / "drives").c_str(), 1);
    auto moved = recycle_path(sized("D:\\SteamLibrary\\steamapps\\downloading\\4545", 1, 1), rules_inside(dir));
    auto refused_root = recycle_path(sized("D:\\", 0, 0), rules_inside(dir));
    ::unsetenv("STOWLY_DRIVES");
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "drives/D/SteamLibrary/steamapps/downloading/4545"));
    EXPECT_TRUE(std::filesystem::exists(trash() / "files/4545/chunk.bin"));
    EXPECT_EQ(refused_root.error(), "Refusing to move a drive root: D:\\");
}

TEST(RecyclePath, RefusesAndLeavesEverythingInPlace) {
    TempDir dir;
    const std::string d = dir.str();
    dir.file("Lib/steamapps/common/Old Game/save/slot1.sav", "progress");  // 8 bytes in 1 file
    dir.sized_file("Lib/steamapps/common/Big/data.pak", 2'000'000);
    dir.file("Lib/steamapps/common/file.txt", "x");
    dir.file("Lib/steamapps/common/Protected/x", "x");
    dir.file("Games/Old/x", "x");
    dir.file("Users/zoe/downloads/setup/x", "x");
    dir.file("Elsewhere/x", "x");
    dir.file("Real/steamapps/common/Old/x", "x");
    dir.file("Real/steamapps/common/Kept/x", "x");
    dir.file("Other/common/Old/x", "x");
    std::filesystem::create_directory_symlink(d + "/Elsewhere", d + "/Lib/steamapps/common/Linked");
    dir.folder("ByLink");
    std::filesystem::create_directory_symlink(d + "/Real/steamapps", d + "/ByLink/steamapps");
    dir.folder("ByCommonLink/steamapps");
    std::filesystem::create_directory_symlink(d + "/Other/common", d + "/ByCommonLink/steamapps/common");
    // A library reached through a link above it, whose leftover is a protected folder.
    std::filesystem::create_directory_symlink(d + "/Real", d + "/Alias");
    constexpr char NUL_PATH[] = "/Lib/steamapps/common/Old Game\0/../../..";
    const std::string nul(NUL_PATH, sizeof NUL_PATH - 1);

    const std::string old_game = d + "/Lib/steamapps/common/Old Game";
    struct Case {
        RecycleRequest request;
        std::string error;
    } cases[] = {
        // The size the check measured is what ties the move to the check.
        {{old_game, std::nullopt, std::nullopt},
         "Refusing to move " + old_game +
             " without the size the check measured (bytes and files), as nothing shows it is still the folder the "
             "check saw; nothing was moved"},
        {{old_game, 8, std::nullopt},
         "Refusing to move " + old_game +
             " without the size the check measured (bytes and files), as nothing shows it is still the folder the "
             "check saw; nothing was moved"},
        {sized(old_game, 7, 1),
         old_game + " changed since the check: now 8 B in 1 file, then 7 B in 1 file; nothing was moved"},
        {sized(old_game, 8, 2),
         old_game + " changed since the check: now 8 B in 1 file, then 8 B in 2 files; nothing was moved"},
        // Sizes that round alike are told apart by their bytes.
        {sized(d + "/Lib/steamapps/common/Big", 1'999'999, 1),
         d + "/Lib/steamapps/common/Big changed since the check: now 1.91 MB (2,000,000 bytes) in 1 file, then 1.91 MB "
             "(1,999,999 bytes) in 1 file; nothing was moved"},
        // Links inside the library: the leftover itself, or a folder above it.
        {sized(d + "/Lib/steamapps/common/Linked", 1, 1),
         "Refusing to move a link: " + d + "/Lib/steamapps/common/Linked"},
        {sized(d + "/ByLink/steamapps/common/Old", 1, 1), "Refusing to move a folder reached through a link (" + d +
                                                              "/ByLink/steamapps): " + d +
                                                              "/ByLink/steamapps/common/Old"},
        {sized(d + "/ByCommonLink/steamapps/common/Old", 1, 1), "Refusing to move a folder reached through a link (" +
                                                                    d + "/ByCommonLink/steamapps/common): " + d +
                                                                    "/ByCommonLink/steamapps/common/Old"},
        // What the path finally names is asked about too.
        {sized(d + "/Alias/steamapps/common/Kept", 1, 1),
         "Refusing to move the Program Files folder: " + d + "/Real/steamapps/common/Kept"},
        // Only a leftover's shape, and never a protected folder or one that holds it.
        {sized(d + "/Games/Old", 1, 1),
         "Refusing to move a folder that is not one level below a Steam library's steamapps/common, "
         "steamapps/downloading, steamapps/temp, steamapps/shadercache, steamapps/compatdata or "
         "steamapps/workshop/content, Heroic's Heroic/Prefixes, Flatpak's .var/app, or an itch install location's "
         "downloads: " +
             d + "/Games/Old"},
        {sized(d + "/Spare/steamapps/common", 1, 1),
         "Refusing to move a folder that is not one level below a Steam library's steamapps/common, "
         "steamapps/downloading, steamapps/temp, steamapps/shadercache, steamapps/compatdata or "
         "steamapps/workshop/content, Heroic's Heroic/Prefixes, Flatpak's .var/app, or an itch install location's "
         "downloads: " +
             d + "/Spare/steamapps/common"},
        {sized(d + "/Lib/steamapps/common", 1, 1),
         "Refusing to move a folder that holds the Windows folder: " + d + "/Lib/steamapps/common"},
        {sized(d + "/Lib/steamapps/common/Protected", 1, 1),
         "Refusing to move the Windows folder: " + d + "/Lib/steamapps/common/Protected"},
        {sized(d + "/Users", 1, 1), "Refusing to move a folder that holds the home folder: " + d + "/Users"},
        // The user's own Downloads folder is no launcher's, whatever its name.
        {sized(d + "/Users/zoe/downloads/setup", 1, 1),
         "Refusing to move a folder in the user's Downloads folder: " + d + "/Users/zoe/downloads/setup"},
        {sized(d + "/Lib/steamapps/common/Old Game/.", 8, 1),
         "Refusing to move a path with a \".\" part: " + d + "/Lib/steamapps/common/Old Game/."},
        {sized(d + "/Lib/steamapps/common/Old Game/save/..", 8, 1),
         "Refusing to move a path with a \"..\" part: " + d + "/Lib/steamapps/common/Old Game/save/.."},
        // The system would stop reading at a NUL, where the rules saw the rest.
        {sized(d + nul, 8, 1),
         "Refusing to move a path with a control character: " + d + "/Lib/steamapps/common/Old Game\\x00/../../.."},
        {sized(d + "/Lib/steamapps/common/Old\tGame", 8, 1),
         "Refusing to move a path with a control character: " + d + "/Lib/steamapps/common/Old\\x09Game"},
        {sized("Lib/steamapps/common/Old Game", 8, 1),
         "Refusing to move a relative path: Lib/steamapps/common/Old Game"},
        {sized(d + "/Lib/steamapps/common/Missing", 0, 0),
         "Not an existing folder: " + d + "/Lib/steamapps/common/Missing"},
        {sized(d + "/Lib/steamapps/common/file.txt", 1, 1),
         "Not an existing folder: " + d + "/Lib/steamapps/common/file.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recycle_path(c.request, rules_inside(dir)).error(), c.error) << c.request.path;
    for (const char* kept :
         {"Lib/steamapps/common/Old Game/save/slot1.sav", "Lib/steamapps/common/Big/data.pak",
          "Lib/steamapps/common/Protected/x", "Games/Old/x", "Users/zoe/downloads/setup/x", "Elsewhere/x",
          "Real/steamapps/common/Old/x", "Real/steamapps/common/Kept/x", "Other/common/Old/x"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / kept)) << kept;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "Lib/steamapps/common/Linked"));
}

TEST(RecyclePath, TheSystemRulesProtectTheHomeFolderAndWhatHoldsIt) {
    // Asked of the rules alone: no real folder is ever handed to the move.
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home && *home && std::string_view(home) != "/");
    RecycleRules rules = os::recycle_rules();
    std::string parent = std::filesystem::path(home).parent_path().string();
    EXPECT_EQ(recycle_refusal(home, rules), std::string("Refusing to move the home folder: ") + home);
    // A home directly below the root (/root) is held by the root, refused as such.
    EXPECT_EQ(recycle_refusal(parent, rules), parent == "/"
                                                  ? "Refusing to move a drive root: /"
                                                  : "Refusing to move a folder that holds the home folder: " + parent);
}

TEST(ReadableSize, AsThePageShowsSizes) {
    struct Case {
        std::uint64_t bytes, files;
        std::string text;
    } cases[] = {
        {0, 0, "0 B in 0 files"},
        {1023, 1, "1023 B in 1 file"},
        {1536, 2, "1.50 KB in 2 files"},
        {1'288'490'189, 340, "1.20 GB in 340 files"},
        {150ull << 30, 12'345, "150 GB in 12,345 files"},
        {5ull << 40, 2, "5.00 TB in 2 files"},
        {5000ull << 40, 2, "5000 TB in 2 files"},
    };
    for (const Case& c : cases) EXPECT_EQ(readable_size(c.bytes, c.files), c.text) << c.bytes;
}

TEST(OpenFolder, OnlyAnExistingFolderIsHandedOn) {
    TempDir dir;
    dir.file("file.txt");
    EXPECT_EQ(open_folder(dir.str() + "/file.txt").error(), "Not an existing folder: " + dir.str() + "/file.txt");
    EXPECT_EQ(open_folder(dir.str() + "/missing").error(), "Not an existing folder: " + dir.str() + "/missing");
}
