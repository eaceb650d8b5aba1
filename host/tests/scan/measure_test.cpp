/*
 * Measures small folder trees and compares the result with the block counts the filesystem itself
 * reports, so the expected sizes don't depend on how a filesystem allocates. Each test builds its
 * tree in a fixture, opens it as a machine and calls scan::measure_folder. Trouble comes back as
 * text in the measure's problem field, beside whatever could still be counted.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scan/measure.h"
#include "scan_fixture.h"

using namespace stowly;
using stowly::testing::FixtureMachine;

namespace {

// st_blocks counts units of 512 bytes, whatever block size the filesystem uses. lstat describes a
// link itself rather than its target.
std::uint64_t blocks_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

}  // namespace

TEST(MeasureFolder, CountsAllocatedBlocksEachInodeOnceAndNeverFollowsLinks) {
    FixtureMachine fx;
    std::string a = fx.data_file("/g/a.dat", 16);
    std::string b = fx.data_file("/g/sub/deeper/b.dat", 4);
    // Hard links: one inode under three names, counted once.
    ASSERT_EQ(::link(a.c_str(), fx.at("/g/sub/a-again.dat").c_str()), 0);
    ASSERT_EQ(::link(a.c_str(), fx.at("/g/a-third.dat").c_str()), 0);
    // A sparse file of 1 GiB with one written block: it takes that block, not its length.
    std::string sparse = fx.file("/g/sparse.img");
    {
        int fd = ::open(sparse.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // This sets the length to 1 GiB without writing data; the four bytes at 512 MiB then take
        // up one block.
        ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
        ASSERT_EQ(::pwrite(fd, "data", 4, 1LL << 29), 4);
        ::close(fd);
    }
    // Links out of the folder, to a file and to a folder, are not followed.
    fx.data_file("/outside/big.dat", 64);
    fx.link("/g/to-file", fx.at("/outside/big.dat"));
    fx.link("/g/to-folder", fx.at("/outside"));

    // Three names of one inode add a.dat once, which is also why the file count below is 3: a.dat,
    // b.dat and sparse.img.
    std::uint64_t expected = blocks_of(a) + blocks_of(b) + blocks_of(sparse);
    ASSERT_LT(blocks_of(sparse), 1u << 20) << "the test folder's filesystem keeps sparse files sparse";
    auto machine = fx.machine();
    // The hard links lie in different folders, which different workers may list at the same time,
    // so the totals must agree for every thread count.
    for (unsigned threads : {1u, 2u, 4u}) {
        scan::Measure m = scan::measure_folder(*machine, fx.at("/g"), false, threads);
        EXPECT_EQ(m.bytes, expected) << threads << " threads";
        EXPECT_EQ(m.files, 3u) << threads << " threads";
        EXPECT_TRUE(m.problem.empty()) << m.problem;
        EXPECT_TRUE(m.last_modified_ms);
    }
}

TEST(MeasureFolder, ALinkAtTheTopIsFollowedOnlyWhenAsked) {
    FixtureMachine fx;
    std::string target = fx.data_file("/card/compatdata/600/pfx/system.reg", 8);
    fx.link("/home/deck/compatdata/600", fx.at("/card/compatdata/600"));
    auto machine = fx.machine();
    scan::Measure followed = scan::measure_folder(*machine, fx.at("/home/deck/compatdata/600"), true);
    EXPECT_EQ(followed.bytes, blocks_of(target));
    EXPECT_EQ(followed.files, 1u);
    scan::Measure not_followed = scan::measure_folder(*machine, fx.at("/home/deck/compatdata/600"), false);
    // A link that is not followed measures as nothing, and the problem text tells it apart from an
    // empty folder.
    EXPECT_EQ(not_followed.bytes, 0u);
    EXPECT_FALSE(not_followed.problem.empty());
}

TEST(MeasureFolder, AFolderThatCannotBeListedIsReportedNotCounted) {
    // Permission bits don't stop root, so the closed folder would be counted after all.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    FixtureMachine fx;
    std::string readable = fx.data_file("/g/ok/a.dat", 4);
    fx.data_file("/g/closed/b.dat", 4);
    ::chmod(fx.at("/g/closed").c_str(), 0);
    auto machine = fx.machine();
    // Nothing may leave the test between the two chmod calls, or the folder stays closed.
    scan::Measure m = scan::measure_folder(*machine, fx.at("/g"), false, 2);
    ::chmod(fx.at("/g/closed").c_str(), 0755);
    // The readable part still counts, and the problem names the folder that is missing from the
    // total.
    EXPECT_EQ(m.bytes, blocks_of(readable));
    EXPECT_NE(m.problem.find(fx.at("/g/closed")), std::string::npos) << m.problem;
}

TEST(MeasureFolder, AWorkerThatCannotStartIsTheMeasuresProblem) {
    FixtureMachine fx;
    fx.data_file("/g/a.dat", 4);
    auto machine = fx.machine();
    // The last argument replaces the way workers are started. It throws the error std::jthread
    // gives when the system has no thread to spare, and measure_folder must turn that into a
    // problem text instead of letting it escape.
    scan::Measure m =
        scan::measure_folder(*machine, fx.at("/g"), false, 3, nullptr, [](std::function<void()>) -> std::jthread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    EXPECT_NE(m.problem.find("a worker thread could not be started"), std::string::npos) << m.problem;
}
