/*
 * Checks path arithmetic on plain strings, a machine read out of a fixture folder, and the parsing
 * of a mount table. The tests with a fixture first lay out files, links and mounts, then call
 * fx.machine(), which writes the collected mount list to disk and opens the same folder as a
 * machine; a mount added after that call would not be in the list. Expected paths mostly go
 * through fx.at(), because the machine answers with real paths under its root.
 */
#include <gtest/gtest.h>

#include "scan/machine.h"
#include "scan_fixture.h"

using namespace stowly;
using stowly::testing::FixtureMachine;

TEST(ScanPaths, JoinParentLeafWithinAndNormalize) {
    EXPECT_EQ(scan::join("/a", "b"), "/a/b");
    // The root already ends in a slash, so a plain "folder + / + name" would give "//b".
    EXPECT_EQ(scan::join("/", "b"), "/b");
    EXPECT_EQ(scan::parent_of("/a/b"), "/a");
    EXPECT_EQ(scan::parent_of("/a"), "/");
    // The root's parent is empty rather than "/" again, so a loop that climbs parent by parent can
    // end.
    EXPECT_EQ(scan::parent_of("/"), "");
    EXPECT_EQ(scan::leaf_of("/a/b c"), "b c");
    struct Within {
        const char* path;
        const char* folder;
        bool within;
    } within[] = {
        {"/home/deck/Games", "/home/deck", true},
        {"/home/deck", "/home/deck", true},
        {"/home/deckard", "/home/deck", false},
        {"/home", "/home/deck", false},
        {"/anything", "/", true},
        {"/a", "", false},
    };
    // A match must end at a path boundary: "/home/deckard" begins with the letters of "/home/deck"
    // but is its sibling. A folder is within itself, and an empty folder name holds nothing.
    for (const Within& c : within)
        EXPECT_EQ(scan::is_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
    struct Normal {
        const char* in;
        const char* out;
    } normal[] = {{"/a//b/./c/../d/", "/a/b/d"}, {"/..", "/"}, {"/", "/"}, {"relative/./x", "relative/./x"}};
    // In the first row the doubled slash, the "." and the trailing slash drop out and ".." takes
    // "c" with it, leaving "/a/b/d". Climbing above the root stays at the root, and a relative
    // path comes back unchanged.
    for (const Normal& c : normal) EXPECT_EQ(scan::normalize(c.in), c.out) << c.in;
}

TEST(RootedMachine, ReadsTheRealMachinesPathsUnderItsRootAndFollowsLinksThere) {
    FixtureMachine fx;
    fx.file("/home/deck/.local/share/Steam/steamapps/x.acf", "manifest");
    // Links written for the real machine: absolute to /home/deck, and relative.
    fx.link("/home/deck/.steam/steam", "/home/deck/.local/share/Steam");
    // A relative target counts from the link's own folder, so this leads to .steam/steam, which is
    // itself a link.
    fx.link("/home/deck/.steam/root", "steam");
    fx.link("/home/deck/loop", "/home/deck/loop");
    auto m = fx.machine();
    EXPECT_EQ(m->home(), fx.home());
    EXPECT_EQ(m->place("/run/media"), fx.at("/run/media"));
    EXPECT_EQ(m->place(fx.at("/run/media")), fx.at("/run/media")) << "a path already under the root stays";
    EXPECT_EQ(m->place("/"), fx.root());
    // Two links in a row: .steam/root gives .steam/steam, whose absolute target
    // /home/deck/.local/share/Steam must be looked up under the fixture root, not on the computer
    // running the test. The rest of the path, steamapps, is then added.
    EXPECT_EQ(m->resolve(fx.at("/home/deck/.steam/root/steamapps")), fx.at("/home/deck/.local/share/Steam/steamapps"));
    EXPECT_EQ(m->resolve(fx.at("/home/deck/.steam/../.steam/steam")), fx.at("/home/deck/.local/share/Steam"));
    EXPECT_EQ(m->resolve(fx.at("/home/deck/missing")), std::nullopt);
    EXPECT_EQ(m->resolve(fx.at("/home/deck/loop")), std::nullopt) << "a link to itself ends";
    auto text = m->read_file("/home/deck/.steam/steam/steamapps/x.acf", 100);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(text.value(), "manifest");
    // The flag decides whether a link is followed: false describes the link itself, true the
    // folder it leads to.
    EXPECT_EQ(m->stat(fx.at("/home/deck/.steam/steam"), false).kind, scan::Kind::Link);
    EXPECT_EQ(m->stat(fx.at("/home/deck/.steam/steam"), true).kind, scan::Kind::Folder);
    EXPECT_EQ(m->env("HOME"), fx.home());
    EXPECT_EQ(m->env("XDG_DATA_HOME"), std::nullopt) << "the user's own settings never reach a sample";
}

TEST(RootedMachine, ReadsItsMountListFromMountsTsv) {
    FixtureMachine fx;
    fx.mount("/run/media/deck/SDCARD", "SDCARD", "5555-6666", true);
    auto m = fx.machine();
    auto mounts = m->mounts();
    // The fixture's constructor already lists the root as a fixed mount, so one call to fx.mount()
    // makes two, kept in the order they were written.
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].point, fx.root());
    EXPECT_FALSE(mounts[0].removable);
    EXPECT_EQ(mounts[1].point, fx.at("/run/media/deck/SDCARD"));
    EXPECT_EQ(mounts[1].label, "SDCARD");
    EXPECT_EQ(mounts[1].uuid, "5555-6666");
    EXPECT_TRUE(mounts[1].removable);
    // The sizes are those FixtureMachine::mount() writes for each mount; both are too large for 32
    // bits.
    EXPECT_EQ(mounts[1].total, 64000000000u);
    EXPECT_EQ(mounts[1].free, 32000000000u);
}

