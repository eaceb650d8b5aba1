/*
 * Checks how the host measures a scan report that came back unmeasured, and how it tells which
 * game folders have a program running. The measuring tests build a small folder tree and a report
 * naming it, pass the report through fill_measures, and compare the filled JSON and the progress
 * lines with exact text. Two more tests read nice values and I/O classes from the kernel while the
 * measuring threads or a started program are still alive, since an ended one has none to read. The
 * time zone belongs to the whole process, so the test that needs a known one sets it through a
 * scope object.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "commands/process_commands.h"
#include "commands/scan_runner.h"
#include "core/json.h"
#include "os/process.h"
#include "stand_ins.h"
#include "support/file_time.h"

using namespace stowly;
using stowly::testing::read_all;
using stowly::testing::StandIns;
using stowly::testing::TempDir;
using stowly::testing::within;

namespace {

// ioprio_get packs the class above the low 13 bits of its answer. Idle comes back as 3 << 13 =
// 24576, and 24576 >> 13 is 3 again.
constexpr int IOPRIO_CLASS_SHIFT = 13;
constexpr int IOPRIO_CLASS_IDLE = 3;

struct Priorities {
    int nice;
    int io_class;
};

// Linux keeps the nice value and I/O class per thread, so the id may be a thread's as well as a
// process's, and 0 means the calling thread. This lets a measuring thread report on itself.
Priorities priorities_of(pid_t who) {
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(who));
    // The 1 is IOPRIO_WHO_PROCESS: the id names one process or thread, not a group or a user.
    // glibc has no wrapper for this call.
    long io = ::syscall(SYS_ioprio_get, 1, who);
    return {nice, static_cast<int>(io >> IOPRIO_CLASS_SHIFT)};
}

// The nice value as /proc shows it: the 19th field of stat, after the name in parentheses.
int nice_in_proc(pid_t pid) {
    // The name may itself hold spaces and parentheses, so the last closing one is searched for.
    // Two characters after it starts field 3, the state letter.
    std::string stat = read_all("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // The reading happens in the loop's condition, so the body is empty. Counting from 3 to 19
    // takes 17 words and leaves the last of them in field.
    for (int i = 3; i <= 19 && rest >> field; ++i) {
    }
    return std::stoi(field);
}

// A fixed zone for the test's life, so the times the host writes are known.
struct Zone {
    explicit Zone(const char* tz) {
        // Whether TZ was set is kept apart from its value, so the destructor can tell an unset
        // variable from an empty one. tzset follows each change to make the C library load the new
        // zone.
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        if (old) before = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zone() {
        if (had)
            ::setenv("TZ", before.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    bool had = false;
    std::string before;
};

// With AT_SYMLINK_NOFOLLOW a link's own time would change, not its target's. A failed ASSERT_EQ
// leaves only this helper: the calling test is marked as failed but runs on.
void set_time(const std::filesystem::path& file, std::int64_t seconds, std::int64_t nanoseconds) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The temporary path goes into the JSON text unescaped, so it must hold no quote or backslash.
// Creating the folders is up to the caller. The false "measured" is the mark that makes
// fill_measures act.
Json find_only_report(const TempDir& pc) {
    return Json::parse(R"({
        "generatedAt": "2024-03-27T09:50:42.0000000+02:00", "host": "PC", "source": "powershell",
        "drives": [], "roots": [],
        "locations": [
            {"client": "steam", "path": ")" +
                       pc.str() + R"(/common", "games": [
                {"name": "Hades", "path": ")" +
                       pc.str() + R"(/common/Hades", "bytes": 0, "files": 0,
                 "lastModified": null, "from": "appmanifest_1145360.acf", "appId": "1145360"},
                {"name": "Empty", "path": ")" +
                       pc.str() + R"(/common/Empty", "bytes": 0, "files": 0,
                 "lastModified": null, "from": "appmanifest_2.acf"}]},
            {"client": "gog", "path": ")" +
                       pc.str() + R"(/GOG Games", "games": [
                {"name": "Gone", "path": ")" +
                       pc.str() + R"(/GOG Games/Gone", "bytes": 0, "files": 0,
                 "lastModified": null, "from": "default folder"}]}],
        "launchers": {},
        "leftovers": [{"client": "steam", "path": ")" +
                       pc.str() + R"(/downloading/7", "kind": "download",
                       "bytes": 0, "files": 0, "from": "steamapps\\downloading"}],
        "unreadable": [],
        "measured": false})");
}

}  // namespace

TEST(MeasureScan, RoundTripTimesAreTheLocalFormDotNetWrites) {
    struct Case {
        // Ticks are 100 ns steps since 1970 in UTC, and the offset is in seconds east.
        // 17,115,186,421,234,567 ticks are 1,711,518,642 s and 1,234,567 ticks, which is 05:50:42
        // UTC, and 7200 s more make it 07:50:42. The fourth case goes back from 29 to 28 February
        // through its offset, and -1 must round down into 1969.
        std::int64_t ticks;
        std::int32_t offset;
        const char* text;
    } cases[] = {
        {0, 0, "1970-01-01T00:00:00.0000000+00:00"},
        {17'115'186'421'234'567, 7200, "2024-03-27T07:50:42.1234567+02:00"},
        {17'115'186'421'234'567, 19'800, "2024-03-27T11:20:42.1234567+05:30"},
        {9'517'824'000'000'005, -18'000, "2000-02-28T19:00:00.0000005-05:00"},
        {-1, 0, "1969-12-31T23:59:59.9999999+00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(round_trip_local_time(c.ticks, c.offset), c.text) << c.ticks;
    // 123,456,789 ns are 1,234,567 whole ticks; the remaining 89 ns are dropped.
    EXPECT_EQ(ticks_since_1970(1'711'518'642, 123'456'789), 17'115'186'421'234'567);
    // A FILETIME counts the same 100 ns steps from 1601. The constant is the distance to 1970, so
    // 5 ticks more must come out as 5.
    EXPECT_EQ(ticks_since_1970_from_filetime(116'444'736'000'000'000ULL + 5), 5);
}

TEST(MeasureScan, FoundLinesHaveTheScannersShape) {
    struct Case {
        // A GB here is 2^30 bytes: 1,181,116,006 / 1,073,741,824 is 1.1. The number is set right
        // in seven columns after two spaces, and a longer one pushes the rest along instead of
        // being cut.
        std::uint64_t bytes;
        const char* line;
    } cases[] = {
        {0, "      0.0 GB  Hades   [steam]"},
        {1'181'116'006, "      1.1 GB  Hades   [steam]"},
        {1'325'598'706'483ULL, "  1,234.6 GB  Hades   [steam]"},
        {1'234'567ULL * 1'073'741'824ULL, "  1,234,567.0 GB  Hades   [steam]"},
    };
    for (const Case& c : cases) EXPECT_EQ(found_line(c.bytes, "Hades", "steam"), c.line);
    EXPECT_EQ(section_title("epic"), "Epic Games");
    EXPECT_EQ(section_title("itch"), "Amazon Games, itch");
    EXPECT_EQ(section_title("other"), "Windows uninstall entries");
}

TEST(MeasureScan, AFindOnlyReportIsFilledAsTheScannerWouldHaveMeasuredIt) {
    // A POSIX TZ string counts its offset westward, so -2 means UTC+2.
    Zone zone("XYZ-2");  // two hours ahead of UTC all year
    TempDir pc;
    pc.sized_file("common/Hades/Hades.exe", 3000);
    pc.sized_file("common/Hades/Content/a.pak", 70);
    // The two files make 3070 bytes, and the larger has the newer time. lastModified must be the
    // newest file's time, kept to 100 ns and written in the zone set above.
    set_time(pc.path() / "common/Hades/Hades.exe", 1'711'518'642, 123'456'789);
    set_time(pc.path() / "common/Hades/Content/a.pak", 1'600'000'000, 0);
    // Links are never followed nor counted, to a file or a folder.
    std::filesystem::create_symlink(pc.path() / "common/Hades/Hades.exe", pc.path() / "common/Hades/link.exe");
    // This link leads back to a folder above itself, so a walk that followed it would pass through
    // common again and count its files more than once.
    std::filesystem::create_directory_symlink(pc.path() / "common", pc.path() / "common/Hades/Content/loop");
    // Empty gets a folder but no file, and Gone from the report is not created at all. Both must
    // keep zeros and a null time without failing the rest.
    pc.folder("common/Empty/Saves");
    pc.sized_file("downloading/7/chunk", 512);

    std::vector<std::string> lines;
    auto filled = fill_measures(find_only_report(pc).dump(), [&](const std::string& l) { lines.push_back(l); }, {});
    ASSERT_TRUE(filled.ok()) << filled.error();
    Json report = Json::parse(filled.value());

    Json expected = find_only_report(pc);
    // The mark is removed once the figures are in, so passing the filled report through again
    // would leave it alone.
    expected.erase("measured");
    Json& hades = expected["locations"][0]["games"][0];
    hades["bytes"] = 3070;
    hades["files"] = 2;
    hades["lastModified"] = "2024-03-27T07:50:42.1234567+02:00";
    expected["leftovers"][0]["bytes"] = 512;
    expected["leftovers"][0]["files"] = 1;
    EXPECT_EQ(report, expected);
    // Member for member in the scanner's order, not only equal as objects.
    EXPECT_EQ(report.dump(), expected.dump());

    // A location opens with its client's title, and the leftovers follow under their own. At these
    // sizes the figures round to 0.0. The brackets hold a game's "from", and for a leftover its
    // kind before that.
    std::vector<std::string> shown = {
        "Steam",
        "      0.0 GB  Hades   [appmanifest_1145360.acf]",
        "      0.0 GB  Empty   [appmanifest_2.acf]",
        "GOG Galaxy",
        "      0.0 GB  Gone   [default folder]",
        "Leftovers",
        "      0.0 GB  " + pc.str() + "/downloading/7   [download, steamapps\\downloading]",
    };
    EXPECT_EQ(lines, shown);
}

TEST(MeasureScan, OnlyAFindOnlyReportIsTouched) {
    // In turn these have no mark, have it set to true, are no object and are no JSON. Measuring
    // /nowhere could not give 5 bytes, and comparing raw text shows that nothing was rewritten
    // either.
    for (std::string text :
         {R"({"locations":[{"client":"steam","games":[{"path":"/nowhere","bytes":5}]}]})",
          R"({"measured":true,"leftovers":[{"path":"/nowhere","bytes":5}]})", "[1,2]", "not JSON {"}) {
        int lines = 0;
        auto filled = fill_measures(text, [&](const std::string&) { ++lines; }, {});
        ASSERT_TRUE(filled.ok()) << text;
        EXPECT_EQ(filled.value(), text);
        EXPECT_EQ(lines, 0) << text;
    }
}

TEST(MeasureScan, AStopEndsTheMeasuringWithoutAnAnswer) {
    TempDir pc;
    pc.sized_file("common/Hades/Hades.exe", 3000);
    std::vector<std::string> lines;
    // The answer is to stop from the first question on, so not even the title "Steam" may be sent.
    MeasureLimits limits{os::Priority::Normal, [] { return true; }};
    auto filled = fill_measures(
        find_only_report(pc).dump(), [&](const std::string& l) { lines.push_back(l); }, limits);
    EXPECT_FALSE(filled.ok());
    EXPECT_TRUE(lines.empty());
}

// The measuring threads are the ones asking whether to stop, before every folder.
TEST(MeasureScan, BackgroundMeasuringRunsOnIdleThreadsAndLeavesTheCallerAsItWas) {
    TempDir pc;
    for (int i = 0; i < 40; ++i) pc.sized_file("common/Hades/d" + std::to_string(i) + "/f", 10);
    Priorities caller = priorities_of(0);
    // Without privilege a thread can raise its nice value but not lower it again. Lowering the
    // caller's own priority could therefore not be undone, and it would show both in the check
    // after this round and in the Normal round that follows.
    for (os::Priority priority : {os::Priority::Background, os::Priority::Normal}) {
        std::mutex mutex;
        std::vector<Priorities> seen;
        MeasureLimits limits{priority, [&] {
                                 // Several measuring threads may call this at once, and a vector
                                 // does not allow concurrent push_back.
                                 std::lock_guard lock(mutex);
                                 // The thread's own id is needed: the process id would show the
                                 // main thread's priorities instead.
                                 seen.push_back(priorities_of(static_cast<pid_t>(::gettid())));
                                 return false;
                             }};
        auto filled = fill_measures(
            find_only_report(pc).dump(), [](const std::string&) {}, limits);
        ASSERT_TRUE(filled.ok()) << filled.error();
        // Without a single sample the loop below would pass while checking nothing.
        ASSERT_FALSE(seen.empty());
        for (const Priorities& p : seen) {
            if (priority == os::Priority::Background) {
                EXPECT_EQ(p.nice, 19);
                EXPECT_EQ(p.io_class, IOPRIO_CLASS_IDLE);
            } else {
                EXPECT_EQ(p.nice, caller.nice);
                EXPECT_EQ(p.io_class, caller.io_class);
            }
        }
        Priorities after = priorities_of(0);
        EXPECT_EQ(after.nice, caller.nice);
        EXPECT_EQ(after.io_class, caller.io_class);
    }
}

TEST(MeasureScan, ABackgroundProgramStartsAtIdlePriorityAndANormalOneAsTheHost) {
    StandIns stand_ins;
    TempDir work;
    // Tells the test its id, then waits to be looked at.
    stand_ins.program("looked-at", "echo $$ > '" + work.str() + "/pid'\nwhile [ ! -e '" + work.str() +
                                       "/seen' ]; do sleep 0.02; done");
    Priorities host = priorities_of(0);
    for (os::Priority priority : {os::Priority::Background, os::Priority::Normal}) {
        // Files from the previous round would hand over an old id and let the new program end
        // before it was looked at.
        std::filesystem::remove(work.path() / "pid");
        std::filesystem::remove(work.path() / "seen");
        // The program waits for a file that the test writes further down, so it has to run beside
        // the test.
        std::jthread run([&] {
            os::ProcessSpec spec{"looked-at", {}, priority};
            os::run_process(spec, [](std::string_view) {});
        });
        // The shell creates the file before writing the id into it, so the wait is for content,
        // not for existence.
        ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return !read_all(work.path() / "pid").empty(); }));
        pid_t pid = std::stoi(read_all(work.path() / "pid"));
        // Both readings must come before "seen" is written, while the program is still held in its
        // loop.
        Priorities child = priorities_of(pid);
        int shown = nice_in_proc(pid);
        std::ofstream(work.path() / "seen") << "";
        run.join();
        if (priority == os::Priority::Background) {
            EXPECT_EQ(shown, 19);
            EXPECT_EQ(child.nice, 19);
            EXPECT_EQ(child.io_class, IOPRIO_CLASS_IDLE);
        } else {
            EXPECT_EQ(shown, host.nice);
            EXPECT_EQ(child.io_class, host.io_class);
        }
    }
}

TEST(RunningGames, AFolderHoldsTheProgramsBelowIt) {
    struct Case {
        std::vector<std::string> folders;
        std::vector<std::string> programs;
        PathStyle style;
        std::vector<std::string> holding;
    } cases[] = {
        {{"C:\\Games\\Hades", "C:\\Games\\Celeste"},
         {"c:\\games\\HADES\\x64\\Hades.exe"},
         PathStyle::Windows,
         {"C:\\Games\\Hades"}},
        {{"C:/Games/Hades/"}, {"C:\\Games\\Hades\\Hades.exe"}, PathStyle::Windows, {"C:/Games/Hades/"}},
        // A longer name beside it is another folder.
        {{"C:\\Games\\Hades"}, {"C:\\Games\\Hades II\\Hades2.exe"}, PathStyle::Windows, {}},
        {{"D:\\Spiele\\Ökoland"}, {"d:\\spiele\\öKOLAND\\run.exe"}, PathStyle::Windows, {"D:\\Spiele\\Ökoland"}},
        // Linux names differ by case.
        {{"/games/Hades"}, {"/games/hades/Hades"}, PathStyle::Linux, {}},
        {{"/games/Hades", "/games/Hades"}, {"/games/Hades/bin/Hades"}, PathStyle::Linux, {"/games/Hades"}},
        // A drive or the file system's root would hold every program.
        {{"C:\\", "/", ""}, {"C:\\Windows\\explorer.exe", "/usr/bin/sh"}, PathStyle::Windows, {}},
        {{"/"}, {"/usr/bin/sh"}, PathStyle::Linux, {}},
        // The folder's own path is no program inside it.
        {{"/games/Hades"}, {"/games/Hades"}, PathStyle::Linux, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folders_holding(c.folders, c.programs, c.style), c.holding) << c.folders.front();
}

TEST(RunningGames, NamesTheFolderAProgramRunsFrom) {
    TempDir pc;
    std::filesystem::path game = pc.folder("Games/Sleeper");
    pc.folder("Games/Other");
    // A copied binary is used because /proc shows the interpreter as the exe of a script, and that
    // would lie outside the game's folder.
    std::filesystem::copy_file("/bin/sleep", game / "sleeper");
    std::filesystem::permissions(game / "sleeper", std::filesystem::perms::owner_all);
    // Sleeping 30 seconds bounds the program's life should the test end before killing it.
    os::ProcessSpec spec{(game / "sleeper").string(), {"30"}};
    ASSERT_TRUE(os::start_detached(spec, os::StdStreams::NullDevice).ok());
    // The program lies below both Sleeper and Games, so two of the three are expected, in the
    // order asked.
    std::vector<std::string> asked = {pc.str() + "/Games/Other", pc.str() + "/Games/Sleeper/", pc.str() + "/Games"};
    std::vector<std::string> running;
    EXPECT_TRUE(within(std::chrono::seconds(10), [&] {
        running = running_games(asked);
        return running.size() == 2;
    }));
    EXPECT_EQ(running, (std::vector<std::string>{pc.str() + "/Games/Sleeper/", pc.str() + "/Games"}));
    // Ends only the program this test started, found by where it runs from.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        // An entry without a readable exe link sets error and gives an empty path, which does not
        // match. So stoi below gets only the name of a matching process folder, which is its id.
        if (std::filesystem::read_symlink(entry.path() / "exe", error) == game / "sleeper")
            ::kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
    EXPECT_TRUE(within(std::chrono::seconds(10), [&] { return running_games(asked).empty(); }));
}
