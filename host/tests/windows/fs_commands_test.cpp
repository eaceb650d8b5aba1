// The file-system commands on the Win32 layer, with real folders, as the page calls them.
#include <gtest/gtest.h>

#include "commands/fs_commands.h"
#include "os/windows/text.h"
#include "temp_folder.h"

using namespace stowly;

namespace {

// Goes from the native wide string straight to UTF-8, the form the commands take. path::string()
// would use the system's narrow code page, which can lose letters such as the accented one below.
std::string text(const std::filesystem::path& path) { return win::to_utf8(path.native()); }

// Sets the length by moving the end of the file, so no data is written and a file of several
// gigabytes is made quickly. The disk must still have room for it, as the file is not marked
// sparse. A failed ASSERT leaves this helper only; the calling test runs on.
void make_sized(const std::filesystem::path& file, long long size) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(handle));
    CloseHandle(handle);
}

// The time is in FILETIME units, 100 ns ticks since 1601. Later writes to the file would replace
// it, so call this once the contents and size are final.
void set_modified(const std::filesystem::path& file, std::uint64_t filetime) {
    HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The first cast keeps the low 32 bits and the shift supplies the high 32.
    FILETIME time{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    SetFileTime(handle, nullptr, nullptr, &time);
    CloseHandle(handle);
}

TEST(ListDirOnWindows, SortsFoldersAndFilesByName) {
    TempFolder temp;
    temp.write(L"steam.exe", "x");
    temp.write(L"\u00c9diteur.txt", "x");
    temp.write(L"readme.TXT", "x");
    std::filesystem::create_directory(temp.path() / L"steamapps");
    std::filesystem::create_directory(temp.path() / L"Config");

    Result<DirListing> listing = list_dir(text(temp.path()));
    ASSERT_TRUE(listing.ok()) << listing.error();
    EXPECT_EQ(listing->dirs, (std::vector<std::string>{"Config", "steamapps"}));
    // The accented name comes last because its code point is above the ASCII letters; a
    // language-aware sort would put it before readme.TXT. The literal is split since the d after
    // \x89 is a hex digit and would be read as part of the escape.
    EXPECT_EQ(listing->files, (std::vector<std::string>{"readme.TXT", "steam.exe",
                                                        "\xc3\x89"
                                                        "diteur.txt"}));
}

TEST(ListDirOnWindows, TakesForwardSlashesAndATrailingSeparator) {
    TempFolder temp;
    std::filesystem::create_directory(temp.path() / L"Games");
    temp.write(L"Games\\game.exe", "x");
    std::string forward = text(temp.path() / L"Games");
    for (char& c : forward)
        if (c == '\\') c = '/';
    for (const std::string& path : {forward, forward + "/", text(temp.path() / L"Games") + "\\"}) {
        Result<DirListing> listing = list_dir(path);
        ASSERT_TRUE(listing.ok()) << path << ": " << listing.error();
        EXPECT_EQ(listing->files, std::vector<std::string>{"game.exe"}) << path;
    }
}

TEST(ListDirOnWindows, ErrorsNameThePathAsSentAndTheSystemText) {
    TempFolder temp;
    // Mixes backslashes with a forward slash on purpose, so the error matches only if the path is
    // repeated unchanged.
    std::string missing = text(temp.path()) + "/missing";
    Result<DirListing> listing = list_dir(missing);
    ASSERT_FALSE(listing.ok());
    EXPECT_EQ(listing.error(), missing + ": " + win::system_error_text(ERROR_PATH_NOT_FOUND)) << listing.error();
}

TEST(ReadTextOnWindows, ReadsSmallFilesAndRefusesLargeOnes) {
    TempFolder temp;
    std::filesystem::path manifest = temp.write(L"appmanifest_440.acf", "\"AppState\"\r\n{\r\n}\r\n");
    Result<std::string> read = read_text(text(manifest));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "\"AppState\"\r\n{\r\n}\r\n");

    std::filesystem::path large = temp.path() / L"large.acf";
    // One byte past the limit is the smallest size that must be refused.
    make_sized(large, TEXT_LIMIT + 1);
    Result<std::string> refused = read_text(text(large));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), text(large) + ": file too large to be a manifest");

    Result<std::string> missing = read_text(text(temp.path() / L"missing.acf"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              text(temp.path() / L"missing.acf") + ": " + win::system_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(ReadTextOnWindows, ANamedPipeAnswersAtOnceAndIsNeverConnected) {
    // A pipe of this test's own, whose server never writes: a read would wait for ever.
    std::wstring name = L"\\\\.\\pipe\\stowly-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (std::wstring path : {name, L"//./pipe/stowly-test-" + std::to_wstring(GetCurrentProcessId())}) {
        std::string sent = win::to_utf8(path);
        // The two commands fit in one list because they have the same signature.
        for (auto read : {read_text, read_image}) {
            Result<std::string> result = read(sent);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), sent + ": not a file on a disk (a pipe or a device), so it is not read");
        }
    }
    CloseHandle(pipe);
}

