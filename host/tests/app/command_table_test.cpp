#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "app/command_table.h"
#include "pe_fixture.h"
#include "png_check.h"
#include "stand_ins.h"
#include "test_executor.h"

using namespace stowly;
using stowly::testing::StandIns;
using stowly::testing::TempDir;
using stowly::testing::TestUi;

namespace {

class RecordedEvents final : public EventSink {
public:
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        events.emplace_back(std::string(event), payload);
    }
    std::vector<std::pair<std::string, Json>> events;

private:
    std::mutex m_mutex;
};

// Picks the PowerShell scanner for the scan tests run with a stand-in powershell.exe.
struct PowerShellRoute {
    PowerShellRoute() { ::setenv("STOWLY_SCAN", "powershell", 1); }
    ~PowerShellRoute() { ::unsetenv("STOWLY_SCAN"); }
};

// The real command table behind the dispatcher the window and --invoke use.
struct Bridge {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
    Dispatcher dispatcher{command_table({events, nullptr}), ui, pool};

    Result<Json> call(const std::string& name, const Json& args) {
        std::optional<Result<Json>> answer;
        dispatcher.call(name, args, [&](Result<Json> r) { answer = std::move(r); });
        EXPECT_TRUE(ui->drain_until([&] { return answer.has_value(); }, std::chrono::seconds(30))) << name;
        return answer ? std::move(*answer) : Result<Json>(fail("no answer"));
    }
};

}  // namespace

TEST(CommandTable, FileSystemCommandsAnswerJson) {
    Bridge bridge;
    TempDir dir;
    dir.file("b.txt", "bee");
    dir.file("A.txt");
    dir.folder("Sub");
    EXPECT_EQ(bridge.call("list_dir", {{"path", dir.str()}, {"extra", 1}}).value(),
              (Json{{"dirs", {"Sub"}}, {"files", {"A.txt", "b.txt"}}}));
    EXPECT_EQ(bridge.call("read_text", {{"path", dir.str() + "/b.txt"}}).value(), "bee");
    EXPECT_EQ(bridge.call("read_image", {{"path", dir.str() + "/b.txt"}}).value(), "data:image/jpeg;base64,YmVl");
    Json measured = bridge.call("measure_dir", {{"path", dir.str()}}).value();
    EXPECT_EQ(measured["bytes"], 3);
    EXPECT_EQ(measured["files"], 2);
    EXPECT_TRUE(measured["lastModifiedMs"].is_number_integer());
    EXPECT_EQ(bridge.call("list_exes", {{"path", dir.str()}}).value(), Json::array());
    EXPECT_EQ(bridge.call("list_dir", {{"path", dir.str() + "/b.txt"}}).error(),
              dir.str() + "/b.txt: Not a directory (os error 20)");
}

TEST(CommandTable, TwoMeasuresStartedTogetherBothComplete) {
    Bridge bridge;
    TempDir dir;
    dir.file("one/a", "1");
    dir.file("two/b", "22");
    std::vector<Json> answers;
    for (const char* sub : {"one", "two"})
        bridge.dispatcher.call("measure_dir", {{"path", dir.str() + "/" + sub}},
                               [&](Result<Json> r) { answers.push_back(r.value()); });
    ASSERT_TRUE(bridge.ui->drain_until([&] { return answers.size() == 2; }));
    std::set<int> sizes{answers[0]["bytes"].get<int>(), answers[1]["bytes"].get<int>()};
    EXPECT_EQ(sizes, (std::set<int>{1, 2}));
}

TEST(CommandTable, ArgumentsAreCheckedBeforeAnyWork) {
    Bridge bridge;
    StandIns programs;
    programs.program("powershell.exe", "echo AAAA");
    struct Case {
        const char* command;
        Json args;
        std::string error;
    } cases[] = {
        {"list_dir", Json::object(),
         "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
        {"List_Dir", {{"path", "/"}}, "Command List_Dir not found"},
        {"exe_icon",
         {{"path", "/x"}, {"size", "12"}},
         "invalid args `size` for command `exe_icon`: invalid type: string \"12\", expected a whole number"},
        {"launch_game",
         {{"spec", {{"target", "x"}}}},
         "invalid args `spec` for command `launch_game`: missing field `kind`"},
        {"process_running",
         {{"names", "upc"}},
         "invalid args `names` for command `process_running`: invalid type: string \"upc\", expected a list of "
         "strings"},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge.call(c.command, c.args).error(), c.error);
    EXPECT_FALSE(programs.args("powershell.exe"));

    std::string exe =
        programs.dir()
            .file("g.exe", stowly::testing::executable(
                               {{stowly::testing::RT_GROUP_ICON, 1, stowly::testing::icon_group({{16, 32, 1}})},
                                {stowly::testing::RT_ICON, 1, stowly::testing::solid_bitmap(16, "\x10\x20\x30\xff")}}))
            .string();
    auto icon = bridge.call("exe_icon", {{"path", exe}, {"size", nullptr}});
    ASSERT_TRUE(icon.ok()) << icon.error();
    auto picture = stowly::testing::picture_of_data_url(icon.value().get<std::string>());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 128) << "a null size is the default size";
}

