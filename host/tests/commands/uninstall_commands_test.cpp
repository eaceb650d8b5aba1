#include <gtest/gtest.h>

#include <set>

#include "commands/uninstall_commands.h"
#include "stand_ins.h"
#include "support/text.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::StandIns;

TEST(UninstallCommandLine, SplitsByTheFirstRuleThatApplies) {
    struct Case {
        std::string line, program, args;
    } cases[] = {
        {"\"C:\\Games\\Foo\\unins000.exe\" /SILENT", "C:\\Games\\Foo\\unins000.exe", "/SILENT"},
        {"  \"C:\\A B\\u.exe\"   ", "C:\\A B\\u.exe", ""},
        {"C:\\Program Files\\Foo\\uninstall.EXE /S", "C:\\Program Files\\Foo\\uninstall.EXE", "/S"},
        {"\"C:\\Foo\\unins.exe /S", "\"C:\\Foo\\unins.exe", "/S"},
        {"MsiExec.exe /X{1234-ABCD}", "MsiExec.exe", "/X{1234-ABCD}"},
        {"msiexec /x {GUID}", "msiexec", "/x {GUID}"},
        {"C:\\Tools\\remove.bat  --all ", "C:\\Tools\\remove.bat", " --all"},
        {"C:\\Tools\\remove", "C:\\Tools\\remove", ""},
        {"\"\"", "", ""},
    };
    for (const Case& c : cases) {
        CommandLineParts parts = split_uninstall_command(c.line, [](std::string_view) { return false; });
        EXPECT_EQ(parts.program, c.program) << c.line;
        EXPECT_EQ(parts.args, c.args) << c.line;
    }
}

TEST(UninstallCommandLine, TheLongestExistingProgramEndingAWordInExe) {
    struct Case {
        std::string line;
        std::set<std::string> files;
        std::string program, args;
    } cases[] = {
        {"D:\\Tools.exe.bak\\uninst.exe /S", {"D:\\Tools.exe.bak\\uninst.exe"}, "D:\\Tools.exe.bak\\uninst.exe", "/S"},
        {"C:\\My.exe Games\\Game.exe\\unins.EXE /x",
         {"C:\\My.exe Games\\Game.exe\\unins.EXE"},
         "C:\\My.exe Games\\Game.exe\\unins.EXE",
         "/x"},
        // A folder named like a program beside a real one of that name is part of the path.
        {"D:\\Tools.exe.bak\\Game\\unins000.exe /SILENT",
         {"D:\\Tools.exe", "D:\\Tools.exe.bak\\Game\\unins000.exe"},
         "D:\\Tools.exe.bak\\Game\\unins000.exe",
         "/SILENT"},
        {"D:\\Tools.exe.bak\\Game\\unins000.exe /SILENT",
         {"D:\\Tools.exe"},
         "D:\\Tools.exe.bak\\Game\\unins000.exe",
         "/SILENT"},
        // Two candidates exist: the longer one is the program.
        {"C:\\a.exe b.exe", {"C:\\a.exe", "C:\\a.exe b.exe"}, "C:\\a.exe b.exe", ""},
        {"C:\\a.exe b.exe /S", {"C:\\a.exe"}, "C:\\a.exe", "b.exe /S"},
        // None exists: the first ".exe" that ends a word ends the program, whose start then says
        // it is missing.
        {"D:\\Tools.exe.bak\\uninst.exe /S", {}, "D:\\Tools.exe.bak\\uninst.exe", "/S"},
        {"C:\\u.exe\"/S\"", {}, "C:\\u.exe", "\"/S\""},
        {"C:\\a.exe b.exe", {}, "C:\\a.exe", "b.exe"},
        {"C:\\Tools.exe.bak\\remove /S", {}, "C:\\Tools.exe.bak\\remove", "/S"},
        // A quoted program is taken as it is.
        {"\"D:\\Tools.exe.bak\\u.exe\" /S", {"D:\\Tools.exe"}, "D:\\Tools.exe.bak\\u.exe", "/S"},
    };
    for (const Case& c : cases) {
        CommandLineParts parts = split_uninstall_command(
            c.line, [&](std::string_view path) { return c.files.count(std::string(path)) > 0; });
        EXPECT_EQ(parts.program, c.program) << c.line;
        EXPECT_EQ(parts.args, c.args) << c.line;
    }
}

TEST(UninstallCommandLine, WindowsInstallerByName) {
    for (const char* p : {"MsiExec.exe", "C:\\Windows\\System32\\msiexec.EXE", "msiexec", "MSIEXEC"})
        EXPECT_TRUE(is_windows_installer(p)) << p;
    for (const char* p : {"msiexec2.exe", "C:\\msiexec\\unins.exe", "msiexe"})
        EXPECT_FALSE(is_windows_installer(p)) << p;
}

