#pragma once

#include <string>
#include <vector>

namespace stowly {

// Joins a program and its arguments into one Windows command line that programs splitting
// it by the usual rules (CommandLineToArgvW, the C runtime) turn back into exactly the same
// arguments: an argument that is empty or holds a blank, a tab, a line break or a double
// quote is put in double quotes; inside them each double quote is preceded by a backslash,
// and backslashes are doubled where they come before a double quote (an escaped one or the
// closing one). Backslashes elsewhere stay single. The program, the first item, is quoted
// without escapes, as Windows reads the program name up to the next quote.
std::string windows_command_line(const std::vector<std::string>& program_and_args);

// One argument by those rules.
std::string windows_quote_argument(const std::string& argument);

}  // namespace stowly