TEST(CommandTable, ProcessCommandsThroughTheBridge) {
    Bridge bridge;
    StandIns programs;
    programs.program("powershell.exe", "echo 1");
    programs.program("rundll32.exe", "");
    EXPECT_EQ(bridge.call("process_running", {{"names", {"Battle.net"}}}).value(), true);
    Json uri_spec = {{"kind", "uri"}, {"target", "steam://rungameid/220"}, {"args", nullptr}, {"cwd", nullptr}};
    EXPECT_EQ(bridge.call("launch_game", {{"spec", uri_spec}}).value(), "Opened steam://rungameid/220");
    EXPECT_EQ(bridge.call("uninstall_game", {{"spec", uri_spec}}).value(), "Handed to the launcher");
    EXPECT_EQ(bridge.call("uninstall_game", {{"spec", {{"kind", "hint"}, {"target", "x"}}}}).error(),
              "unknown uninstall kind hint");
}

TEST(CommandTable, ScanLinesTravelAsEventsBeforeTheAnswer) {
    PowerShellRoute route;
    Bridge bridge;
    StandIns programs;
    // The test program has no resources folder beside it, so the source tree's scanner is used;
    // the stand-in only needs its path.
    programs.program(
        "powershell.exe",
        "cmd=$(for a in \"$@\"; do last=\"$a\"; done; printf '%s' \"$last\")\n"
        "report=$(printf '%s' \"$cmd\" | sed -e \"s/.* -OutFile '\\(.*\\)' -NoClipboard -FindOnly\\$/\\1/\")\n"
        "echo 'Steam'; echo; echo 'Done'; echo '{\"locations\":[]}' > \"$report\"");
    ::setenv("XDG_CACHE_HOME", (programs.dir().path() / "cache").c_str(), 1);
    auto report = bridge.call("scan_pc", Json());
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report.value(), "{\"locations\":[]}\n");
    std::vector<std::pair<std::string, Json>> expected = {
        {"scan-line", "Steam"}, {"scan-line", ""}, {"scan-line", "Done"}};
    EXPECT_EQ(bridge.events->events, expected);
}

TEST(CommandTable, LinuxScansTheMachineNativelyUnlessThePowerShellRouteIsAsked) {
    Bridge bridge;
    StandIns programs;
    TempDir root;
    root.file("home/deck/.local/share/Steam/steamapps/appmanifest_10.acf",
              "\"AppState\" { \"appid\" \"10\" \"name\" \"Native Game\" \"StateFlags\" \"4\" \"installdir\" \"G\" }");
    root.file("home/deck/.local/share/Steam/steamapps/common/G/a.dat", "data");
    root.file("mounts.tsv", root.str() + "\tDISK\t\tfixed\n");
    // A PowerShell that ran would answer this instead.
    programs.program("powershell.exe", "echo 'PowerShell ran'; exit 3");
    ::setenv("STOWLY_SCAN_ROOT", root.str().c_str(), 1);
    auto report = bridge.call("scan_pc", Json());
    ::unsetenv("STOWLY_SCAN_ROOT");
    ASSERT_TRUE(report.ok()) << report.error();
    Json parsed = Json::parse(report.value().get<std::string>());
    EXPECT_EQ(parsed["source"], "linux");
    EXPECT_EQ(parsed["locations"][0]["games"][0]["name"], "Native Game");
    ASSERT_FALSE(bridge.events->events.empty());
    EXPECT_EQ(bridge.events->events.front(), (std::pair<std::string, Json>{"scan-line", "Steam"}));
}

// A file that blocks whoever opens it until someone writes to it stands in for a network
// drive that no longer answers: the call must leave the window's thread free meanwhile.
TEST(CommandTable, FileReadsAnswerFromAWorkerNotOnTheWindowsThread) {
    for (const char* command : {"read_text", "read_image"}) {
        Bridge bridge;
        TempDir dir;
        // A pipe nobody writes to: read, it would hold whichever thread read it for ever.
        std::filesystem::path stalled = dir.path() / "stalled";
        ASSERT_EQ(::mkfifo(stalled.c_str(), 0600), 0);
        std::optional<Result<Json>> answer;
        bridge.dispatcher.call(command, {{"path", stalled.string()}}, [&](Result<Json> r) { answer = std::move(r); });
        EXPECT_FALSE(answer.has_value()) << command << " answered on the calling thread";
        ASSERT_TRUE(bridge.ui->drain_until([&] { return answer.has_value(); })) << command;
        ASSERT_FALSE(answer->ok()) << command;
        EXPECT_EQ(answer->error(), stalled.string() + ": not a file on a disk (a pipe or a device), so it is not read");
    }
}

