// The scanner's output stream as any bytes, cut into reads anywhere: the first byte picks the
// read size. However the bytes arrive, the same lines come out, none holding a line feed, and
// every line of standard error, in any code page, comes out as UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/scan_runner.h"
#include "support/console_text.h"
#include "support/text.h"

using namespace stowly;

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::vector<std::string> lines_of(std::string_view bytes, std::size_t read_size) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
    while (!bytes.empty()) {
        std::size_t n = std::min(read_size, bytes.size());
        splitter.feed(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    splitter.finish();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t read_size = std::size_t(data[0]) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> whole = lines_of(bytes, bytes.size() + 1);
    check(lines_of(bytes, read_size) == whole);
    for (const std::string& line : whole) check(line.find('\n') == std::string::npos);
    std::string errors = error_lines(bytes, utf8_from_cp850);
    check(!first_invalid_utf8(errors));
    for (const std::string& line : whole) check(!first_invalid_utf8(console_line_text(line, utf8_from_cp850)));
    return 0;
}
