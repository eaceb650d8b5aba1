#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "commands/powershell.h"
#include "stand_ins.h"

using namespace stowly;
using stowly::testing::StandIns;

TEST(PsQuote, EverySingleQuoteFormIsDoubledInsideTheLiteral) {
    struct Case {
        std::string text, literal;
    } cases[] = {
        {"it's", "'it''s'"},
        {"", "''"},
        {"C:\\Games\\$Name [x] `y` \"z\"", "'C:\\Games\\$Name [x] `y` \"z\"'"},
        {"''", "''''''"},
        // PowerShell also ends single-quoted literals at the typographic single quotes.
        {"Tom\xE2\x80\x99s", "'Tom\xE2\x80\x99\xE2\x80\x99s'"},
        {"\xE2\x80\x98x\xE2\x80\x9A\xE2\x80\x9B",
         "'\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B'"},
        {"\xE2\x80\x9C"
         "double\xE2\x80\x9D",
         "'\xE2\x80\x9C"
         "double\xE2\x80\x9D'"},
    };
    for (const Case& c : cases) EXPECT_EQ(ps_quote(c.text), c.literal) << c.text;
}

TEST(StatusText, ExitCodesExceptionCodesAndSignals) {
    using How = os::ExitStatus::How;
    EXPECT_EQ(status_text({How::Exited, 2}), "exit code: 2");
    EXPECT_EQ(status_text({How::Exited, 0x7FFFFFFF}), "exit code: 2147483647");
    EXPECT_EQ(status_text({How::Exited, 0xC0000005}), "0xc0000005");
    EXPECT_EQ(status_text({How::Exited, 0x80000003}), "0x80000003");
    EXPECT_EQ(status_text({How::Signalled, 9}), "signal 9");
}

TEST(RunPowershell, StartsPowerShellWithTheSixArgumentsAndNoInput) {
    StandIns programs;
    programs.program("powershell.exe", "readlink /proc/self/fd/0; echo ' output '");
    auto out = run_powershell("Get-Thing 'x y'");
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out.value(), "/dev/null\n output") << "standard input is the null device; output trimmed at both ends";
    EXPECT_EQ(*programs.args("powershell.exe"),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                                        "Get-Thing 'x y'"}));
}

TEST(RunPowershell, OutcomesBecomeResultsOrErrorTexts) {
    StandIns programs;
    struct Case {
        std::string body;
        bool ok;
        std::string text;
    } cases[] = {
        {"printf 'ok\\377\\n'", true, "ok\xEF\xBF\xBD"},
        {"echo '  something broke  ' >&2; echo out; exit 1", false, "something broke"},
        {"echo out; exit 3", false, "PowerShell exited with exit code: 3"},
        {"echo '   ' >&2; exit 4", false, "PowerShell exited with exit code: 4"},
        {"kill -9 $$", false, "PowerShell exited with signal 9"},
        // Much error output while the host waits on standard output must not stall anyone.
        {"head -c 3000000 /dev/zero | tr '\\0' x >&2; echo done", true, "done"},
    };
    for (const Case& c : cases) {
        programs.program("powershell.exe", c.body);
        auto out = run_powershell("x");
        EXPECT_EQ(out.ok(), c.ok) << c.body;
        EXPECT_EQ(out.ok() ? out.value() : out.error(), c.text) << c.body;
    }
}

TEST(RunPowershell, TheHostsOtherDescriptorsDoNotReachTheChild) {
    StandIns programs;
    int open_fd = ::open("/dev/null", O_RDONLY);  // as a library would, without close-on-exec
    int high = ::fcntl(open_fd, F_DUPFD, 60);
    programs.program("powershell.exe",
                     "if [ -e /proc/$$/fd/" + std::to_string(high) + " ]; then echo leaked; else echo closed; fi");
    auto out = run_powershell("x");
    ::close(high);
    ::close(open_fd);
    EXPECT_EQ(out.value(), "closed");
}

TEST(RunPowershell, MissingPowerShellCannotBeStarted) {
    StandIns programs;
    ::setenv("PATH", programs.dir().str().c_str(), 1);
    EXPECT_EQ(run_powershell("x").error(), "could not start PowerShell: No such file or directory (os error 2)");
}
