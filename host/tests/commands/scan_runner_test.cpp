#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "commands/scan_runner.h"
#include "core/json.h"
#include "stand_ins.h"

using namespace stowly;
using stowly::testing::process_alive;
using stowly::testing::read_all;
using stowly::testing::StandIns;
using stowly::testing::within;

namespace {

// A stand-in PowerShell that finds the report path in the scanner command the way the
// scanner's -OutFile receives it, then runs the test's body with it in $report.
constexpr const char* FIND_REPORT =
    "cmd=$(for a in \"$@\"; do last=\"$a\"; done; printf '%s' \"$last\")\n"
    "report=$(printf '%s' \"$cmd\" | sed -e \"s/.* -OutFile '\\(.*\\)' -NoClipboard -FindOnly\\$/\\1/\" -e "
    "\"s/''/'/g\")\n";

// A scanner that never ends, with a child of its own that never ends either; both write their
// process ids into the folder so the test can see whether they are still there.
constexpr const char* HANGS =
    "echo 'Steam'\n"
    "sleep 1000 & echo $! > \"$(dirname \"$0\")/child.pid\"\n"
    "echo $$ > \"$(dirname \"$0\")/scanner.pid\"\n"
    "wait\n";

struct Scanner : StandIns {
    Scanner() {
        places.resource = dir().file("Bob's Apps/resources/stowly-scan.ps1", "# scanner");
        places.development = dir().path() / "source" / "stowly-scan.ps1";
        old_cache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        ::setenv("XDG_CACHE_HOME", (dir().path() / "cache root" / "nested").c_str(), 1);
    }
    ~Scanner() {
        if (old_cache.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", old_cache.c_str(), 1);
    }
    void powershell(const std::string& body) { program("powershell.exe", std::string(FIND_REPORT) + body); }
    std::filesystem::path cache() const { return dir().path() / "cache root" / "nested" / "com.tarnwick.stowly"; }
    std::vector<std::filesystem::path> reports_left() const {
        std::vector<std::filesystem::path> out;
        if (std::filesystem::exists(cache()))
            for (const auto& e : std::filesystem::directory_iterator(cache())) out.push_back(e.path());
        return out;
    }
    Result<std::string> scan() {
        lines.clear();
        return scan_pc(places, [this](const std::string& line) { lines.push_back(line); });
    }

    ScannerPlaces places;
    std::vector<std::string> lines;
    std::string old_cache;
};

}  // namespace

TEST(ScanPc, StreamsEveryLineAndAnswersTheReportLeavingNothingBehind) {
    Scanner s;
    s.powershell(
        "printf 'Steam: 3 games\\r\\n\\nPok\\202mon\\nEpic Games\\n'\n"
        "printf '{\"source\":\"powershell\"}' > \"$report\"\n"
        "printf 'Done without newline'");
    auto report = s.scan();
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report.value(), "{\"source\":\"powershell\"}");
    // A line in the OEM code page Windows PowerShell writes in (850 here) is decoded, not dropped.
    EXPECT_EQ(s.lines,
              (std::vector<std::string>{"Steam: 3 games", "", "Pok\xC3\xA9mon", "Epic Games", "Done without newline"}));
    EXPECT_TRUE(s.reports_left().empty());

