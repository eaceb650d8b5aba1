/*
 * Starts real programs, mainly a small child built beside the tests, and checks what comes back
 * through run_process and start_detached. The first argument tells the child what to do, such as
 * echo its arguments, exit with a code or hang, and its output or exit code is the evidence.
 * Further tests cover how a bare program name is found, how limits end a whole process tree and
 * which priority a program gets. Tests that alter PATH or the current folder restore them before
 * asserting, because both belong to the whole process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "os/os.h"
#include "os/process.h"
#include "os/windows/text.h"
#include "support/win_cmdline.h"
#include "temp_folder.h"

using namespace stowly;

namespace {

// The stand-in program built beside the tests.
std::string child() { return win::to_utf8((os::executable_dir() / L"host_windows_child.exe").native()); }

// Gathers one run: its outcome, the joined standard output, and how many pieces that output came
// in.
struct Ran {
    os::RunOutcome outcome;
    std::string out;
    int chunks = 0;
};

// Output reaches the callback in pieces of at most 8192 bytes, which is checked for every run that
// goes through here. The callback writes to the local result by reference, which works because
// run_process returns only when the run is over.
Ran run(const std::string& program, std::vector<std::string> args) {
    Ran ran;
    ran.outcome = os::run_process({program, std::move(args)}, [&](std::string_view bytes) {
        EXPECT_LE(bytes.size(), 8192u);
        ran.out.append(bytes);
        ++ran.chunks;
    });
    return ran;
}

// Rebuilds what the child prints in its "args" mode, one bracketed argument a line. The brackets
// make empty arguments and trailing spaces visible.
std::string bracketed(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& arg : args) out += "[" + arg + "]\r\n";
    return out;
}

// The arguments must reach the program exactly as they were given, however the C runtime on
// the other side splits its command line.
TEST(RunProcess, ArgumentsArriveUnchanged) {
    const std::vector<std::string> cases[] = {
        {"plain", "two words", ""},
        {"a\"quote", "\"", "\"\"", "ends with \\", "\\\\server\\share\\"},
        {"back\\\\\"slashes\\\\", "\\\"", "tab\there", "a\\b c\\"},
        {"caf\xc3\xa9", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 \xf0\x9f\x8e\xae", "-Command", "& { 'x' }"},
        {"C:\\Program Files (x86)\\Steam\\steam.exe", "-applaunch", "440", "%PATH%", "^&|<>"},
    };
    for (const auto& args : cases) {
        // The mode word goes in front of the arguments under test, and the child leaves it out of
        // what it echoes.
        std::vector<std::string> with_mode{"args"};
        with_mode.insert(with_mode.end(), args.begin(), args.end());
        Ran ran = run(child(), with_mode);
        ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
        EXPECT_EQ(ran.outcome.status.code, 0u);
        EXPECT_EQ(ran.out, bracketed(args)) << windows_command_line(with_mode);
    }
}

TEST(RunProcess, ReportsTheWholeExitCode) {
    // Exit codes on Windows have 32 bits. 255 and 0xC0000005, the status of an access violation,
    // would come out wrong if the code were cut to a byte or read as signed.
    for (std::uint32_t code : {0u, 1u, 3u, 255u, 0xC0000005u}) {
        Ran ran = run(child(), {"exit", std::to_string(code)});
        ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
        EXPECT_EQ(ran.outcome.status.how, os::ExitStatus::How::Exited);
        EXPECT_EQ(ran.outcome.status.code, code);
    }
}

TEST(RunProcess, MuchOnStandardErrorNeverStallsStandardOutput) {
    // Far more than a pipe's buffer: a host reading only standard output would wait forever.
    Ran ran = run(child(), {"streams", "3000000"});
    ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
    EXPECT_EQ(ran.out, "out");
    // What is kept stops at 1 MiB, with a note; the rest was read and dropped.
    EXPECT_EQ(ran.outcome.stderr_bytes, std::string(os::STDERR_LIMIT, 'e') + "\n[standard error cut at 1 MiB]\n");
}

// The child must meet the end of its input at once instead of waiting on the console or a handle
// of the test program.
TEST(RunProcess, StandardInputIsTheNullDevice) {
    Ran ran = run(child(), {"stdin"});
    ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
    EXPECT_EQ(ran.out, "0");
}

TEST(RunProcess, LongOutputArrivesInChunksAndWhole) {
    // Well inside the 32767 characters a command line may hold.
    const std::vector<std::string> args{std::string(12000, 'x'), std::string(12000, 'y')};
    Ran ran = run(child(), {"args", args[0], args[1]});
    ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
    std::string expected = bracketed(args);
    EXPECT_EQ(ran.out.size(), expected.size());
    EXPECT_TRUE(ran.out == expected) << "the output differs from the arguments given";
    // Each argument takes 12000 characters plus two brackets and a line break, 24008 bytes in all.
    // At no more than 8192 bytes a piece, that needs at least three.
    EXPECT_GE(ran.chunks, 3);
}

TEST(RunProcess, BareNamesAreFoundInTheSystemFolders) {
    Ran ran = run("cmd.exe", {"/c", "echo found"});
    ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
    EXPECT_EQ(ran.out, "found\r\n");
    // A name without an extension must find cmd.exe as well; the distinct exit code 7 shows that
    // it really ran.
    Ran without_extension = run("cmd", {"/c", "exit 7"});
    ASSERT_FALSE(without_extension.outcome.error) << without_extension.outcome.error->text;
    EXPECT_EQ(without_extension.outcome.status.code, 7u);
}

TEST(RunProcess, BareNamesAreFoundOnTheSearchPath) {
    TempFolder temp;
    std::filesystem::path folder = temp.path() / L"tools with spaces";
    std::filesystem::create_directory(folder);
    // The child is copied under a name of its own, so that nothing else on the search path can
    // answer to it.
    ASSERT_TRUE(CopyFileW(win::to_wide(child()).c_str(), (folder / L"stowly-helper.exe").c_str(), FALSE));
    wchar_t previous[32767];
    DWORD length = GetEnvironmentVariableW(L"PATH", previous, 32767);
    // Quoted entries are how a folder holding a semicolon or spaces may be written.
    std::wstring path = L"C:\\nowhere;\"" + folder.native() + L"\";" + std::wstring(previous, length);
    // The new folder follows one that does not exist, so the search has to go past a dead entry
    // and strip the quotes from the next.
    SetEnvironmentVariableW(L"PATH", path.c_str());
    Ran ran = run("stowly-helper", {"exit", "5"});
    // Restored before the assertions, since a failing one leaves the test at once.
    SetEnvironmentVariableW(L"PATH", std::wstring(previous, length).c_str());
    ASSERT_FALSE(ran.outcome.error) << ran.outcome.error->text;
    EXPECT_EQ(ran.outcome.status.code, 5u);
}

// Windows' own search would look in the current folder, where any downloaded program could lie.
// The copy there is runnable, so "file not found" can only mean that the folder was not searched.
TEST(RunProcess, BareNamesAreNotTakenFromTheCurrentFolder) {
    TempFolder temp;
    ASSERT_TRUE(CopyFileW(win::to_wide(child()).c_str(), (temp.path() / L"stowly-planted.exe").c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(temp.path().c_str());
    Ran ran = run("stowly-planted.exe", {"exit", "0"});
    // Besides protecting later tests, this lets the temporary folder be deleted, which Windows
    // refuses while it is a process's current folder.
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(ran.outcome.error);
    EXPECT_EQ(ran.outcome.error->stage, os::RunStage::Start);
    EXPECT_EQ(ran.outcome.error->text, win::system_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunProcess, PowerShellIsTheOneInTheSystemFolderWhateverThePathHolds) {
    // A powershell.exe planted on the search path and in the current folder is never the one.
    TempFolder temp;
    ASSERT_TRUE(CopyFileW(win::to_wide(child()).c_str(), (temp.path() / L"powershell.exe").c_str(), FALSE));
    wchar_t previous[32767];
    DWORD length = GetEnvironmentVariableW(L"PATH", previous, 32767);
    SetEnvironmentVariableW(L"PATH", (temp.path().native() + L";" + std::wstring(previous, length)).c_str());
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    std::string program = os::powershell_program();
    // The program was worked out while the planted folder stood first on the path; the old path
    // returns before the comparison.
    SetEnvironmentVariableW(L"PATH", std::wstring(previous, length).c_str());
    EXPECT_EQ(program, win::to_utf8(std::wstring(system, n) + L"\\WindowsPowerShell\\v1.0\\powershell.exe"));
}

TEST(RunProcess, AMissingProgramFailsToStartWithTheSystemText) {
    TempFolder temp;
    Ran ran = run(win::to_utf8((temp.path() / L"missing.exe").native()), {});
    ASSERT_TRUE(ran.outcome.error);
    EXPECT_EQ(ran.outcome.error->stage, os::RunStage::Start);
    EXPECT_NE(ran.outcome.error->text.find(" (os error "), std::string::npos) << ran.outcome.error->text;
}

TEST(StartDetached, StartsWithoutWaiting) {
    TempFolder temp;
    std::filesystem::path marker = temp.path() / L"started.txt";
    for (os::StdStreams streams : {os::StdStreams::NullDevice, os::StdStreams::Inherited}) {
        // The marker of the previous round must go, or the second round would pass without
        // starting anything.
        DeleteFileW(marker.c_str());
        Result<Unit> started = os::start_detached({child(), {"touch", win::to_utf8(marker.native())}}, streams);
        ASSERT_TRUE(started.ok()) << started.error();
        bool seen = false;
        // Nothing reports when a detached program is done, so the marker is polled: 200 tries of
        // 50 milliseconds, ten seconds at most.
        for (int i = 0; i < 200 && !seen; ++i) {
            seen = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(seen);
    }
    Result<Unit> missing =
        os::start_detached({win::to_utf8((temp.path() / L"missing.exe").native()), {}}, os::StdStreams::NullDevice);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(" (os error "), std::string::npos) << missing.error();
}

}  // namespace

namespace {

// Whether the process with this id has ended, waiting up to five seconds for it.
bool ends(DWORD pid) {
    // Only the right to wait is requested. An id that can no longer be opened is taken as a
    // process that has ended.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return true;  // already gone
    bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

// The child's "hang" mode starts a process of its own and prints that id. Ending just the direct
// child would leave the grandchild running, so the test checks the printed id too.
TEST(RunProcess, ALimitEndsTheProgramAndEverythingItStarted) {
    struct Case {
        const char* what;
        std::chrono::milliseconds limit;
        bool stop;
        Ending ending;
    } cases[] = {
        {"time limit", std::chrono::seconds(1), false, Ending::TimedOut},
        {"stop", std::chrono::seconds(0), true, Ending::Stopped},
    };
    for (const Case& c : cases) {
        auto signal = std::make_shared<StopSignal>();
        std::string out;
        // Declared after the signal it uses, so it is joined before the signal goes away. In the
        // time limit case it returns at once.
        std::jthread stopper([&] {
            if (!c.stop) return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            signal->stop();
        });
        auto started = std::chrono::steady_clock::now();
        // A limit of zero means no time limit, so in the second case only the signal can end the
        // run.
        os::RunOutcome outcome =
            os::run_process({child(), {"hang"}}, [&](std::string_view bytes) { out.append(bytes); },
                            {c.limit, c.stop ? signal : nullptr});
        auto took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(outcome.error) << c.what << ": " << outcome.error->text;
        EXPECT_EQ(outcome.ending, c.ending) << c.what;
        // Generous next to the one second either case needs, yet short enough to catch a run that
        // was never ended.
        EXPECT_LT(took, std::chrono::seconds(30)) << c.what;
        ASSERT_FALSE(out.empty()) << c.what << ": the program did not start its child";
        EXPECT_TRUE(ends(static_cast<DWORD>(std::stoul(out)))) << c.what << ": its child runs on";
    }
}

TEST(RunProcess, ABackgroundProgramRunsInTheIdlePriorityClass) {
    struct Case {
        os::Priority priority;
        const char* priority_class;
    } cases[] = {{os::Priority::Background, "0x40"}, {os::Priority::Normal, "0x20"}};
    for (const Case& c : cases) {
        // The priority must hold both with a time limit and without one. The child prints its
        // priority class: 0x40 is idle, 0x20 normal.
        for (bool limited : {false, true}) {
            std::string out;
            os::RunLimits limits{std::chrono::seconds(limited ? 60 : 0), nullptr};
            os::RunOutcome outcome = os::run_process(
                {child(), {"priority"}, c.priority}, [&](std::string_view bytes) { out.append(bytes); }, limits);
            ASSERT_FALSE(outcome.error) << outcome.error->text;
            EXPECT_EQ(out, c.priority_class) << limited;
        }
    }
}

// A time limit and a stop signal are both given here, but neither is reached: the child exits at
// once, so the ending is normal and its code is kept.
TEST(RunProcess, WithoutLimitsAProgramRunsToItsEnd) {
    os::RunOutcome outcome = os::run_process({child(), {"exit", "7"}}, [](std::string_view) {},
                                             {std::chrono::seconds(30), std::make_shared<StopSignal>()});
    ASSERT_FALSE(outcome.error) << outcome.error->text;
    EXPECT_EQ(outcome.ending, Ending::Normally);
    EXPECT_EQ(outcome.status.code, 7u);
}
