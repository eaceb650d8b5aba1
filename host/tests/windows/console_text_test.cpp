// The scanner's lines as Windows PowerShell writes them when its output is redirected, in the
// console's OEM code page, through a real pipe and the system's own conversion.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/scan_runner.h"
#include "os/os.h"
#include "os/process.h"
#include "os/windows/text.h"

using namespace stowly;

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

TEST(ScanLines, OemLinesOnBothStreamsAreDecodedWithTheSystemsCodePage) {
    // 0x82 is é in both code pages; 0xA9 and 0x9B differ, so the system's table is the one used.
    const std::string out = "Pok\x82mon \xA9 \x9B\r\nSteam: 2 games\r\n";
    const std::string err = "Ausf\x81hrung \x9B\r\n";
    struct Expected {
        UINT code_page;
        std::vector<std::string> lines;
        std::string errors;
    } table[] = {
        {437, {"Pok\xC3\xA9mon \xE2\x8C\x90 \xC2\xA2", "Steam: 2 games"}, "Ausf\xC3\xBChrung \xC2\xA2\n"},
        {850, {"Pok\xC3\xA9mon \xC2\xAE \xC3\xB8", "Steam: 2 games"}, "Ausf\xC3\xBChrung \xC3\xB8\n"},
    };
    const Expected* expected = nullptr;
    for (const Expected& e : table)
        if (e.code_page == GetOEMCP()) expected = &e;
    ASSERT_NE(expected, nullptr) << "no expected text for OEM code page " << GetOEMCP();

    std::string child = win::to_utf8((os::executable_dir() / L"host_windows_child.exe").native());
    std::vector<std::string> lines;
    LineSplitter split([&](std::string_view line) { lines.push_back(console_line_text(line, os::text_from_oem)); });
    os::RunOutcome outcome =
        os::run_process({child, {"bytes", hex(out), hex(err)}}, [&](std::string_view bytes) { split.feed(bytes); });
    split.finish();
    ASSERT_FALSE(outcome.error) << outcome.error->text;
    EXPECT_EQ(lines, expected->lines);
    EXPECT_EQ(error_lines(outcome.stderr_bytes, os::text_from_oem), expected->errors);
}

}  // namespace