    std::string command = *s.powershell_command();
    std::string expected_prefix =
        "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Set-Location -LiteralPath '" + s.dir().str() +
        "/Bob''s Apps/resources' -ErrorAction Stop; & '.\\stowly-scan.ps1' -OutFile '" + s.cache().string() + "/scan-";
    EXPECT_EQ(command.substr(0, expected_prefix.size()), expected_prefix);
    EXPECT_TRUE(command.ends_with(".json' -NoClipboard -FindOnly")) << command;
    std::vector<std::string> args = *s.args("powershell.exe");
    args.pop_back();
    EXPECT_EQ(args,
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command"}));
}

TEST(ScanPc, LinesArriveWhileTheScannerStillRuns) {
    Scanner s;
    std::string go = (s.dir().path() / "go").string();
    s.powershell(
        "echo first\n"
        "i=0; while [ ! -e '" +
        go +
        "' ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
        "if [ -e '" +
        go +
        "' ]; then echo streamed; else echo buffered; fi\n"
        "echo '{}' > \"$report\"");
    auto report = scan_pc(s.places, [&](const std::string& line) {
        s.lines.push_back(line);
        if (line == "first") std::ofstream(go) << "";
    });
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(s.lines, (std::vector<std::string>{"first", "streamed"}));
}

TEST(ScanPc, ExitCodesAndReports) {
    Scanner s;
    struct Case {
        std::string body;
        bool ok;
        std::string answer;
    } cases[] = {
        // PowerShell's localised error, in the OEM code page (850: ü is 0x81), keeps every line.
        {"printf 'In Zeile:1 Zeichen:9\\nUnerwartetes Token \\201ber\\n  + Unexpected token.  \\n' >&2; exit 1", false,
         "scanner exited with exit code: 1. In Zeile:1 Zeichen:9\nUnerwartetes Token \xC3\xBC"
         "ber\n  + Unexpected token."},
        {"exit 1", false, "scanner exited with exit code: 1. "},
        {"echo '{\"a\":1}' > \"$report\"; echo 'warning' >&2; exit 1", true, "{\"a\":1}\n"},
        // Much error output must not stall the scanner while the host reads its lines.
        {"head -c 3000000 /dev/zero | tr '\\0' e >&2; echo line; echo '{}' > \"$report\"", true, "{}\n"},
        {"exit 0", false, "report not written: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        s.powershell(c.body);
        auto report = s.scan();
        EXPECT_EQ(report.ok(), c.ok) << c.body;
        EXPECT_EQ(report.ok() ? report.value() : report.error(), c.answer) << c.body;
    }
}

TEST(ScanPc, AFailedScanLeavesNoReportBehind) {
    Scanner s;
    s.powershell("printf '{\"name\":\"\\377\"}' > \"$report\"");
    auto report = s.scan();
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error(), "report not written: stream did not contain valid UTF-8 (invalid byte at offset 9)");
    EXPECT_TRUE(s.reports_left().empty());
}

TEST(ScanPc, AStoppedOrTimedOutScanLeavesNoReportBehind) {
    Scanner s;
    // Half a report is written before the scanner hangs.
    s.powershell("printf '{\"games\":[' > \"$report\"\n" + std::string(HANGS));
    auto timed_out = scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(1), nullptr});
    EXPECT_EQ(timed_out.error(), "the scan was stopped: the scanner did not finish within 1 second");
    EXPECT_TRUE(s.reports_left().empty());

    auto stop = std::make_shared<StopSignal>();
    std::filesystem::path bin = s.dir().path() / "bin";
    std::filesystem::remove(bin / "child.pid");
    std::jthread closer([&] {
        ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return process_alive(bin / "child.pid"); }));
        stop->stop();
    });
    auto stopped = scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(0), stop});
    closer.join();
    EXPECT_EQ(stopped.error(), "the scan was stopped: the window was closed");
    EXPECT_TRUE(s.reports_left().empty());
}

TEST(ScanPc, AnEndlessLineIsCutAndTheScanEndsAtItsLimit) {
    Scanner s;
    s.powershell("echo Steam\ntr '\\0' x < /dev/zero");
    auto report = scan_pc(s.places, [&](const std::string& line) { s.lines.push_back(line); },
                          {std::chrono::seconds(2), nullptr});
    EXPECT_EQ(report.error(), "the scan was stopped: the scanner did not finish within 2 seconds");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Steam", std::string(LINE_LIMIT, 'x') + " [line cut at 64 KiB]"}));
}

TEST(ScanPc, MuchErrorOutputIsCutWithANote) {
    Scanner s;
    s.powershell("head -c 3000000 /dev/zero | tr '\\0' e >&2; exit 1");
    auto report = s.scan();
    ASSERT_FALSE(report.ok());
    // What is kept is cut at 1 MiB, and the one long line of it at 64 KiB in the error text.
    EXPECT_EQ(report.error(), "scanner exited with exit code: 1. " + std::string(LINE_LIMIT, 'e') +
                                  " [line cut at 64 KiB]\n[standard error cut at 1 MiB]");
}

TEST(ScanPc, TwoScansAtOnceNeverShareAReport) {
    Scanner s;
    // Each scanner writes its own report path as its report, after both have started.
    s.powershell("sleep 0.3; printf '%s' \"$report\" > \"$report\"");
    std::vector<std::string> answers(3);
    {
        std::vector<std::jthread> scans;
        for (auto& answer : answers)
            scans.emplace_back([&] {
                auto r = scan_pc(s.places, [](const std::string&) {});
                answer = r.ok() ? r.value() : "error: " + r.error();
            });
    }
    std::set<std::string> distinct(answers.begin(), answers.end());
    EXPECT_EQ(distinct.size(), 3u);
    for (const auto& a : answers) EXPECT_TRUE(a.starts_with(s.cache().string() + "/scan-")) << a;
    EXPECT_TRUE(s.reports_left().empty());
}

