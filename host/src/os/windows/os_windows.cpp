// Per-user folders and process facts on Windows.
#include <shlobj.h>
#include <windows.h>

#include <optional>

#include "core/config.h"
#include "os/os.h"
#include "os/windows/text.h"
#include "support/text.h"

namespace stowly::os {

namespace {

// Asks the shell for the folder, creating it if need be, and falls back to the temporary folder
// when the shell gives none.
std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) folder = path;
    // The buffer is the caller's to free whether or not the call succeeded; freeing null does
    // nothing.
    CoTaskMemFree(path);
    if (folder.empty()) folder = std::filesystem::temp_directory_path();
    return folder;
}

// A failure to create the folder is ignored here, so callers get a path that may not exist.
// user_cache_root() leaves the creating to its caller for that reason.
std::filesystem::path app_folder(REFKNOWNFOLDERID id) {
    std::filesystem::path folder = known_folder(id) / APP_IDENTIFIER;
    (void)create_folders(folder);
    return folder;
}

// A variable that is set but empty counts as unset.
std::optional<std::wstring> environment(const wchar_t* name) {
    // Without a buffer the call returns the size including the terminator, with one the length
    // without it: for "C:\X" first 5, then 4. The second figure trims the terminator off the
    // string.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(size);
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

// The window state follows the user between machines; the web view's data and the cache are
// large and local.
Result<Unit> user_folders_known() { return Unit{}; }  // the shell's known folders always answer

std::filesystem::path config_dir() { return app_folder(FOLDERID_RoamingAppData); }
// The cache and the data share one folder on Windows, so emptying either path would take the
// other's files along.
std::filesystem::path cache_dir() { return app_folder(FOLDERID_LocalAppData); }
std::filesystem::path data_dir() { return app_folder(FOLDERID_LocalAppData); }

std::filesystem::path executable_dir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::filesystem::current_path();
        // A full buffer means the path was cut, as the returned length then equals the buffer's
        // size. The buffer doubles, 260 to 520 and so on, until the length is smaller.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

Result<std::filesystem::path> user_cache_root() {
    std::optional<std::wstring> local = environment(L"LOCALAPPDATA");
    if (!local) return fail("the environment variable LOCALAPPDATA is not set");
    return std::filesystem::path(*local);
}

// Works from the leaf upwards: it calls itself for the parent until it meets a folder that exists,
// then creates the missing ones on the way back.
Result<Unit> create_folders(const std::filesystem::path& folder) {
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Unit{};
    std::filesystem::path parent = folder.parent_path();
    // A root such as "C:\" is its own parent, and a relative name ends in an empty one; both stop
    // the recursion.
    if (!parent.empty() && parent != folder) {
        if (Result<Unit> made = create_folders(parent); !made) return made;
    }
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Unit{};
    // Saved before the attributes are read again, which may replace it. Another process may have
    // created the folder in the meantime, which is success; a file of that name is still an error.
    DWORD code = GetLastError();
    attributes = GetFileAttributesW(folder.c_str());
    if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Unit{};
    return fail(win::system_error_text(code));
}

std::string text_from_oem(std::string_view bytes) {
    if (bytes.empty()) return {};
    // A line is at most a scan line's limit, far inside an int.
    UINT code_page = GetOEMCP();
    int size = static_cast<int>(bytes.size());
    // The first call only measures, the second converts. As the size is passed explicitly, no
    // terminator is counted. If measuring fails, the bytes are read as UTF-8 with losses instead.
    int length = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return lossy_utf8(bytes);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), length);
    return win::to_utf8(wide);
}

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

// Converts the moment to local time and back to ticks, and takes the difference: two hours ahead
// gives 72,000,000,000 ticks, so 7200. A result of 0 also stands for a moment that could not be
// converted.
std::int32_t local_utc_offset_seconds(std::int64_t seconds_since_1970) {
    constexpr std::int64_t EPOCH_1970 = 116'444'736'000'000'000LL;
    // FILETIME counts 100-nanosecond ticks from 1601, so a second is 10,000,000 of them. Moments
    // before 1601 come out negative and cannot be expressed.
    std::int64_t ticks = EPOCH_1970 + seconds_since_1970 * 10'000'000LL;
    if (ticks < 0) return 0;
    FILETIME utc_file{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    SYSTEMTIME utc{}, local{};
    // The zone's rules for that year (summer time moved over the years), as .NET applies them.
    TIME_ZONE_INFORMATION zone{};
    if (!FileTimeToSystemTime(&utc_file, &utc) || !GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
        !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local))
        return 0;
    FILETIME local_file{};
    if (!SystemTimeToFileTime(&local, &local_file)) return 0;
    std::int64_t local_ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(local_file.dwHighDateTime) << 32) |
                                                         local_file.dwLowDateTime);
    return static_cast<std::int32_t>((local_ticks - ticks) / 10'000'000LL);
}

}  // namespace stowly::os