TEST(UninstallGame, WindowsInstallerRunsThroughStartProcessAndIsWaitedFor) {
    StandIns programs;
    programs.program("powershell.exe", "sleep 0.2; echo 0");
    auto command = [](const std::string& quoted_args) {
        return "$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList " + quoted_args +
               " -Wait -PassThru -ErrorAction Stop; $p.ExitCode";
    };
    struct Case {
        std::string target, command;
    } cases[] = {
        {"MsiExec.exe /X{1A2B3C4D-0000-1111-2222-ABCDEF012345}",
         command("'/x {1A2B3C4D-0000-1111-2222-ABCDEF012345}'")},
        {"msiexec /x {1a2b3c4d-0000-1111-2222-abcdef012345}", command("'/x {1a2b3c4d-0000-1111-2222-abcdef012345}'")},
        {"\"C:\\Windows\\System32\\msiexec.exe\" /uninstall {1A2B3C4D-0000-1111-2222-ABCDEF012345} /QN /NoRestart",
         command("'/x {1A2B3C4D-0000-1111-2222-ABCDEF012345} /qn /norestart'")},
        // The form most uninstall entries hold: the product's maintenance, asked here to remove it.
        {"MsiExec.exe /I{1A2B3C4D-0000-1111-2222-ABCDEF012345}",
         command("'/x {1A2B3C4D-0000-1111-2222-ABCDEF012345}'")},
        {"MsiExec.exe /quiet /X{1A2B3C4D-0000-1111-2222-ABCDEF012345} /passive /qb!",
         command("'/x {1A2B3C4D-0000-1111-2222-ABCDEF012345} /quiet /passive /qb!'")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uninstall_game({"cmd", c.target, std::nullopt, std::nullopt}).value(), "Windows Installer finished");
        EXPECT_EQ(programs.powershell_command(), c.command);
    }
}

TEST(UninstallGame, WindowsInstallersExitCodeSaysWhatHappened) {
    struct Case {
        std::string stand_in;  // what PowerShell does, printing msiexec's exit code
        bool succeeds;
        std::string text;
    } cases[] = {
        {"echo 0", true, "Windows Installer finished"},
        {"printf '3010\\r\\n'", true, "Windows Installer finished; restart Windows to complete the removal"},
        {"echo 1641", true, "Windows Installer finished and is restarting Windows"},
        {"echo 1602", false, "Windows Installer: the removal was cancelled"},
        {"echo 1605", false, "Windows Installer: this product is not installed"},
        {"echo 1618", false, "Windows Installer: another installation is in progress; try again when it has finished"},
        {"echo 1603", false, "Windows Installer: the removal failed (exit code: 1603)"},
        {"echo 1639", false, "Windows Installer failed with exit code: 1639"},
        {"true", false, "Windows Installer did not report how it ended"},
        {"echo 12ab", false, "Windows Installer did not report how it ended"},
        {"echo 'This command cannot be run due to the error: access denied.' >&2; exit 1", false,
         "This command cannot be run due to the error: access denied."},
    };
    for (const Case& c : cases) {
        StandIns programs;
        programs.program("powershell.exe", c.stand_in);
        auto answer =
            uninstall_game({"cmd", "MsiExec.exe /X{1A2B3C4D-0000-1111-2222-ABCDEF012345}", std::nullopt, std::nullopt});
        EXPECT_EQ(answer.ok(), c.succeeds) << c.stand_in;
        EXPECT_EQ(answer.ok() ? answer.value() : answer.error(), c.text) << c.stand_in;
    }
}

TEST(UninstallGame, WindowsInstallerIsStartedOnlyToRemoveAProduct) {
    StandIns programs;
    programs.program("powershell.exe", "echo 0");
    const std::string code = "{1A2B3C4D-0000-1111-2222-ABCDEF012345}";
    const std::string refused[] = {
        "/I game.msi",                                // an install of a package file
        "/i" + code + " /x" + code,                   // two removals
        "/f" + code,                                  // a repair
        "/x",                                         // no product
        "/x game.msi",                                // a package file, which may be anything
        "/x \\\\server\\share\\game.msi",             // one from another computer
        "/x {1A2B3C4D-0000-1111-2222-ABCDEF01234}",   // a digit short
        "/x 1A2B3C4D-0000-1111-2222-ABCDEF012345",    // without braces
        "/x {1A2B3C4D-0000-1111-2222-ABCDEF01234G}",  // not hexadecimal
        "/x" + code + " /x" + code,                   // two removals
        "/x" + code + " TRANSFORMS=evil.mst",         // a property
        "/x" + code + " /l*v C:\\log.txt",            // a log file written anywhere
        "/x" + code + " /a",                          // an administrative install
        "/x" + code + " /y C:\\evil.dll",             // a library registered
        "/xx" + code,
        "",
    };
    for (const std::string& args : refused) {
        SCOPED_TRACE(args);
        auto answer = uninstall_game({"cmd", "MsiExec.exe " + args, std::nullopt, std::nullopt});
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "refusing to run Windows Installer with \"" + std::string(trim(args)) +
                                      "\": only the removal of a product (/x and its code in braces) is started here; "
                                      "remove the game in Windows Settings, Apps");
    }
    EXPECT_FALSE(programs.args("powershell.exe"));
}

