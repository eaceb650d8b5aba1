#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.h"
#include "core/protected_folders.h"
#include "core/result.h"

namespace stowly {

// Opens a launcher's link, a web page or a settings page with the handler the system has
// registered for its scheme, without waiting. Refuses a URI with a double quote, white space
// or a control character (the links scans record have none; the shell would read such a text
// as more than one argument), any other scheme (core/uri_policy.h), and a launcher's scheme no
// program registered.
Result<Unit> open_uri(const std::string& uri);

// Whether a program may be started as a game: a path on a local drive ("C:\…"; on Linux an
// absolute path, or a drive path read through STOWLY_DRIVES) to a file named "*.exe" (any ASCII case).
// Scripts, shortcuts and links (".bat", ".cmd", ".hta", ".lnk", ".url"), relative paths and
// network or device paths ("\\server\share", "\\?\UNC\…", "\\.\…") would have the shell
// run something other than a game, or run it from another computer. The error says why.
Result<Unit> check_launch_program(std::string_view program, PathStyle style);

// The PowerShell command that starts a program detached in `working_folder`, with the
// trimmed argument text as its argument string when it is not blank. Every text is a
// literal: nothing in a path is read as a wildcard.
std::string start_process_command(std::string_view program, std::string_view working_folder, std::string_view args);

// Starts a program detached through PowerShell (never waited for). It must be an existing file; it runs in
// `cwd` when that names an existing folder, else in its own folder.
Result<Unit> start_exe(const std::string& program, const std::optional<std::string>& args,
                       const std::optional<std::string>& cwd);

// Whether a packaged application's id may be handed to Explorer: only the characters such
// ids are made of (family name, "!", application id).
bool is_safe_app_id(std::string_view id);

Result<std::string> launch_game(const Spec& spec);

// The process names worth asking about, in the given order.
std::vector<std::string> usable_process_names(const std::vector<std::string>& names);

// The Get-Process query for the usable names (none must be empty).
std::string process_query(const std::vector<std::string>& usable_names);

Result<bool> process_running(const std::vector<std::string>& names);

// The folders, of those given and in their order, that hold one of the executables (at any
// depth), each named once as it was given. Windows paths match in any case and with either
// slash; Linux ones exactly.
std::vector<std::string> folders_holding(const std::vector<std::string>& folders,
                                         const std::vector<std::string>& executables, PathStyle style);

// The game folders a running process was started from: its executable lies inside one.
std::vector<std::string> running_games(const std::vector<std::string>& folders);

}  // namespace stowly
