#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace stowly::os {

// The per-user folders the platform keeps for the application, named by its identifier.
// Each is created on first use, once user_folders_known() has passed.
std::filesystem::path config_dir();  // the window-state file
std::filesystem::path cache_dir();   // the web view's cache
std::filesystem::path data_dir();    // the web view's storage

// Whether the system names the per-user folders above. Linux: each comes from its XDG variable
// or else from HOME; without both there is no folder of the user's own, and the shared temporary
// folder is no place for a library and a web view's storage. Error: what is unset and what to do.
Result<Unit> user_folders_known();

// The folder holding the running executable.
std::filesystem::path executable_dir();

// The per-user cache location itself, without the application's identifier and without
// creating anything: %LOCALAPPDATA% on Windows, $XDG_CACHE_HOME or ~/.cache on Linux. The
// scan runner creates its folder below it and must report a failure, which cache_dir()
// swallows. Error: a text saying which variable is unset.
Result<std::filesystem::path> user_cache_root();

// Creates a folder and every missing parent; an existing folder is no error.
// Error: the system's text, as made by system_error_text().
Result<Unit> create_folders(const std::filesystem::path& folder);

// Whether a program has registered itself as the handler of a URI scheme (lower case,
// without the colon). Windows: HKEY_CLASSES_ROOT\<scheme> carries the value "URL Protocol".
// Linux: the desktop's handler for x-scheme-handler/<scheme>: a default in mimeapps.list, or a
// program the index of the XDG data folders (mimeinfo.cache) names.
bool uri_scheme_registered(std::string_view scheme);

// A console program's line that is not UTF-8, decoded from the system's OEM code page, the one
// Windows PowerShell writes redirected output in. Windows: GetOEMCP() through
// MultiByteToWideChar, so 437, 850, 866, 932 or whatever the PC runs with. Linux: there is no
// system OEM code page; code page 850, which covers the Latin letters of Western European
// titles and user names, so a line a Windows PowerShell stand-in re-encodes still reads as text
// (ASCII is the same in every one of them).
std::string text_from_oem(std::string_view bytes);

// The running process's id, to make file names unique among several running hosts.
std::uint32_t current_process_id();

// How far this machine's local time was ahead of UTC (negative when behind) at a moment given
// as seconds since 1970-01-01 UTC, by the time-zone rules that held then (summer time
// included). Linux: localtime_r's tm_gmtoff; Windows: SystemTimeToTzSpecificLocalTime with the
// zone's rules for that year (GetTimeZoneInformationForYear).
std::int32_t local_utc_offset_seconds(std::int64_t seconds_since_1970);

}  // namespace stowly::os