TEST(CommandTable, AScanEndsAtTheSetTimeLimitOrWhenTheHostDropsItsCommands) {
    PowerShellRoute route;
    StandIns programs;
    // A scanner stuck for good, with a child of its own.
    programs.program("powershell.exe", "echo 'Steam'\nsleep 1000 & echo $! > \"$(dirname \"$0\")/child.pid\"\nwait");
    ::setenv("XDG_CACHE_HOME", (programs.dir().path() / "cache").c_str(), 1);
    std::filesystem::path child = programs.dir().path() / "bin" / "child.pid";
    auto child_alive = [&] { return stowly::testing::process_alive(child); };

    ::setenv("STOWLY_SCAN_TIME_LIMIT", "2", 1);
    {
        Bridge bridge;
        EXPECT_EQ(bridge.call("scan_pc", Json()).error(),
                  "the scan was stopped: the scanner did not finish within 2 seconds");
    }
    ::unsetenv("STOWLY_SCAN_TIME_LIMIT");

    // The window closes while a scan runs: the host drops its dispatcher and the scan ends.
    std::filesystem::remove(child);
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
    auto dispatcher = std::make_unique<Dispatcher>(command_table({events, nullptr}), ui, pool);
    std::optional<Result<Json>> answer;
    dispatcher->call("scan_pc", Json(), [&](Result<Json> r) { answer = std::move(r); });
    ASSERT_TRUE(stowly::testing::within(std::chrono::seconds(10), child_alive));
    dispatcher.reset();
    EXPECT_TRUE(stowly::testing::within(std::chrono::seconds(5), [&] { return !child_alive(); }));
    ASSERT_TRUE(ui->drain_until([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->error(), "the scan was stopped: the window was closed");
    ::unsetenv("XDG_CACHE_HOME");
}

TEST(CommandTable, StopScanEndsTheScansRunningNowAndNoLaterOne) {
    PowerShellRoute route;
    StandIns programs;
    // Starts its report, then finishes it at once when told to, or else hangs with a child.
    programs.program(
        "powershell.exe",
        "cmd=$(for a in \"$@\"; do last=\"$a\"; done; printf '%s' \"$last\")\n"
        "report=$(printf '%s' \"$cmd\" | sed -e \"s/.* -OutFile '\\(.*\\)' -NoClipboard -FindOnly\\$/\\1/\")\n"
        "printf '{\"locations\":' > \"$report\"\n"
        "if [ -e \"$(dirname \"$0\")/finish\" ]; then echo '[]}' >> \"$report\"; exit 0; fi\n"
        "echo 'Steam'\nsleep 1000 & echo $! > \"$(dirname \"$0\")/child.pid\"\nwait");
    std::filesystem::path cache = programs.dir().path() / "cache";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::filesystem::path child = programs.dir().path() / "bin" / "child.pid";
    auto child_alive = [&] { return stowly::testing::process_alive(child); };
    auto reports_left = [&] {
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    };

    Bridge bridge;
    EXPECT_EQ(bridge.call("stop_scan", Json()).value(), Json(nullptr)) << "no scan runs yet";

    // Two scans at once (the page runs one, but the host does not rely on it): one stop ends both.
    std::vector<Result<Json>> answers;
    for (int i = 0; i < 2; ++i)
        bridge.dispatcher.call("scan_pc", Json(), [&](Result<Json> r) { answers.push_back(std::move(r)); });
    ASSERT_TRUE(stowly::testing::within(std::chrono::seconds(10), child_alive));
    EXPECT_EQ(bridge.call("stop_scan", Json()).value(), Json(nullptr));
    ASSERT_TRUE(bridge.ui->drain_until([&] { return answers.size() == 2; }, std::chrono::seconds(10)));
    for (const auto& answer : answers) EXPECT_EQ(answer.error(), "the scan was stopped");
    EXPECT_TRUE(stowly::testing::within(std::chrono::seconds(5), [&] { return !child_alive(); }));
    EXPECT_EQ(reports_left(), 0) << "a stopped scan's partial report is removed";

    // The stop reached only the scans that ran then.
    programs.dir().file("bin/finish");
    auto later = bridge.call("scan_pc", Json());
    ASSERT_TRUE(later.ok()) << later.error();
    EXPECT_EQ(later.value(), "{\"locations\":[]}\n");
    EXPECT_EQ(bridge.call("stop_scan", Json()).value(), Json(nullptr)) << "after the scan has ended";
    ::unsetenv("XDG_CACHE_HOME");
}