TEST(ScanPc, FindsTheScriptBesideTheExecutableThenInTheSourceTree) {
    Scanner s;
    s.powershell("echo '{}' > \"$report\"");
    std::filesystem::remove(s.places.resource);
    EXPECT_EQ(s.scan().error(), "scanner script not found at " + s.places.resource.string());
    EXPECT_FALSE(s.args("powershell.exe"));

    s.dir().file("source/stowly-scan.ps1", "# scanner");
    ASSERT_TRUE(s.scan().ok());
    EXPECT_NE(s.powershell_command()->find("Set-Location -LiteralPath '" + s.places.development.parent_path().string() +
                                           "' -ErrorAction Stop; & '.\\stowly-scan.ps1' -OutFile"),
              std::string::npos);
}

TEST(ScanPc, CacheFolderAndPowerShellFailures) {
    Scanner s;
    s.dir().file("not-a-folder", "x");
    ::setenv("XDG_CACHE_HOME", (s.dir().path() / "not-a-folder").c_str(), 1);
    EXPECT_EQ(s.scan().error(), "Not a directory (os error 20)");

    ::setenv("XDG_CACHE_HOME", (s.dir().path() / "cache root" / "nested").c_str(), 1);
    ::setenv("PATH", s.dir().str().c_str(), 1);
    EXPECT_EQ(s.scan().error(), "could not start PowerShell: No such file or directory (os error 2)");
    EXPECT_TRUE(std::filesystem::is_directory(s.cache())) << "the cache folder is made with its parents";
}

TEST(ScanPc, ReportNamesHoldTheTimeAndAUniquePart) {
    EXPECT_EQ(report_file_name(1'700'000'000, 4242, 7), "scan-1700000000-4242-7.json");
    EXPECT_EQ(report_file_name(-5, 1, 1), "scan-0-1-1.json");
    EXPECT_NE(report_file_name(1, 2, 3), report_file_name(1, 2, 4));
    EXPECT_NE(report_file_name(1, 2, 3), report_file_name(1, 3, 3));
}

TEST(ScanPc, LinesSplitAtLineFeedsAcrossChunks) {
    std::vector<std::string> lines;
    LineSplitter split([&](std::string_view l) { lines.emplace_back(l); });
    for (std::string_view chunk : {"ab", "c\r", "\n\nd\re", "\n", "tail"}) split.feed(chunk);
    split.finish();
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "", "d\re", "tail"}));
    EXPECT_EQ(error_lines("ok\n\x82\r\nyes", utf8_from_cp850), "ok\n\xC3\xA9\nyes\n");
}

TEST(ScanPc, LongLinesAreCutAtTheLimitOnACharacterBoundary) {
    const std::string note = " [line cut at 64 KiB]";
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    } cases[] = {
        {{"abcdef\n"}, {"abcdef"}},
        {{"abcdefgh\r\n"}, {"abcdefgh"}},                  // exactly the limit, and its carriage return
        {{"abcdefghi\nok\n"}, {"abcdefgh" + note, "ok"}},  // one past
        {{"abc", "defg", "hijk", "lmn\nok"}, {"abcdefgh" + note, "ok"}},
        {{"abcdefgh\r"}, {"abcdefgh"}},
        {{"abcdefg\xC3\xA9\n"}, {"abcdefg" + note}},       // é would be cut in two
        {{"abcdef\xE2\x82\xAC\n"}, {"abcdef" + note}},     // so would €
        {{"abcde\xE2\x82\xAC\n"}, {"abcde\xE2\x82\xAC"}},  // € just fits
        {{"abcde\xE2\x82\xACxy\n"}, {"abcde\xE2\x82\xAC" + note}},
        {{std::string(100000, 'x')}, {"xxxxxxxx" + note}},  // no line feed at all
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        LineSplitter split([&](std::string_view l) { lines.emplace_back(l); }, 8);
        for (const std::string& chunk : c.chunks) split.feed(chunk);
        split.finish();
        EXPECT_EQ(lines, c.lines) << c.chunks.front();
    }
}

TEST(ScanPc, AScannerThatNeverEndsIsEndedWithItsChildrenAtTheTimeLimit) {
    Scanner s;
    s.powershell(HANGS);
    std::filesystem::path bin = s.dir().path() / "bin";
    auto started = std::chrono::steady_clock::now();
    auto report = scan_pc(s.places, [&](const std::string& line) { s.lines.push_back(line); },
                          {std::chrono::seconds(2), nullptr});
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error(), "the scan was stopped: the scanner did not finish within 2 seconds");
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_EQ(s.lines, std::vector<std::string>{"Steam"}) << "lines before the limit still reach the page";
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return !process_alive(bin / "scanner.pid"); }))
        << "the scanner runs on";
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return !process_alive(bin / "child.pid"); }))
        << "its child runs on";
}

