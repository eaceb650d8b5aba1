#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <system_error>
#include <thread>

#include "commands/fs_commands.h"
#include "stand_ins.h"

using namespace stowly;
using stowly::testing::TempDir;

namespace {

void set_mtime(const std::filesystem::path& path, std::time_t seconds, long nanoseconds = 0) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

TEST(ListDir, FoldersAndFilesSortedWithLinksHidden) {
    TempDir dir;
    dir.file("b");
    dir.file("A");
    dir.file("Zeta.txt");
    dir.folder("saves");
    dir.folder("Bin");
    std::filesystem::create_directory_symlink(dir.path() / "saves", dir.path() / "link-to-folder");
    std::filesystem::create_symlink(dir.path() / "b", dir.path() / "link-to-file");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    dir.file(std::string("bad-\xFF-name"));

    auto listing = list_dir(dir.str());
    ASSERT_TRUE(listing.ok()) << listing.error();
    EXPECT_EQ(listing->dirs, (std::vector<std::string>{"Bin", "saves"}));
    EXPECT_EQ(listing->files, (std::vector<std::string>{"A", "b", "bad-\xEF\xBF\xBD-name", "Zeta.txt"}));
}

TEST(ListDir, AFileOrAMissingPathAnswersThePathAsSentAndTheSystemError) {
    TempDir dir;
    std::string file = dir.file("plain.txt").string();
    struct Case {
        std::string path, error;
    } cases[] = {
        {file, file + ": Not a directory (os error 20)"},
        {dir.str() + "/missing/./", dir.str() + "/missing/./: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        auto listing = list_dir(c.path);
        ASSERT_FALSE(listing.ok());
        EXPECT_EQ(listing.error(), c.error);
    }
}

TEST(ListDir, AFolderOnAnotherFileSystemCountsAsALink) {
    struct stat root, proc;
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a separate mount here";
    auto listing = list_dir("/");
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(std::count(listing->dirs.begin(), listing->dirs.end(), "proc"), 0);
    EXPECT_EQ(std::count(listing->files.begin(), listing->files.end(), "proc"), 0);
}

TEST(ReadText, LimitIsCheckedBeforeReadingAndExactlyTheLimitIsRead) {
    TempDir dir;
    std::string at_limit = dir.sized_file("at.json", TEXT_LIMIT).string();
    std::string over = dir.sized_file("over.json", TEXT_LIMIT + 1).string();
    auto text = read_text(at_limit);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text->size(), TEXT_LIMIT);
    auto refused = read_text(over);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), over + ": file too large to be a manifest");
}

TEST(ReadText, KeepsTheByteOrderMarkAndReplacesInvalidBytes) {
    TempDir dir;
    EXPECT_EQ(read_text(dir.file("bom.acf", "\xEF\xBB\xBF{\"a\":1}").string()).value(), "\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(read_text(dir.file("bad.acf", "Caf\xE9 \xFF!").string()).value(), "Caf\xEF\xBF\xBD \xEF\xBF\xBD!");
}

TEST(ReadText, FailuresNameThePathAsSent) {
    TempDir dir;
    dir.folder("folder");
    struct Case {
        std::string path, error;
    } cases[] = {
        {dir.str() + "/folder", dir.str() + "/folder: Is a directory (os error 21)"},
        {dir.str() + "//nothing.txt", dir.str() + "//nothing.txt: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.path).error(), c.error);
        EXPECT_EQ(read_image(c.path).error(), c.error);
    }
}

TEST(ReadText, APipeOrADeviceAnswersAtOnceAndIsNeverRead) {
    TempDir dir;
    std::string fifo = (dir.path() / "manifest.acf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
    } cases[] = {{fifo},
                 {"/dev/null"},
                 {"/dev/zero"},
                 {"\\\\.\\pipe\\stowly"},
                 {"//./pipe/stowly"},
                 {"\\\\?\\GLOBALROOT\\Device\\Null"},
                 {"\\\\server\\PIPE\\x"}};
    for (const Case& c : cases) {
        for (auto read : {read_text, read_image}) {
            SCOPED_TRACE(c.path);
            // A read that waited for a writer would hold this thread for ever; the test gives up
            // after a while and writes to the pipe itself, so that it ends either way.
            auto answer = std::async(std::launch::async, [&] { return read(c.path); });
            if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the read waits for a writer";
                int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
            Result<std::string> result = answer.get();
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.path + ": not a file on a disk (a pipe or a device), so it is not read");
        }
    }
}

TEST(ReadText, LongFormDrivesAndSharesAreFilePaths) {
    for (const char* path : {"\\\\?\\C:\\Games\\a.acf", "\\\\?\\UNC\\server\\share\\a.acf", "\\\\server\\pipes\\a.acf",
                             "\\\\pipe\\share\\a.acf"}) {
        Result<std::string> result = read_text(path);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().find("not a file on a disk"), std::string::npos) << result.error();
    }
}

