#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace stowly {

// Turns a line a console program wrote, in whatever code page it chose, into UTF-8.
using CodePageDecoder = std::function<std::string(std::string_view bytes)>;

// A line as it is when it is valid UTF-8, else as `from_oem` decodes it. Windows PowerShell
// writes redirected output in the console's OEM code page, fixed when it starts, whatever the
// command asks for: a title with an accent, or PowerShell's own localised error, arrives as
// such bytes and must reach the user as text, not be dropped. A line of plain ASCII reads the
// same either way, and a line in an OEM code page that happens to be valid UTF-8 is rare
// enough (two or more accented capitals and box characters in a row) to read as UTF-8.
std::string console_line_text(std::string_view line, const CodePageDecoder& from_oem);

// Bytes in code page 850 (the OEM code page of Western European Windows) as UTF-8. Every byte
// is a character there, so nothing is lost; bytes below 0x80 are ASCII.
std::string utf8_from_cp850(std::string_view bytes);

}  // namespace stowly
