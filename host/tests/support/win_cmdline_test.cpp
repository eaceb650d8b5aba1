#include <gtest/gtest.h>

#include "support/win_cmdline.h"

using namespace stowly;

namespace {

// How Windows programs split their command line (CommandLineToArgvW and the C runtime):
// the program name runs to the next blank outside quotes, with no escapes; in arguments
// 2n backslashes before a quote give n backslashes and a quote that opens or closes,
// 2n+1 give n backslashes and a literal quote, other backslashes are literal.
std::vector<std::string> split_like_windows(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    std::string program;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
    }
    out.push_back(program);
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2)
                    arg += '"';
                else
                    quoted = !quoted;
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}

}  // namespace

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsQuotingAndEscapesBackslashesBeforeQuotes) {
    struct Case {
        std::string argument, quoted;
    } cases[] = {
        {"-NoProfile", "-NoProfile"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},  // a trailing backslash must not escape the closing quote
        {"C:\\Games\\x", "C:\\Games\\x"},                      // backslashes alone stay single
        {"a\\\"b", "\"a\\\\\\\"b\""},                          // backslash before a quote: doubled, then the escape
        {"tab\there", "\"tab\there\""},
    };
    for (const Case& c : cases) EXPECT_EQ(windows_quote_argument(c.argument), c.quoted) << c.argument;
}

TEST(WindowsCommandLine, ProgramsSplitTheLineBackIntoTheSameArguments) {
    std::vector<std::string> argv = {
        "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
        "-Command",
        "Add-Type -TypeDefinition '[DllImport(\"user32.dll\")]'",
        "",
        "C:\\Bob's Apps\\",
        "\\\\server\\share\\",
        "ends with backslash and quote\\\"",
        "\\\\\"",
        "url.dll,FileProtocolHandler",
        "steam://rungameid/220",
        "multi\nline",
    };
    EXPECT_EQ(split_like_windows(windows_command_line(argv)), argv);
    std::vector<std::string> spaced = {"C:\\Program Files\\App\\app.exe", "x"};
    EXPECT_EQ(windows_command_line(spaced), "\"C:\\Program Files\\App\\app.exe\" x");
    EXPECT_EQ(split_like_windows(windows_command_line(spaced)), spaced);
}