TEST(ScanPc, StoppingEndsARunningScanAndAnyLaterOne) {
    Scanner s;
    s.powershell(HANGS);
    std::filesystem::path bin = s.dir().path() / "bin";
    auto stop = std::make_shared<StopSignal>();
    std::jthread closer([&] {
        ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return process_alive(bin / "child.pid"); }));
        stop->stop();
    });
    auto report = scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(0), stop});
    EXPECT_EQ(report.error(), "the scan was stopped: the window was closed");
    closer.join();
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return !process_alive(bin / "scanner.pid"); }))
        << "the scanner runs on";
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return !process_alive(bin / "child.pid"); }))
        << "its child runs on";

    std::filesystem::remove(bin / "scanner.pid");
    EXPECT_EQ(scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(0), stop}).error(),
              "the scan was stopped: the window was closed");
}

// The scanner has ended and the host measures what it found: a stop then ends the measuring,
// and the scan fails as a stopped one does, with nothing left behind.
TEST(ScanPc, StoppingWhileTheHostMeasuresEndsTheScan) {
    Scanner s;
    std::filesystem::path games = s.dir().folder("games");
    Json found = {{"locations", Json::array({{{"client", "steam"}, {"games", Json::array()}}})}, {"measured", false}};
    for (const char* name : {"A", "B", "C"}) {
        s.dir().sized_file(games / name / "data", 10);
        found["locations"][0]["games"].push_back(
            {{"name", name}, {"path", (games / name).string()}, {"bytes", 0}, {"files", 0}, {"lastModified", nullptr}});
    }
    std::filesystem::path written = s.dir().file("found.json", found.dump());
    s.powershell("cp '" + written.string() + "' \"$report\"");
    auto stop = std::make_shared<StopSignal>();
    std::vector<std::string> lines;
    auto report = scan_pc(s.places,
                          [&](const std::string& line) {
                              lines.push_back(line);
                              if (line == "Steam") stop->stop();
                          },
                          {std::chrono::seconds(30), stop});
    EXPECT_EQ(report.error(), "the scan was stopped: the window was closed");
    EXPECT_EQ(lines, (std::vector<std::string>{"Steam", "      0.0 GB  A   []"}));
    EXPECT_TRUE(s.reports_left().empty());

    // Unstopped, the same scanner's report comes back measured.
    auto measured = scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(30), nullptr});
    ASSERT_TRUE(measured.ok()) << measured.error();
    Json filled = Json::parse(measured.value());
    EXPECT_FALSE(filled.contains("measured"));
    for (const Json& g : filled["locations"][0]["games"]) {
        EXPECT_EQ(g["bytes"], 10);
        EXPECT_EQ(g["files"], 1);
        EXPECT_TRUE(g["lastModified"].is_string());
    }
}

TEST(ScanPc, AScanThatEndsInTimeIsUntouched) {
    Scanner s;
    s.powershell("echo 'Steam'; printf '{}' > \"$report\"");
    auto stop = std::make_shared<StopSignal>();
    auto report = scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(30), stop});
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report.value(), "{}");
    stop->stop();  // after the scan: nothing left to end
}

TEST(ScanPc, WhatTheScannerLeftRunningEndsWithTheScan) {
    Scanner s;
    s.powershell("sleep 1000 >/dev/null 2>&1 & echo $! > \"$(dirname \"$0\")/child.pid\"\nprintf '{}' > \"$report\"");
    auto report =
        scan_pc(s.places, [](const std::string&) {}, {std::chrono::seconds(30), std::make_shared<StopSignal>()});
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report.value(), "{}");
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return !process_alive(s.dir().path() / "bin" / "child.pid"); }))
        << "the scanner's child runs on";
}

TEST(ScanPc, AScannerThatCannotStartSaysWhy) {
    Scanner s;
    os::RunLimits limits{std::chrono::seconds(30), std::make_shared<StopSignal>()};
    s.powershell("printf '{}' > \"$report\"");
    std::filesystem::permissions(s.dir().path() / "bin" / "powershell.exe", std::filesystem::perms::owner_read);
    EXPECT_EQ(scan_pc(
                  s.places, [](const std::string&) {}, limits)
                  .error(),
              "could not start PowerShell: Permission denied (os error 13)");
    ::setenv("PATH", s.dir().str().c_str(), 1);
    EXPECT_EQ(scan_pc(
                  s.places, [](const std::string&) {}, limits)
                  .error(),
              "could not start PowerShell: No such file or directory (os error 2)");
}