TEST(UninstallGame, OtherUninstallersStartInTheirOwnFolder) {
    StandIns programs;
    programs.program("powershell.exe", "");
    std::string foo = programs.dir().folder("Games/Foo").string();
    std::string unins = programs.dir().file("Games/Foo/unins000.exe").string();
    auto answer = uninstall_game({"cmd", "\"" + unins + "\" /SILENT", "ignored", "/ignored"});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), "Started " + unins);
    std::string command = *programs.powershell_command();
    EXPECT_NE(
        command.find("$s.FileName = '" + unins + "'; $s.WorkingDirectory = '" + foo + "'; $s.Arguments = '/SILENT'; "),
        std::string::npos)
        << command;
}

TEST(UninstallGame, AFolderNamedLikeAProgramDoesNotCutThePath) {
    StandIns programs;
    programs.program("powershell.exe", "");
    std::string folder = programs.dir().folder("Tools.exe.bak").string();
    std::string unins = programs.dir().file("Tools.exe.bak/uninst.exe").string();
    auto answer = uninstall_game({"cmd", unins + " /S", std::nullopt, std::nullopt});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), "Started " + unins);
    std::string command = *programs.powershell_command();
    EXPECT_NE(
        command.find("$s.FileName = '" + unins + "'; $s.WorkingDirectory = '" + folder + "'; $s.Arguments = '/S'; "),
        std::string::npos)
        << command;
}

TEST(UninstallGame, FailuresAndOtherKinds) {
    StandIns programs;
    programs.program("powershell.exe", "");
    programs.program("rundll32.exe", "");
    std::string gone = programs.dir().str() + "/Foo/unins000.exe";
    struct Case {
        Spec spec;
        std::string error;
    } cases[] = {
        {{"cmd", gone, {}, {}}, gone + " does not exist"},
        {{"cmd", "\"" + gone + " /S", {}, {}}, "\"" + gone + " does not exist"},
        {{"hint", "Remove it in the launcher", {}, {}}, "unknown uninstall kind hint"},
        {{"CMD", "x", {}, {}}, "unknown uninstall kind CMD"},
        {{"appx", "Some Package", {}, {}}, "bad package name"},
        {{"appx", "Pkg'; Remove-Item x", {}, {}}, "bad package name"},
        {{"uri", "epic://uninstall\nx", {}, {}}, "refusing a URI with quotes, blanks or control characters"},
        {{"uri", "uplay://uninstall/13504", {}, {}}, "No program is set up to open uplay: links"},
        {{"uri", "C:\\Games\\Foo\\unins000.exe", {}, {}}, "refusing to open C:\\Games\\Foo\\unins000.exe: not a link"},
    };
    for (const auto& c : cases) EXPECT_EQ(uninstall_game(c.spec).error(), c.error);
    EXPECT_FALSE(programs.args("powershell.exe"));
    EXPECT_FALSE(programs.args("rundll32.exe", 200ms));
}

TEST(UninstallGame, PackagesAndLauncherUris) {
    StandIns programs;
    programs.program("powershell.exe", "");
    programs.program("rundll32.exe", "");
    EXPECT_EQ(uninstall_game({"appx", "Publisher.Game_1.0.0.0_x64__8wekyb3d8bbwe", {}, {}}).value(), "Package removed");
    EXPECT_EQ(programs.powershell_command(),
              "Remove-AppxPackage -Package 'Publisher.Game_1.0.0.0_x64__8wekyb3d8bbwe'; if (-not $?) { exit 1 }");
    programs.program("powershell.exe", "exit 1");
    EXPECT_EQ(uninstall_game({"appx", "Gone.Package", {}, {}}).error(), "PowerShell exited with exit code: 1");

    EXPECT_EQ(uninstall_game({"uri", "com.epicgames.launcher://apps/x?action=uninstall", {}, {}}).value(),
              "Handed to the launcher");
    EXPECT_EQ(
        programs.args("rundll32.exe", 5s),
        (std::vector<std::string>{"url.dll,FileProtocolHandler", "com.epicgames.launcher://apps/x?action=uninstall"}));
}
