#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/args.h"
#include "core/result.h"

namespace stowly {

struct CommandLineParts {
    std::string program;
    std::string args;
};

// Whether a text names an existing file (a folder does not count).
using IsFile = std::function<bool(std::string_view path)>;

// Splits an uninstall command line (trimmed first) into the program and its argument text:
// a quoted program; else, among the prefixes ending in ".exe" (any ASCII case) that a blank,
// a quote or the end of the line follows, the longest that names an existing file, or, when
// none does, the shortest; else up to the first blank; else the whole text. A folder such as
// "D:\Tools.exe.bak" never ends the program, even beside a real "D:\Tools.exe".
CommandLineParts split_uninstall_command(std::string_view command_line, const IsFile& is_file);

// Whether the program is Windows Installer: ends with "msiexec.exe" or is "msiexec" (any
// ASCII case).
bool is_windows_installer(std::string_view program);

// The arguments Windows Installer is run with, rebuilt from the checked parts: one removal,
// "/x" or "/uninstall" (any ASCII case) with a product code in braces (joined to it or the
// next word), and otherwise only the flags that keep it quiet or its restart in hand
// ("/quiet", "/passive", "/norestart", "/qn" and the other "/q" levels). Anything else
// (an install, a repair, a package file, properties, a log file) is refused with a text.
Result<std::string> windows_installer_arguments(std::string_view args);

// Runs Windows Installer with the arguments, waits for it and prints its exit code.
std::string windows_installer_command(std::string_view args);

// What Windows Installer's exit code, as the command above printed it, means for the user:
// the success text, or an error text saying what happened.
Result<std::string> windows_installer_outcome(std::string_view printed_exit_code);
std::string remove_package_command(std::string_view package);

Result<std::string> uninstall_game(const Spec& spec);

}  // namespace stowly
