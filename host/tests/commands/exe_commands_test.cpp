#include <gtest/gtest.h>

#include "commands/exe_commands.h"
#include "pe_fixture.h"
#include "png_check.h"
#include "stand_ins.h"

using namespace stowly;
using stowly::testing::StandIns;
using stowly::testing::TempDir;

namespace {

std::vector<std::string> names_of(const std::vector<ExeEntry>& entries) {
    std::vector<std::string> names;
    for (const ExeEntry& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace

TEST(ListExes, LeavesOutInstallersRedistributablesAndCrashHandlers) {
    TempDir dir;
    dir.sized_file("Game/Game.exe", 50'000'000);
    dir.sized_file("Game/GameSetup.exe", 80'000'000);
    dir.sized_file("Game/UnityCrashHandler64.exe", 1'000'000);
    dir.sized_file("Game/_CommonRedist/vc_redist.x64.exe", 20'000'000);
    std::string game = dir.str() + "/Game";
    auto found = list_exes(game);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Game.exe");
    EXPECT_EQ(found[0].path, game + "/Game.exe");
    EXPECT_EQ(found[0].bytes, 50'000'000u);
    Json json = to_json(found);
    EXPECT_EQ(json[0]["name"], "Game.exe");
    EXPECT_EQ(json[0]["path"], game + "/Game.exe");
    EXPECT_EQ(json[0]["bytes"], 50'000'000u);
}

TEST(ListExes, TheExtensionIsExeInAnyCaseOfAToZ) {
    struct Case {
        const char* name;
        bool offered;
    } cases[] = {
        {"TOOL.EXE", true},
        {"tool.Exe", true},
        {"tool.exe.bak", false},
        {"tool.com", false},
        {".exe", false},
        {"game", false},
        {"Updater.exe", false},
        {"GAME_BE.exe", true},
        {"BattlEye_Launcher.exe", false},
        {"\xC3\x84PFEL.EXE", true},
        {"INSTALL\xC3\x84.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_game_exe_name(c.name), c.offered) << c.name;
}

TEST(ListExes, DepthThreeIsSearchedAndDepthFourIsNot) {
    TempDir dir;
    dir.sized_file("g/1/2/3/three.exe", 10);
    dir.sized_file("g/1/2/3/4/four.exe", 20);
    EXPECT_EQ(names_of(list_exes(dir.str() + "/g")), std::vector<std::string>{"three.exe"});
}

TEST(ListExes, ExcludedFoldersAreNotEnteredUnlessGivenAsThePath) {
    TempDir dir;
    dir.sized_file("g/ENGINE/Binaries/tool.exe", 10);
    dir.sized_file("g/engine/x.exe", 10);
    dir.sized_file("g/Support/helper.exe", 10);
    dir.sized_file("g/Bin/Game-Win64.exe", 30);
    EXPECT_EQ(names_of(list_exes(dir.str() + "/g")), std::vector<std::string>{"Game-Win64.exe"});
    EXPECT_EQ(names_of(list_exes(dir.str() + "/g/ENGINE")), std::vector<std::string>{"tool.exe"});
}

TEST(ListExes, LinksAreNotFollowedAndMissingFoldersGiveNothing) {
    TempDir dir, other;
    other.sized_file("elsewhere.exe", 10);
    dir.sized_file("g/real.exe", 5);
    std::filesystem::create_directory_symlink(other.path(), dir.path() / "g" / "linked");
    std::filesystem::create_symlink(other.path() / "elsewhere.exe", dir.path() / "g" / "alias.exe");
    EXPECT_EQ(names_of(list_exes(dir.str() + "/g")), std::vector<std::string>{"real.exe"});
    EXPECT_TRUE(list_exes(dir.str() + "/missing").empty());
}

TEST(ListExes, TheFortyLargestWithTiesInWalkOrder) {
    std::vector<ExeEntry> entries;
    for (int i = 0; i < 41; ++i)
        entries.push_back({"e" + std::to_string(i) + ".exe", "", static_cast<std::uint64_t>(i % 3)});
    keep_largest(entries, EXE_MAX_ENTRIES);
    ASSERT_EQ(entries.size(), 40u);
    // Size 2 (e2, e5 … e38), then size 1 (e1 … e40), then size 0 (e0 … e39) of which the
    // last found, e39, is cut.
    std::vector<std::string> expected;
    for (int rest : {2, 1, 0})
        for (int i = rest; i < 41; i += 3) expected.push_back("e" + std::to_string(i) + ".exe");
    expected.pop_back();
    EXPECT_EQ(names_of(entries), expected);

    TempDir dir;
    for (int i = 0; i < 41; ++i) dir.sized_file("g/d" + std::to_string(i) + "/x" + std::to_string(i) + ".exe", 100 + i);
    auto found = list_exes(dir.str() + "/g");
    ASSERT_EQ(found.size(), 40u);
    EXPECT_EQ(found.front().bytes, 140u);
    EXPECT_EQ(found.back().bytes, 101u);
}

namespace {

// Three images of one icon, each its own colour: 16 pixels red with a clear top-left
// corner, 48 pixels green in a palette, 256 pixels blue stored as PNG.
std::string three_image_exe() {
    using namespace stowly::testing;
    std::string red_row;
    for (int x = 0; x < 16; ++x) red_row += std::string("\0\0\xff\0", 4);
    std::vector<std::string> mask(16, std::string(16, '0'));
    mask[0][0] = '1';
    std::string green_row(48, '\1');
    return executable({{RT_GROUP_ICON, 1, icon_group({{16, 32, 1}, {48, 8, 2}, {256, 32, 3}})},
                       {RT_ICON, 1, icon_bitmap(16, 32, {}, std::vector<std::string>(16, red_row), mask)},
                       {RT_ICON, 2,
                        icon_bitmap(48, 8, {std::string(4, '\0'), std::string("\0\xff\0\0", 4)},
                                    std::vector<std::string>(48, green_row), {})},
                       {RT_ICON, 3, solid_png(256, 0x0000ffff)}});
}

}  // namespace

TEST(ExeIcon, DrawsTheBestStoredImageAtTheAskedSize) {
    TempDir dir;
    std::string exe = dir.file("Tom's Games/game.exe", three_image_exe()).string();
    std::filesystem::create_symlink(exe, dir.path() / "link.exe");
    struct Case {
        std::optional<std::uint64_t> size;
        int edge;
        std::string centre, corner;
    } cases[] = {
        {8, 16, "ff0000ff", "ff000000"},              // clamped up to 16: the red image as stored, mask kept
        {16, 16, "ff0000ff", "ff000000"},             //
        {32, 32, "00ff00ff", "00ff00ff"},             // the green image, shrunk
        {std::nullopt, 128, "0000ffff", "0000ffff"},  // the blue PNG, shrunk
        {1000, 256, "0000ffff", "0000ffff"},          // clamped down to 256: the PNG as stored
    };
    for (const std::string& path : {exe, dir.str() + "/link.exe"}) {
        for (const Case& c : cases) {
            auto icon = exe_icon(path, c.size);
            ASSERT_TRUE(icon.ok()) << icon.error();
            auto picture = stowly::testing::picture_of_data_url(icon.value());
            ASSERT_TRUE(picture) << icon.value().substr(0, 40);
            EXPECT_EQ(picture->width, c.edge);
            EXPECT_EQ(picture->height, c.edge);
            EXPECT_EQ(picture->at(c.edge / 2, c.edge / 2), c.centre) << c.edge;
            EXPECT_EQ(picture->at(0, 0), c.corner) << c.edge;
        }
    }
}

TEST(ExeIcon, NotAFileAndFilesWithoutAnIcon) {
    TempDir dir;
    std::string folder = dir.folder("Games").string();
    std::string broken_png = stowly::testing::executable(
        {{stowly::testing::RT_GROUP_ICON, 1, stowly::testing::icon_group({{32, 32, 1}})},
         {stowly::testing::RT_ICON, 1, "\x89PNG\r\n\x1a\n but the rest is not a picture at all"}});
    EXPECT_EQ(exe_icon(folder, std::nullopt).error(), folder + ": not a file");
    EXPECT_EQ(exe_icon(folder + "/none.exe", 32).error(), folder + "/none.exe: not a file");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"notes.txt", "plain text"},
        {"empty.exe", ""},
        {"plain.exe", stowly::testing::executable({})},
        {"broken.exe", broken_png},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.name, c.bytes).string();
        EXPECT_EQ(exe_icon(path, 32).error(), "no icon") << c.name;
    }
}

TEST(ExeIcon, APngClaimingAHugeSizeIsNeverDecoded) {
    using namespace stowly::testing;
    // A real 1-pixel PNG whose header then claims 16000 pixels a side: decoded, it would make
    // a gigabyte of pixels before failing. The bitmap beside it is drawn instead.
    std::string huge = solid_png(1, 0xff0000ff);
    for (int at : {16, 20}) put32(huge, at, 0x803e0000);  // 16000, big-endian
    TempDir dir;
    std::string with_fallback =
        dir.file("game.exe", executable({{RT_GROUP_ICON, 1, icon_group({{256, 32, 1}, {32, 32, 2}})},
                                         {RT_ICON, 1, huge},
                                         {RT_ICON, 2, solid_bitmap(32, std::string("\0\xff\0\xff", 4))}}))
            .string();
    auto icon = exe_icon(with_fallback, 128);
    ASSERT_TRUE(icon.ok()) << icon.error();
    auto picture = picture_of_data_url(icon.value());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->at(64, 64), "00ff00ff");

    std::string alone =
        dir.file("alone.exe", executable({{RT_GROUP_ICON, 1, icon_group({{256, 32, 1}})}, {RT_ICON, 1, huge}}))
            .string();
    EXPECT_EQ(exe_icon(alone, 128).error(), "no icon");
}
