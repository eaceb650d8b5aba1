#pragma once

#include <string>
#include <string_view>

#include "core/args.h"
#include "core/result.h"

namespace stowly {

struct CommandLineParts {
    std::string program;
    std::string args;
};

// Splits an uninstall command line (trimmed first) into the program and its argument text:
// a quoted program; else up to and including the first ".exe" (any ASCII case); else up to
// the first blank; else the whole text.
CommandLineParts split_uninstall_command(std::string_view command_line);

// Whether the program is Windows Installer: ends with "msiexec.exe" or is "msiexec" (any
// ASCII case).
bool is_windows_installer(std::string_view program);

std::string windows_installer_command(std::string_view args);
std::string remove_package_command(std::string_view package);

Result<std::string> uninstall_game(const Spec& spec);

}  // namespace stowly