TEST(RootedMachine, ReadsOnlyFilesOnADiskWithinTheLimit) {
    FixtureMachine fx;
    fx.file("/f", "0123456789");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
    // read has to refuse it instead of hanging.
    ASSERT_EQ(::mkfifo(fx.at("/pipe").c_str(), 0600), 0);
    auto m = fx.machine();
    // With a limit of 4, five of the ten bytes come back, so a result longer than the limit means
    // the file was too big.
    EXPECT_EQ(m->read_file(fx.at("/f"), 4).value(), "01234") << "one byte past the limit tells it was passed";
    auto pipe = m->read_file(fx.at("/pipe"), 100);
    ASSERT_FALSE(pipe);
    EXPECT_NE(pipe.error().find("not a file on a disk"), std::string::npos);
    auto missing = m->read_file(fx.at("/nope"), 100);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find(fx.at("/nope")), std::string::npos);
}

TEST(FindEntry, MatchesANameWithoutRegardToCasePreferringTheExactSpelling) {
    FixtureMachine fx;
    fx.folder("/s/SteamApps");
    fx.folder("/t/steamapps");
    // Both spellings now lie side by side in /t, so the exact one must win whatever order the
    // folder is listed in.
    fx.folder("/t/SteamApps");
    auto m = fx.machine();
    EXPECT_EQ(scan::find_entry(*m, fx.at("/s"), "steamapps"), fx.at("/s/SteamApps"));
    EXPECT_EQ(scan::find_entry(*m, fx.at("/t"), "steamapps"), fx.at("/t/steamapps"));
    EXPECT_EQ(scan::find_entry(*m, fx.at("/s"), "common"), std::nullopt);
}

TEST(MountInfo, KeepsStorageFilesystemsOnceWithTheirEscapesDecoded) {
    const std::string text =
        "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
        "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
        "25 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "26 25 0:23 / /run rw - tmpfs tmpfs rw\n"
        "30 25 259:3 /@home /home rw shared:5 master:1 - btrfs /dev/nvme0n1p3 rw,compress=zstd\n"
        "31 25 7:1 / /snap/core/100 ro - squashfs /dev/loop1 ro\n"
        "32 25 0:40 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
        "40 26 179:1 / /run/media/deck/My\\040Card rw - exfat /dev/mmcblk0p1 rw\n"
        "41 25 259:3 /@home /home rw - btrfs /dev/nvme0n1p3 rw\n"
        "broken line\n";
    auto lines = scan::storage_mount_lines(text);
    std::vector<std::tuple<std::string, std::string, std::string>> got;
    for (const scan::MountLine& line : lines) got.emplace_back(line.point, line.type, line.source);
    // The second /home is dropped as a repeat, "\040" becomes a space, and the broken line is
    // skipped without losing the others. The squashfs image is left out although its source is a
    // device.
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, std::string, std::string>>{
                       {"/", "ext4", "/dev/nvme0n1p2"},
                       {"/home", "btrfs", "/dev/nvme0n1p3"},
                       {"/run/media/deck/My Card", "exfat", "/dev/mmcblk0p1"},
                   }));
}
