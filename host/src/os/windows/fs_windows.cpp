// Reading the file system on Windows.
#include <windows.h>

#include "os/fs.h"
#include "os/windows/entry_kind.h"
#include "os/windows/handle.h"
#include "os/windows/long_path.h"
#include "os/windows/text.h"
#include "support/file_time.h"

namespace stowly::os {

namespace {

// Reads the thread's last error, so it has to be called straight after the failing call, before
// another system call can overwrite the code.
Error last_error() { return fail(win::system_error_text(GetLastError())); }

// Joins the two 32-bit halves Windows gives for sizes and times. The high half is widened before
// the shift, as shifting a 32-bit value by 32 is undefined: high 1 and low 0 give 4294967296.
std::uint64_t whole(DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; }

// Opens a path for its facts only, following links; folders need the backup flag to open.
win::Handle open_for_facts(const std::filesystem::path& path) {
    std::wstring native = win::long_path(path.native());
    // Asking only for attributes and sharing everything lets this open a file that another program
    // is reading, writing or about to delete. On failure the handle comes back empty and the last
    // error holds the reason.
    return win::Handle(CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

// The link test has to come first: a junction carries the directory attribute too and would
// otherwise count as a folder, so a walk could leave the tree or go round in circles.
EntryKind entry_kind(DWORD attributes, DWORD reparse_tag) {
    // Only name surrogates (symbolic links, junctions, mounted folders) point somewhere else;
    // other reparse points (deduplicated or cloud files, app aliases) are what they look like.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparse_tag)) return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    return EntryKind::File;
}

// Lists one level, without "." and "..", in whatever order the file system gives. Links are
// reported as links and not followed.
Result<std::vector<DirEntry>> list_folder(const std::filesystem::path& folder) {
    std::wstring pattern = win::long_path(folder.native());
    // The search needs a wildcard below the folder: "D:\Games" becomes "D:\Games\*", while "D:\"
    // gets only the star and no second backslash.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    win::FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                          FIND_FIRST_EX_LARGE_FETCH));
    std::vector<DirEntry> entries;
    if (find.get() == INVALID_HANDLE_VALUE) {
        // The failed search returned INVALID_HANDLE_VALUE, which the deleter would pass to
        // FindClose, so it is given up first. The code is saved next because path_kind() below
        // makes system calls that may change it.
        find.release();
        DWORD code = GetLastError();
        // The root of an empty drive has not even "." to list.
        if (code == ERROR_FILE_NOT_FOUND && path_kind(folder) == PathKind::Folder) return entries;
        return fail(win::system_error_text(code));
    }
    // The opening call has already filled in the first entry, so the body runs before
    // FindNextFileW asks for another.
    do {
        std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        DirEntry entry;
        entry.name = std::wstring(name);
        // For a reparse point the listing carries its tag in dwReserved0.
        entry.kind = entry_kind(data.dwFileAttributes, data.dwReserved0);
        if (entry.kind == EntryKind::File) entry.size = whole(data.nFileSizeHigh, data.nFileSizeLow);
        std::uint64_t written = whole(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
        entry.modified_ms = ms_since_1970_from_filetime(written);
        entry.modified_ticks = ticks_since_1970_from_filetime(written);
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    return entries;
}

// Follows links, so a link to a folder is a Folder. Missing also covers a path that exists but
// cannot be opened or queried, for example for want of rights.
PathKind path_kind(const std::filesystem::path& path) {
    win::Handle handle = open_for_facts(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return PathKind::Missing;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    return GetFileType(handle.get()) == FILE_TYPE_DISK ? PathKind::File : PathKind::Other;
}

Result<std::uint64_t> file_size(const std::filesystem::path& path) {
    win::Handle handle = open_for_facts(path);
    if (!handle) return last_error();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) return last_error();
    return whole(info.nFileSizeHigh, info.nFileSizeLow);
}

// Returns at most one byte more than the limit, so a caller can tell a file that is too long from
// one that just fits: with limit 100, a result of 101 bytes means there was more.
Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit) {
    std::wstring native = win::long_path(path.native());
    win::Handle file(CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return last_error();
    // A pipe's read waits for its server to write, and a device's may never end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return fail(NOT_A_DISK_FILE_TEXT);
    std::string bytes;
    // Adding 1 to UINT64_MAX would wrap to 0 and read nothing, so that value stays as it is and in
    // effect means no limit.
    const std::uint64_t wanted = limit == UINT64_MAX ? limit : limit + 1;
    char buffer[64 * 1024];
    while (bytes.size() < wanted) {
        // The last chunk shrinks to what is still wanted: limit 100000 reads 65536 bytes, then at
        // most 34465.
        DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(sizeof buffer, wanted - bytes.size()));
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, chunk, &read, nullptr)) return last_error();
        if (read == 0) break;
        bytes.append(buffer, read);
    }
    return bytes;
}

// The outcome is not reported: a file that is missing or cannot be deleted leaves the caller none
// the wiser.
void remove_file(const std::filesystem::path& path) {
    std::wstring native = win::long_path(path.native());
    DeleteFileW(native.c_str());
}

// The part of the path that exists is resolved through its links and the remainder only
// normalised, so a path not created yet works too. On an error the path comes back as given.
std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

}  // namespace stowly::os
