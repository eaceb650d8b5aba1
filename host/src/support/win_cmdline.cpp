#include "support/win_cmdline.h"

namespace stowly {

std::string windows_quote_argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\r\"") == std::string::npos) return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // The backslashes before a quote are escapes of themselves, then one for the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Before the closing quote every backslash must be doubled, or it would escape it.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string windows_command_line(const std::vector<std::string>& program_and_args) {
    std::string line;
    for (std::size_t i = 0; i < program_and_args.size(); ++i) {
        const std::string& item = program_and_args[i];
        if (i == 0) {
            // The program name ends at the next quote and cannot contain one.
            bool needs_quotes = item.empty() || item.find_first_of(" \t") != std::string::npos;
            line += needs_quotes ? "\"" + item + "\"" : item;
        } else {
            line += ' ';
            line += windows_quote_argument(item);
        }
    }
    return line;
}

}  // namespace stowly