TEST(ReadImageOnWindows, GivesADataUrl) {
    TempFolder temp;
    // The upper-case extension must still give image/png. The bytes 89 50 4E encode as iVBO and
    // the last one, 47, as Rw==.
    std::filesystem::path cover = temp.write(L"cover.PNG", "\x89PNG");
    Result<std::string> read = read_image(text(cover));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "data:image/png;base64,iVBORw==");
}

TEST(MeasureDirOnWindows, CountsEveryFileBelowWithItsFullSize) {
    TempFolder temp;
    std::filesystem::create_directories(temp.path() / L"game" / L"data" / L"deep");
    temp.write(L"game\\game.exe", std::string(1000, 'x'));
    temp.write(L"game\\data\\a.pak", std::string(24, 'x'));
    std::filesystem::path newest = temp.write(L"game\\data\\deep\\b.pak", "");
    // 6 GiB is 6442450944 bytes, more than 32 bits can hold, so a total that dropped the high half
    // of the size would fail.
    make_sized(temp.path() / L"game" / L"data" / L"huge.pak", 6LL << 30);
    // The newest file is empty and in the deepest folder, so its time is found only if the walk
    // goes all the way down and does not skip empty files.
    set_modified(newest, 133000000000000000ULL);  // 2022-06-14, later than the others are set to
    for (const wchar_t* name : {L"game\\game.exe", L"game\\data\\a.pak", L"game\\data\\huge.pak"})
        set_modified(temp.path() / name, 132000000000000000ULL);

    DirMeasure measure = measure_dir(text(temp.path() / L"game")).value();
    EXPECT_EQ(measure.files, 4u);
    // 1000 + 24 + 0 bytes make the 1024, and the huge file adds the rest.
    EXPECT_EQ(measure.bytes, 1024u + (6ULL << 30));
    // Subtracting the ticks between 1601 and 1970 and dividing by 10000 ticks per millisecond
    // gives 1655526400000. The folders were only just created and keep their current times, so
    // counting a folder's time would give a later result.
    EXPECT_EQ(measure.last_modified_ms, (133000000000000000LL - 116444736000000000LL) / 10000);
    EXPECT_EQ(to_json(measure)["lastModifiedMs"], (133000000000000000LL - 116444736000000000LL) / 10000);
}

TEST(MeasureDirOnWindows, AMissingFolderMeasuresNothing) {
    TempFolder temp;
    // A missing folder is a success with zero totals here, whereas list_dir reports an error.
    DirMeasure measure = measure_dir(text(temp.path() / L"missing")).value();
    EXPECT_EQ(measure.files, 0u);
    EXPECT_EQ(measure.bytes, 0u);
    // The time is absent, not zero, so it cannot be taken for a date in 1970.
    EXPECT_FALSE(measure.last_modified_ms.has_value());
}

}  // namespace