TEST(ReadImage, TypedByExtensionAndEncodedWhole) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes, url;
    } cases[] = {
        {"cover.PNG", "\x89PNG", "data:image/png;base64,iVBORw=="},
        {".png", "abc", "data:image/jpeg;base64,YWJj"},
        {"cover.jpeg", "ab", "data:image/jpeg;base64,YWI="},
        {"cover.bmp", "a", "data:image/jpeg;base64,YQ=="},
        {"empty", "", "data:image/jpeg;base64,"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_image(dir.file(c.name, c.bytes).string()).value(), c.url) << c.name;
}

TEST(ReadImage, LimitIsEightMebibytes) {
    TempDir dir;
    EXPECT_TRUE(read_image(dir.sized_file("at.png", IMAGE_LIMIT).string()).ok());
    std::string over = dir.sized_file("over.png", IMAGE_LIMIT + 1).string();
    EXPECT_EQ(read_image(over).error(), over + ": image too large");
}

TEST(MeasureDir, CountsFilesSizesAndNewestTimeWithoutFollowingLinks) {
    TempDir dir, elsewhere;
    set_mtime(dir.file("game/a.pak", std::string(1000, 'a')), 1'700'000'000, 123'999'999);
    set_mtime(dir.file("game/data/deep/b.pak", std::string(24, 'b')), 1'600'000'000);
    dir.folder("game/empty");
    elsewhere.file("outside.bin", std::string(5000, 'x'));
    std::filesystem::create_directory_symlink(elsewhere.path(), dir.path() / "game" / "linked");
    std::filesystem::create_symlink(elsewhere.path() / "outside.bin", dir.path() / "game" / "file-link");

    DirMeasure m = measure_dir((dir.path() / "game").string()).value();
    EXPECT_EQ(m.bytes, 1024u);
    EXPECT_EQ(m.files, 2u);
    EXPECT_EQ(m.last_modified_ms, 1'700'000'000'123);

    // A link given as the path leads to its target.
    DirMeasure through_link = measure_dir((dir.path() / "game" / "linked").string()).value();
    EXPECT_EQ(through_link.bytes, 5000u);
    EXPECT_EQ(through_link.files, 1u);
}

TEST(MeasureDir, MissingFolderAndFilesFrom1969) {
    TempDir dir;
    DirMeasure missing = measure_dir(dir.str() + "/nope").value();
    EXPECT_EQ(missing.bytes, 0u);
    EXPECT_EQ(missing.files, 0u);
    EXPECT_EQ(missing.last_modified_ms, std::nullopt);
    EXPECT_EQ(to_json(missing).dump(), R"({"bytes":0,"files":0,"lastModifiedMs":null})");

    set_mtime(dir.file("old/ancient.dat", "xyz"), -86400);
    DirMeasure old = measure_dir(dir.str() + "/old").value();
    EXPECT_EQ(old.files, 1u);
    EXPECT_EQ(old.bytes, 3u);
    EXPECT_EQ(old.last_modified_ms, std::nullopt);
}

TEST(MeasureDir, UnreadableFoldersAreLeftOut) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempDir dir;
    dir.file("t/ok.bin", "12345");
    dir.file("t/locked/hidden.bin", "123");
    std::filesystem::permissions(dir.path() / "t" / "locked", std::filesystem::perms::none);
    DirMeasure m = measure_dir(dir.str() + "/t").value();
    std::filesystem::permissions(dir.path() / "t" / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(m.files, 1u);
    EXPECT_EQ(m.bytes, 5u);
}

TEST(MeasureDir, TheSameTotalsOnAnyNumberOfThreads) {
    TempDir dir;
    std::uint64_t bytes = 0;
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b) {
            std::string content(static_cast<std::size_t>(a * 13 + b), 'x');
            auto file = dir.file("t/" + std::to_string(a) + "/" + std::to_string(b) + "/f.bin", content);
            set_mtime(file, 1'000'000'000 + a * 100 + b);
            bytes += content.size();
        }
    for (unsigned threads : {1u, 2u, 4u, 7u}) {
        DirMeasure m = measure_dir(dir.str() + "/t", threads).value();
        EXPECT_EQ(m.files, 144u) << threads;
        EXPECT_EQ(m.bytes, bytes) << threads;
        EXPECT_EQ(m.last_modified_ms, (1'000'000'000LL + 11 * 100 + 11) * 1000) << threads;
    }
}

TEST(MeasureDir, AThreadThatCannotBeStartedIsAnErrorNotAHang) {
    TempDir dir;
    for (int i = 0; i < 20; ++i) dir.file("t/" + std::to_string(i) + "/f.bin", "12");
    // The first helper starts; the system refuses the second, as it does when out of threads.
    auto refuse_second = [started = 0](std::function<void()> body) mutable {
        if (++started == 2) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::jthread(std::move(body));
    };
    auto answer = std::make_shared<std::promise<Result<DirMeasure>>>();
    std::future<Result<DirMeasure>> measured = answer->get_future();
    std::thread([answer, path = dir.str() + "/t", refuse_second] {
        answer->set_value(measure_dir(path, 4, refuse_second));
    }).detach();
    ASSERT_EQ(measured.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the walk never ended";
    Result<DirMeasure> result = measured.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("cannot measure " + dir.str() + "/t: a worker thread could not be started (", 0), 0u)
        << result.error();
}

TEST(MeasureDirs, EachFolderIsToldItsOwnTotalsOnceInTheOrderGiven) {
    TempDir dir;
    // Folders of very different sizes, so that later ones finish before earlier ones; one given
    // twice, one inside another, one missing and one a link to another.
    for (int i = 0; i < 40; ++i) dir.file("big/" + std::to_string(i % 8) + "/" + std::to_string(i) + ".bin", "1234");
    dir.file("small/a.bin", "12");
    dir.file("big/3/inner/c.bin", "123");
    std::filesystem::create_directory_symlink(dir.path() / "small", dir.path() / "linked");
    const std::vector<std::string> paths = {dir.str() + "/big",   dir.str() + "/small", dir.str() + "/nope",
                                            dir.str() + "/small", dir.str() + "/big/3", dir.str() + "/linked"};
    for (unsigned threads : {1u, 3u, 8u}) {
        std::vector<std::size_t> order;
        std::vector<DirMeasure> told(paths.size());
        ASSERT_TRUE(measure_dirs(
                        paths,
                        [&](std::size_t i, const DirMeasure& m) {
                            order.push_back(i);
                            told[i] = m;
                        },
                        threads)
                        .ok());
        ASSERT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << threads;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            DirMeasure alone = measure_dir(paths[i]).value();
            EXPECT_EQ(told[i].bytes, alone.bytes) << threads << " " << paths[i];
            EXPECT_EQ(told[i].files, alone.files) << threads << " " << paths[i];
            EXPECT_EQ(told[i].newest_ticks, alone.newest_ticks) << threads << " " << paths[i];
        }
        EXPECT_EQ(told[0].files, 41u);
        EXPECT_EQ(told[4].files, 6u);
        EXPECT_EQ(told[5].bytes, 2u);
    }
    bool called = false;
    EXPECT_TRUE(measure_dirs({}, [&](std::size_t, const DirMeasure&) { called = true; }).ok());
    EXPECT_FALSE(called);
}

TEST(MeasureDirs, AStopEndsTheWalkAndTellsNothingAfterIt) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 30; ++i) {
        dir.file("g" + std::to_string(i) + "/f.bin", "1");
        paths.push_back(dir.str() + "/g" + std::to_string(i));
    }
    std::atomic<int> asked{0};
    std::vector<std::size_t> told;
    std::mutex lock;
    auto result = measure_dirs(
        paths,
        [&](std::size_t i, const DirMeasure&) {
            std::lock_guard guard(lock);
            told.push_back(i);
        },
        4, start_thread, [&] { return ++asked > 10; });
    ASSERT_TRUE(result.ok());
    EXPECT_LT(told.size(), paths.size());
    for (std::size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], i);
}
