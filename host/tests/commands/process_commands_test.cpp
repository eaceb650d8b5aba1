#include <gtest/gtest.h>

#include "commands/process_commands.h"
#include "stand_ins.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::StandIns;

namespace {

Spec spec(std::string kind, std::string target, std::optional<std::string> args = std::nullopt,
          std::optional<std::string> cwd = std::nullopt) {
    return {std::move(kind), std::move(target), std::move(args), std::move(cwd)};
}

// Stand-ins for every program a launch may start.
struct Launchers : StandIns {
    Launchers() {
        program("rundll32.exe", "");
        program("explorer.exe", "");
        program("powershell.exe", "");
    }
    bool nothing_started() const {
        return !args("rundll32.exe", 200ms) && !args("explorer.exe") && !args("powershell.exe");
    }
};

}  // namespace

TEST(LaunchGame, UrisAreHandedToTheShell) {
    struct Case {
        std::string uri;
    } cases[] = {
        {"steam://rungameid/220"}, {"com.epicgames.launcher://"}, {"ms-settings:appsfeatures"},
        {"https://stowly.app/"},   {"battlenet://a%20b%0Dc"},
    };
    for (const Case& c : cases) {
        Launchers programs;
        auto answer = launch_game(spec("uri", c.uri));
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), "Opened " + c.uri);
        EXPECT_EQ(programs.args("rundll32.exe", 5s), (std::vector<std::string>{"url.dll,FileProtocolHandler", c.uri}));
    }
}

TEST(LaunchGame, RefusedBeforeAnythingStarts) {
    struct Case {
        Spec spec;
        std::string error;
    } cases[] = {
        {spec("URI", "steam://run"), "unknown launch kind URI"},
        {spec("Exe", "/bin/true"), "unknown launch kind Exe"},
        {spec("", "x"), "unknown launch kind "},
        {spec("uri", "steam://run\n/x"), "refusing a URI with quotes, blanks or control characters"},
        {spec("uri", "steam://\"run"), "refusing a URI with quotes, blanks or control characters"},
        // Launchers that are not installed: the page falls back to the game's own program.
        {spec("uri", "uplay://launch/13504/0"), "No program is set up to open uplay: links"},
        {spec("uri", "ITCH://"), "No program is set up to open itch: links"},
        // Not a link the product makes: nothing the system associates with it may run.
        {spec("uri", "C:\\Games\\evil.exe"), "refusing to open C:\\Games\\evil.exe: not a link"},
        {spec("uri", "\\\\server\\share\\evil.exe"), "refusing to open \\\\server\\share\\evil.exe: not a link"},
        {spec("uri", "file:///C:/Windows/System32/calc.exe"), "refusing to open file: links"},
        {spec("uri", "javascript:alert(1)"), "refusing to open javascript: links"},
        {spec("aumid", "Game App!Main"), "bad application id"},
        {spec("aumid", "Game\"App"), "bad application id"},
        {spec("aumid", "..\\..\\Windows\\System32\\calc.exe"), "bad application id"},
        {spec("aumid", "App!Main,/root,C:\\"), "bad application id"},
    };
    for (const auto& c : cases) {
        Launchers programs;
        EXPECT_EQ(launch_game(c.spec).error(), c.error);
        EXPECT_TRUE(programs.nothing_started()) << c.error;
    }
}

TEST(LaunchGame, UrisWithBlanksOrControlCharactersAreRefused) {
    // The shell splits its command line at blanks and the handler reads what follows as
    // switches of its own; a control character has no place in a link a scan recorded.
    const std::string uris[] = {
        "steam://rungameid/220 -silent",
        "steam://run\tx",
        "steam://run\rx",
        "steam://run\x1bx",
        std::string("steam://run\0x", 13),
        "steam://run\x7fx",
        "steam://run\u0085x",
        "steam://run\u00a0x",
        "steam://run\u2003x",
        "steam://run\u3000x",
        " steam://run",
        "steam://run ",
    };
    for (const std::string& uri : uris) {
        Launchers programs;
        SCOPED_TRACE(Json(uri).dump());
        EXPECT_EQ(launch_game(spec("uri", uri)).error(), "refusing a URI with quotes, blanks or control characters");
        EXPECT_TRUE(programs.nothing_started());
    }
}

