#pragma once

// Reading the file system: the few calls whose facts or error texts differ between systems.
// Every error text here is the system's description followed by " (os error N)", built with
// system_error_text() from support/system_error.h right after the failing call (errno on
// Linux, GetLastError() on Windows). Paths are native paths; callers build them from UTF-8
// with path_from_text() and never give them to the user, only the texts they were sent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace stowly::os {

// What a folder entry counts as.
// - Link: never listed, followed or counted. On Windows a reparse point (attribute 0x400)
//   whose tag has the name-surrogate bit (0x20000000): symbolic links, junctions, mounted
//   folders. On Linux a symbolic link, or a folder on another file system than the folder
//   being listed (a mount point).
// - Folder: a directory (attribute 0x10) that is not a link.
// - File: everything else, reparse points without the name-surrogate bit included.
enum class EntryKind { File, Folder, Link };

struct DirEntry {
    // The name as the system gives it, for joining to the folder; text_from_path() in
    // support/text.h turns it into UTF-8 with invalid parts replaced by U+FFFD.
    std::filesystem::path name;
    EntryKind kind = EntryKind::File;
    // Files only, taken from the listing itself (Windows: WIN32_FIND_DATA; Linux: one
    // lstat-like query per entry, which is what a listing costs there).
    std::uint64_t size = 0;
    // The last-write time as whole milliseconds since 1970-01-01 UTC, rounded down; empty when
    // the time is before 1970. Windows: ms_since_1970_from_filetime(); Linux:
    // ms_since_1970(seconds, nanoseconds) from support/file_time.h.
    std::optional<std::int64_t> modified_ms;
    // The same time to the 100 nanoseconds a Windows file time holds, since 1970-01-01 UTC
    // rounded toward the past (negative before 1970): the precision a report's times are written in.
    std::int64_t modified_ticks = 0;
};

// Lists one folder, in the order the system gives its entries. "." and ".." never appear;
// an entry whose facts cannot be read is left out. Error: the folder cannot be opened.
Result<std::vector<DirEntry>> list_folder(const std::filesystem::path& folder);

// What a path names, following links. Missing also stands for "cannot be examined".
enum class PathKind { Missing, File, Folder, Other };
PathKind path_kind(const std::filesystem::path& path);

// The size of the file at `path`, following links. Error: the size cannot be read.
Result<std::uint64_t> file_size(const std::filesystem::path& path);

// Reads the file at `path` from its start, stopping after `limit` + 1 bytes so that a file
// that grew past the caller's limit since its size was read is noticed without loading it.
// Only a file on a disk is read: a pipe, a socket or a device is refused as soon as it is
// opened, without waiting for a writer or reading from it, with NOT_A_DISK_FILE_TEXT.
// Error: the file cannot be opened or read (a folder fails here with the system's text).
inline constexpr const char* NOT_A_DISK_FILE_TEXT = "not a file on a disk (a pipe or a device), so it is not read";
Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit);

// Deletes a file; failures are ignored by the callers, so none is reported.
void remove_file(const std::filesystem::path& path);

// The path the system really opens for `path`: absolute, with links and "." or ".." resolved as
// far as the path exists (Linux: after STOWLY_DRIVES maps a drive path). Unchanged when it cannot
// be resolved.
std::filesystem::path resolved_path(const std::filesystem::path& path);

}  // namespace stowly::os
