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
// a quoted program; else the shortest prefix ending in ".exe" (any ASCII case) that names an
// existing file, or, when none does, the prefix up to the first ".exe"; else up to the first
// blank; else the whole text. A folder such as "D:\Tools.exe.bak" must not end the program.
CommandLineParts split_uninstall_command(std::string_view command_line, const IsFile& is_file);

// Whether the program is Windows Installer: ends with "msiexec.exe" or is "msiexec" (any
// ASCII case).
bool is_windows_installer(std::string_view program);

// Runs Windows Installer with the arguments, waits for it and prints its exit code.
std::string windows_installer_command(std::string_view args);

// What Windows Installer's exit code, as the command above printed it, means for the user:
// the success text, or an error text saying what happened.
Result<std::string> windows_installer_outcome(std::string_view printed_exit_code);
std::string remove_package_command(std::string_view package);

Result<std::string> uninstall_game(const Spec& spec);

}  // namespace stowly