TEST(LaunchGame, OnlyProgramsOnALocalDriveAreStarted) {
    struct Case {
        std::string program;
        PathStyle style;
        std::string error;  // empty: accepted
    } cases[] = {
        {"C:\\Games\\Game\\game.exe", PathStyle::Windows, ""},
        {"d:/Games/GAME.EXE", PathStyle::Windows, ""},
        {"C:\\Games\\My.bat.d\\game.Exe", PathStyle::Windows, ""},
        {"/home/me/Games/game.exe", PathStyle::Linux, ""},
        {"\\\\?\\C:\\Games\\game.exe", PathStyle::Windows, ""},
        {"\\\\?\\C:\\Games\\start.bat", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\start.bat", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\start.cmd", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\app.hta", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Users\\me\\Desktop\\Game.lnk", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Users\\me\\Desktop\\Game.url", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\game.exe.lnk", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\game.exe\\", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\.exe", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"C:\\Games\\game", PathStyle::Windows, "only programs (.exe) are started as games"},
        {"/home/me/Games/start.sh", PathStyle::Linux, "only programs (.exe) are started as games"},
        {"/home/me/a.exe\\b.bat", PathStyle::Linux, "only programs (.exe) are started as games"},
        {"D:\\Games\\game.exe", PathStyle::Linux, ""},
        {"\\\\server\\share\\game.exe", PathStyle::Windows, "games are started only from a local drive"},
        {"//server/share/game.exe", PathStyle::Windows, "games are started only from a local drive"},
        {"\\\\?\\UNC\\server\\share\\game.exe", PathStyle::Windows, "games are started only from a local drive"},
        {"\\\\.\\pipe\\game.exe", PathStyle::Windows, "games are started only from a local drive"},
        {"//server/share/game.exe", PathStyle::Linux, "games are started only from a local drive"},
        {"game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"Games\\game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"C:game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"\\Games\\game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"/home/me/game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"1:\\game.exe", PathStyle::Windows, "not a full path on a local drive"},
        {"", PathStyle::Windows, "not a full path on a local drive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Result<Unit> checked = check_launch_program(c.program, c.style);
        if (c.error.empty()) {
            EXPECT_TRUE(checked.ok()) << checked.error();
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_EQ(checked.error(), "refusing to start " + c.program + ": " + c.error);
        }
    }
}

TEST(LaunchGame, ARefusedProgramIsNeverStarted) {
    Launchers programs;
    for (const char* name : {"start.bat", "start.cmd", "app.hta", "Game.lnk", "Game.url", "game"}) {
        std::string file = programs.dir().file(std::string("Game/") + name, "MZ").string();
        EXPECT_EQ(launch_game(spec("exe", file)).error(),
                  "refusing to start " + file + ": only programs (.exe) are started as games");
    }
    EXPECT_EQ(launch_game(spec("exe", "Game/game.exe")).error(),
              "refusing to start Game/game.exe: not a full path on a local drive");
    EXPECT_TRUE(programs.nothing_started());
}

TEST(LaunchGame, PackagedApplicationsStartThroughExplorer) {
    for (std::string id : {"Microsoft.MinecraftUWP_8wekyb3d8bbwe!App", ""}) {
        Launchers programs;
        EXPECT_EQ(launch_game(spec("aumid", id)).value(), "Started " + id);
        EXPECT_EQ(programs.args("explorer.exe", 5s), std::vector<std::string>{"shell:AppsFolder\\" + id});
    }
}

// What PowerShell is asked to run for a program start: every text a literal.
std::string start_command(const std::string& program, const std::string& folder, const std::string& args_part) {
    return "$s = New-Object System.Diagnostics.ProcessStartInfo; $s.FileName = " + program +
           "; $s.WorkingDirectory = " + folder + "; " + args_part +
           "$s.UseShellExecute = $true; try { [void][System.Diagnostics.Process]::Start($s) } catch { "
           "[Console]::Error.WriteLine($_.Exception.Message); exit 1 }";
}

TEST(LaunchGame, ProgramsStartDetachedWithLiteralPaths) {
    Launchers programs;
    std::string game = programs.dir().file("Bob's Games [GOTY]/Game/game.exe", "MZ").string();
    std::string quoted_game = "'" + programs.dir().str() + "/Bob''s Games [GOTY]/Game/game.exe'";
    std::string quoted_folder = "'" + programs.dir().str() + "/Bob''s Games [GOTY]/Game'";
    std::string saves = programs.dir().folder("saves").string();
    struct Case {
        std::optional<std::string> args, cwd;
        std::string command;
    } cases[] = {
        {std::nullopt, std::nullopt, start_command(quoted_game, quoted_folder, "")},
        {"   ", programs.dir().str() + "/missing", start_command(quoted_game, quoted_folder, "")},
        {" -windowed -lang 'en' ", saves,
         start_command(quoted_game, "'" + saves + "'", "$s.Arguments = '-windowed -lang ''en'''; ")},
    };
    for (const auto& c : cases) {
        auto answer = launch_game(spec("exe", game, c.args, c.cwd));
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), "Started " + game);
        EXPECT_EQ(programs.powershell_command(), c.command);
    }
}