TEST(ScanPc, TheTimeLimitSetting) {
    struct Case {
        const char* setting;
        std::chrono::seconds limit;
    } cases[] = {
        {nullptr, std::chrono::minutes(20)}, {"", std::chrono::minutes(20)},   {"3", std::chrono::seconds(3)},
        {"0", std::chrono::minutes(20)},     {"-5", std::chrono::minutes(20)}, {"2s", std::chrono::minutes(20)},
        {"90", std::chrono::seconds(90)},
    };
    for (const Case& c : cases) EXPECT_EQ(scan_time_limit(c.setting), c.limit) << (c.setting ? c.setting : "unset");
    struct Text {
        int seconds;
        const char* text;
    } texts[] = {{1200, "20 minutes"}, {60, "1 minute"}, {90, "90 seconds"}, {1, "1 second"}, {3, "3 seconds"}};
    for (const Text& t : texts) EXPECT_EQ(duration_text(std::chrono::seconds(t.seconds)), t.text);
}

namespace {

// What Windows PowerShell 5.1 writes when a policy keeps the scanner from starting, and texts
// that only look alike.
constexpr const char* DISABLED =
    "& : File C:\\Games\\Stowly\\resources\\stowly-scan.ps1 cannot be loaded because running scripts is disabled "
    "on this system. For more information, see about_Execution_Policies at "
    "https:/go.microsoft.com/fwlink/?LinkID=135170.\n"
    "At line:1 char:3\n"
    "    + CategoryInfo          : SecurityError: (:) [], PSSecurityException\n"
    "    + FullyQualifiedErrorId : UnauthorizedAccess\n";
constexpr const char* CONSTRAINED =
    "Stowly's scanner cannot run here: PowerShell runs in ConstrainedLanguage mode (a policy set by your "
    "organisation). Ask your administrator, or scan folders by hand in Stowly.";

}  // namespace

TEST(ScanPc, ScriptsBlockedByPolicyAreRecognisedByTheirTextsAndIdentifiers) {
    struct Case {
        std::string text;
        bool blocked;
    } cases[] = {
        {DISABLED, true},
        {CONSTRAINED, true},
        {"File C:\\s.ps1 cannot be loaded. The file C:\\s.ps1 is not digitally signed. You cannot run this script on "
         "the current system.",
         true},
        // A German Windows: the sentence is translated, the identifiers are not.
        {"Die Datei kann nicht geladen werden, da die Ausf\xC3\xBChrung von Skripts auf diesem System deaktiviert "
         "ist.\n"
         "    + CategoryInfo          : Sicherheitsfehler: (:) [], PSSecurityException",
         true},
        {"    + FullyQualifiedErrorId : UnauthorizedAccess", true},
        {"Method invocation is supported only on core types in this language mode.", true},
        // A folder the scanner could not read is no policy.
        {"Access to the path 'C:\\Games' is denied.\n    + CategoryInfo : PermissionDenied: (:) [], "
         "UnauthorizedAccessException",
         false},
        {"At line:1 char:9\n  + Unexpected token.", false},
        {"Steam: 3 games", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(blocked_by_policy(c.text), c.blocked) << c.text;
}

TEST(ScanPc, AScannerKeptFromRunningByPolicySaysSoPlainly) {
    Scanner s;
    const std::string blocked(POLICY_BLOCKED_TEXT);
    struct Case {
        std::string body;
        std::string answer;
    } cases[] = {
        {"printf '%s' '" + std::string(DISABLED) + "' >&2; exit 1", blocked},
        // The scanner's own message in constrained language comes on standard output.
        {"echo \"" + std::string(CONSTRAINED) + "\"; exit 1", blocked},
        // A report written is a scan that ran, whatever was said on the way.
        {"printf '%s' '" + std::string(DISABLED) + "' >&2; echo '{}' > \"$report\"; exit 1", "{}\n"},
        {"echo 'Access denied' >&2; exit 1", "scanner exited with exit code: 1. Access denied"},
    };
    for (const Case& c : cases) {
        s.powershell(c.body);
        auto report = s.scan();
        EXPECT_EQ(report.ok() ? report.value() : report.error(), c.answer) << c.body;
    }
}
