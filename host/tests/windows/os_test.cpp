/*
 * Compares what the os functions say about folders, time, the running program and registered link
 * schemes with what Win32 answers directly. Some tests change state wider than themselves, the
 * process environment or the registry, and put it back at the end. Where a changed variable is
 * concerned, it is restored before the assertions, so a failure does not spill into later tests.
 */
#include <gtest/gtest.h>

#include "os/os.h"
#include "os/windows/text.h"
#include "temp_folder.h"

using namespace stowly;

namespace {

TEST(UserFolders, AreNamedByTheApplicationAndExist) {
    for (const std::filesystem::path& folder : {os::config_dir(), os::cache_dir(), os::data_dir()}) {
        EXPECT_EQ(folder.filename(), std::filesystem::path(L"com.tarnwick.stowly")) << folder;
        DWORD attributes = GetFileAttributesW(folder.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << folder;
    }
}

TEST(UserFolders, TheCacheRootIsLocalAppData) {
    wchar_t local[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    Result<std::filesystem::path> root = os::user_cache_root();
    ASSERT_TRUE(root.ok()) << root.error();
    EXPECT_EQ(root.value(), std::filesystem::path(local));
    EXPECT_EQ(os::cache_dir(), root.value() / L"com.tarnwick.stowly");

    // A null value removes the variable. The answer is captured and the old value restored before
    // anything is asserted, because the environment is shared by the whole process.
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    Result<std::filesystem::path> unset = os::user_cache_root();
    SetEnvironmentVariableW(L"LOCALAPPDATA", local);
    ASSERT_FALSE(unset.ok());
    // The error has to name the variable, so a user can tell what is unset.
    EXPECT_NE(unset.error().find("LOCALAPPDATA"), std::string::npos) << unset.error();
}

TEST(CreateFolders, MakesEveryMissingParentAndAcceptsExistingFolders) {
    TempFolder temp;
    std::filesystem::path deep = temp.path() / L"a" / L"b" / L"c";
    ASSERT_TRUE(os::create_folders(deep).ok());
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // Calling again on a finished tree is a success, not an "already exists" error.
    EXPECT_TRUE(os::create_folders(deep).ok());

    temp.write(L"file", "x");
    // A plain file stands where a parent folder would have to be, so the call must fail and pass
    // on the system's text.
    Result<Unit> blocked = os::create_folders(temp.path() / L"file" / L"below");
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().find(" (os error "), std::string::npos) << blocked.error();
}

// Now, the zone's offset is the one the system applies to the current time.
TEST(LocalTime, TheOffsetNowIsTheSystemsOwn) {
    FILETIME now{}, local{};
    GetSystemTimeAsFileTime(&now);
    ASSERT_TRUE(FileTimeToLocalFileTime(&now, &local));
    auto ticks = [](const FILETIME& t) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    // Turns 100-nanosecond steps since 1601 into whole seconds since 1970, the form the tested
    // function takes.
    std::int64_t seconds = (ticks(now) - 116'444'736'000'000'000LL) / 10'000'000;
    // One hour ahead of UTC, the difference is 36000000000 steps, which gives 3600 seconds.
    EXPECT_EQ(os::local_utc_offset_seconds(seconds), (ticks(local) - ticks(now)) / 10'000'000);
}

TEST(ExecutableDir, IsTheFolderOfTheRunningProgram) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(os::executable_dir(), std::filesystem::path(std::wstring(self, length)).parent_path());
    EXPECT_EQ(os::current_process_id(), GetCurrentProcessId());
}

TEST(UriSchemes, RegisteredWhenTheirKeyCarriesUrlProtocol) {
    // A failed ASSERT inside this lambda returns from the lambda only, not from the test.
    auto make_key = [](const wchar_t* name, bool url_protocol) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (url_protocol) RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), 2);
        RegCloseKey(key);
    };
    make_key(L"stowly-test-launcher", true);
    // A key without the URL Protocol value stands for an ordinary file type; the key's existence
    // alone must not count.
    make_key(L"stowly-test-file-type", false);
    EXPECT_TRUE(os::uri_scheme_registered("stowly-test-launcher"));
    EXPECT_FALSE(os::uri_scheme_registered("stowly-test-file-type"));
    EXPECT_FALSE(os::uri_scheme_registered("stowly-test-missing"));
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"stowly-test-launcher");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"stowly-test-file-type");
    // Asked again after the deletion, which shows that the earlier yes was not remembered.
    EXPECT_FALSE(os::uri_scheme_registered("stowly-test-launcher"));
}

}  // namespace