TEST(LaunchGame, ProgramFailures) {
    Launchers programs;
    std::string folder = programs.dir().folder("Game").string();
    std::string named_like_a_program = programs.dir().folder("Game/Game.exe").string();
    EXPECT_EQ(launch_game(spec("exe", named_like_a_program)).error(), named_like_a_program + " does not exist");
    EXPECT_EQ(launch_game(spec("exe", folder + "/gone.exe")).error(), folder + "/gone.exe does not exist");
    EXPECT_TRUE(programs.nothing_started());

    std::string game = programs.dir().file("Game/game.exe").string();
    programs.program("powershell.exe", "echo 'Exception calling Start: Access is denied' >&2; exit 1");
    EXPECT_EQ(launch_game(spec("exe", game)).error(), "Exception calling Start: Access is denied");
}

TEST(LaunchGame, AShellProgramThatCannotBeStartedGivesTheSystemsText) {
    StandIns programs;
    ::setenv("PATH", programs.dir().str().c_str(), 1);
    EXPECT_EQ(launch_game(spec("uri", "steam://x")).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(launch_game(spec("aumid", "A!B")).error(), "No such file or directory (os error 2)");
}

TEST(ProcessRunning, OnlyPlainNamesAreAskedAbout) {
    EXPECT_EQ(usable_process_names({"Battle.net", "evil'name", "x;y", "", "Upc", "Epic Games_1-2",
                                    "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0",
                                    "a\xE2\x80\x99"
                                    "b",
                                    "$(x)", "\xFF"}),
              (std::vector<std::string>{"Battle.net", "Upc", "Epic Games_1-2", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"}));
    EXPECT_EQ(process_query({"upc", "UbisoftConnect"}),
              "if (Get-Process -Name 'upc','UbisoftConnect' -ErrorAction SilentlyContinue) { '1' } else { '0' }");
}

TEST(ProcessRunning, AsksPowerShellOnlyWhenANameIsLeft) {
    StandIns programs;
    struct Case {
        std::vector<std::string> names;
        std::string answer;  // what the stand-in prints; empty: it must not be started
        bool running;
    } cases[] = {
        {{"Battle.net"}, "1", true},
        {{"Battle.net"}, " 0 ", false},
        {{"evil'name", "x;y"}, "", false},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(programs.dir().path() / "bin" / "powershell.exe.args");
        programs.program("powershell.exe", "echo '" + c.answer + "'");
        auto running = process_running(c.names);
        ASSERT_TRUE(running.ok()) << running.error();
        EXPECT_EQ(running.value(), c.running);
        if (c.answer.empty()) {
            EXPECT_FALSE(programs.args("powershell.exe"));
        } else {
            EXPECT_EQ(programs.powershell_command(),
                      "if (Get-Process -Name 'Battle.net' -ErrorAction SilentlyContinue) { '1' } else { '0' }");
        }
    }
    programs.program("powershell.exe", "exit 5");
    EXPECT_EQ(process_running({"upc"}).error(), "PowerShell exited with exit code: 5");
}
