#include <gtest/gtest.h>

#include "commands/uninstall_commands.h"
#include "stand_ins.h"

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
        CommandLineParts parts = split_uninstall_command(c.line);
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
    programs.program("powershell.exe", "sleep 0.2");
    struct Case {
        std::string target, command;
    } cases[] = {
        {"MsiExec.exe /X{1234-ABCD}", "Start-Process -FilePath 'msiexec.exe' -ArgumentList '/X{1234-ABCD}' -Wait"},
        {"msiexec /x {GUID}", "Start-Process -FilePath 'msiexec.exe' -ArgumentList '/x {GUID}' -Wait"},
        {"\"C:\\Windows\\System32\\msiexec.exe\" /x {G} TRANSFORMS='a'",
         "Start-Process -FilePath 'msiexec.exe' -ArgumentList '/x {G} TRANSFORMS=''a''' -Wait"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uninstall_game({"cmd", c.target, std::nullopt, std::nullopt}).value(), "Windows Installer finished");
        EXPECT_EQ(programs.powershell_command(), c.command);
    }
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
        {{"uri", "epic://uninstall\nx", {}, {}}, "refusing a URI with quotes or line breaks"},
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
