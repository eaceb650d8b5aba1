// The benchmark's PowerShell reference route, with a stand-in PowerShell.
#include <gtest/gtest.h>

#include "powershell_icon.h"
#include "stand_ins.h"

using namespace stowly;
using namespace stowly::bench;
using stowly::testing::StandIns;

TEST(ExeIconByPowerShell, TheScriptIsTheThirteenStatementsOnOneLine) {
    EXPECT_EQ(
        icon_script("/g/Tom's Games/game.exe", 128),
        "Add-Type -AssemblyName System.Drawing; Add-Type -TypeDefinition 'using System; using "
        "System.Runtime.InteropServices; public static class PEI { [DllImport(\"user32.dll\", CharSet = "
        "CharSet.Unicode)] public static extern uint PrivateExtractIcons(string f, int i, int cx, int cy, IntPtr[] "
        "ph, uint[] pi, uint n, uint fl); }'; $i = $null; $h = New-Object IntPtr[] 1; $id = New-Object UInt32[] 1; "
        "$n = [PEI]::PrivateExtractIcons('/g/Tom''s Games/game.exe', 0, 128, 128, $h, $id, 1, 0); if ($n -ge 1 "
        "-and $h[0] -ne [IntPtr]::Zero) { $i = [System.Drawing.Icon]::FromHandle($h[0]) }; if (-not $i) { $i = "
        "[System.Drawing.Icon]::ExtractAssociatedIcon('/g/Tom''s Games/game.exe') }; if (-not $i) { exit 2 }; $b = "
        "$i.ToBitmap(); $ms = New-Object IO.MemoryStream; $b.Save($ms, "
        "[System.Drawing.Imaging.ImageFormat]::Png); [Convert]::ToBase64String($ms.ToArray())");
}

TEST(ExeIconByPowerShell, SizeIsClampedAndThePathReachesPowerShellIntact) {
    StandIns programs;
    programs.program("powershell.exe", "echo '  iVBORw0KGgo= '");
    std::string exe = programs.dir().file("Tom's Games/game.exe", "MZ").string();
    struct Case {
        std::optional<std::uint64_t> size;
        unsigned used;
    } cases[] = {{8, 16}, {1000, 256}, {std::nullopt, 128}, {64, 64}};
    for (const Case& c : cases) {
        auto icon = exe_icon_by_powershell(exe, c.size);
        ASSERT_TRUE(icon.ok()) << icon.error();
        EXPECT_EQ(icon.value(), "data:image/png;base64,iVBORw0KGgo=");
        auto args = programs.args("powershell.exe");
        ASSERT_TRUE(args);
        EXPECT_EQ(*args, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                                   "-Command", icon_script(exe, c.used)}));
        std::string size = std::to_string(c.used);
        EXPECT_NE(args->back().find("PrivateExtractIcons('" + programs.dir().str() + "/Tom''s Games/game.exe', 0, " +
                                    size + ", " + size + ","),
                  std::string::npos);
    }
}

TEST(ExeIconByPowerShell, NotAFileNoIconAndPowerShellFailures) {
    StandIns programs;
    std::string folder = programs.dir().folder("Games").string();
    std::string exe = programs.dir().file("Games/game.exe", "MZ").string();
    std::filesystem::create_symlink(exe, programs.dir().path() / "link.exe");

    EXPECT_EQ(exe_icon_by_powershell(folder, std::nullopt).error(), folder + ": not a file");
    EXPECT_EQ(exe_icon_by_powershell(folder + "/none.exe", std::nullopt).error(), folder + "/none.exe: not a file");
    EXPECT_FALSE(programs.args("powershell.exe")) << "nothing is started for a path that is not a file";

    struct Case {
        std::string body, answer;
    } cases[] = {
        {"exit 0", "no icon"},
        {"exit 2", "PowerShell exited with exit code: 2"},
        {"echo '  Exception calling FromHandle  ' >&2; exit 1", "Exception calling FromHandle"},
    };
    for (const Case& c : cases) {
        programs.program("powershell.exe", c.body);
        EXPECT_EQ(exe_icon_by_powershell(programs.dir().str() + "/link.exe", 32).error(), c.answer) << c.body;
    }
}
