/*
 * Exercises the Windows file-system layer on real files: folder listing, entry kinds, long-path
 * prefixes, bounded reads, sizes and path kinds. Tests that touch the disk start from their own
 * TempFolder, set up files with it or with direct Win32 calls, then compare what the os functions
 * report. The direct calls matter where a state is hard to reach otherwise, such as an exact write
 * time, a 5 GiB size or a path beyond the classic limit. Entry kinds and path prefixes are also
 * checked as tables of inputs and answers, with no disk involved.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <map>

#include "os/fs.h"
#include "os/windows/entry_kind.h"
#include "os/windows/long_path.h"
#include "os/windows/text.h"
#include "temp_folder.h"

using namespace stowly;
using os::EntryKind;

namespace {

// The size test must come first: without it the subtraction would wrap for a text shorter than the
// tail, and compare would throw on the position.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Keys entries by their UTF-8 name, so tests need not rely on the order of a listing. Two entries
// with the same name would fall together, which the count checks on the map would then show.
std::map<std::string, os::DirEntry> by_name(const std::vector<os::DirEntry>& entries) {
    std::map<std::string, os::DirEntry> map;
    for (const os::DirEntry& entry : entries) map[win::to_utf8(entry.name.native())] = entry;
    return map;
}

// Takes a FILETIME value, counted in 100-nanosecond steps since 1601. FILE_FLAG_BACKUP_SEMANTICS
// lets the call open folders as well as files. A failed ASSERT here leaves only this helper, so
// the calling test runs on and fails later at its own time check.
void set_modified(const std::filesystem::path& file, std::uint64_t filetime) {
    HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // FILETIME holds two 32-bit halves: the first cast keeps the low half, the shift brings down
    // the high one.
    FILETIME time{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
}

// Being a reparse point is not enough to be a link: just the mount point and symbolic link tags in
// this table make one. With other tags the directory attribute decides between file and folder, so
// deduplicated files and cloud folders stay ordinary entries. The last row shows that a tag counts
// for nothing unless the reparse attribute is set too.
TEST(EntryKind, ClassifiesByAttributesAndReparseTag) {
    constexpr DWORD DIR = FILE_ATTRIBUTE_DIRECTORY, REPARSE = FILE_ATTRIBUTE_REPARSE_POINT;
    struct Case {
        const char* name;
        DWORD attributes, tag;
        EntryKind kind;
    } cases[] = {
        {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, EntryKind::File},
        {"plain folder", DIR, 0, EntryKind::Folder},
        {"junction", DIR | REPARSE, IO_REPARSE_TAG_MOUNT_POINT, EntryKind::Link},
        {"folder symbolic link", DIR | REPARSE, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
        {"file symbolic link", REPARSE, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
        {"deduplicated file", REPARSE, IO_REPARSE_TAG_DEDUP, EntryKind::File},
        {"app execution alias", REPARSE, 0x8000001B, EntryKind::File},
        {"cloud placeholder folder", DIR | REPARSE, 0x9000601A, EntryKind::Folder},
        {"tag without the reparse attribute", DIR, IO_REPARSE_TAG_MOUNT_POINT, EntryKind::Folder},
    };
    for (const Case& c : cases) EXPECT_EQ(os::entry_kind(c.attributes, c.tag), c.kind) << c.name;
}

TEST(ListFolder, GivesNamesKindsSizesAndTimesFromTheListing) {
    TempFolder temp;
    std::filesystem::path game = temp.write(L"game.exe", std::string(1234, 'x'));
    temp.write(L"empty.txt", "");
    temp.write(L"\u00e9t\u00e9 \u30b2\u30fc\u30e0.txt", "ab");
    std::filesystem::create_directory(temp.path() / L"Data");
    // 2021-01-01 00:00:00.123 UTC as a FILETIME.
    set_modified(game, 132539328001230000ULL);

    Result<std::vector<os::DirEntry>> listed = os::list_folder(temp.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    auto entries = by_name(listed.value());
    // The count is asserted before the lookups because operator[] adds a default entry for a name
    // that is not there.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries["game.exe"].kind, EntryKind::File);
    EXPECT_EQ(entries["game.exe"].size, 1234u);
    // FILETIME 132539328001230000 less 116444736000000000, the value for 1970, leaves
    // 16094592001230000 steps; divided by 10000 steps a millisecond that is 1609459200123.
    EXPECT_EQ(entries["game.exe"].modified_ms, 1609459200123);
    EXPECT_EQ(entries["game.exe"].name, std::filesystem::path(L"game.exe"));
    EXPECT_EQ(entries["empty.txt"].size, 0u);
    EXPECT_EQ(entries["Data"].kind, EntryKind::Folder);
    // The key is the UTF-8 spelling of the accented and Japanese name written above, so this also
    // checks that names outside ASCII survive the listing.
    EXPECT_EQ(entries["\xc3\xa9t\xc3\xa9 \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.txt"].size, 2u);
}

// 5 GiB is 0x140000000: a high part of 1 and a low part of 0x40000000. A listing that dropped the
// high part would report 1 GiB.
TEST(ListFolder, SizesBeyondFourGigabytesKeepTheirHighPart) {
    TempFolder temp;
    std::filesystem::path big = temp.path() / L"big.pak";
    HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 5LL << 30;  // sparse where the file system allows it, so nothing is written
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, nullptr, nullptr);
    // SetEndOfFile puts the end at the current file pointer, so the pointer has to move first.
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    // The handle was opened with no sharing and is closed before the listing. NTFS may also bring
    // the size in a directory entry up to date only once the handle closes.
    CloseHandle(file);

    Result<std::vector<os::DirEntry>> listed = os::list_folder(temp.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].size, 5ULL << 30);
    // The size is asked for a second way, since a single-file query can lose the high part
    // independently of the listing.
    Result<std::uint64_t> size = os::file_size(big);
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(size.value(), 5ULL << 30);
}

// The time stays absent instead of turning negative or wrapping to a huge unsigned number, while
// the entry itself is still listed.
TEST(ListFolder, TimesBefore1970AreLeftEmpty) {
    TempFolder temp;
    std::filesystem::path old = temp.write(L"old.txt", "x");
    set_modified(old, 116444736000000000ULL - 10000000ULL);  // one second before 1970
    Result<std::vector<os::DirEntry>> listed = os::list_folder(temp.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_FALSE(listed.value()[0].modified_ms.has_value());
}

TEST(ListFolder, SymbolicLinksAreListedAsLinks) {
    TempFolder temp;
    std::filesystem::create_directory(temp.path() / L"target");
    std::filesystem::path link = temp.path() / L"link";
    // The unprivileged flag lets an ordinary user make the link where Windows has developer mode
    // on; elsewhere the call may fail and the test is skipped.
    bool created = CreateSymbolicLinkW(link.c_str(), (temp.path() / L"target").c_str(),
                                       SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Wine 8 answers success here without making a link, cannot make junctions at all, and
    // lists the host's own symbolic links with the reparse attribute but no tag: the tags the
    // listing carries can only be seen on Windows. How tags are read is covered by
    // EntryKind.ClassifiesByAttributesAndReparseTag.
    if (!created || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system made no symbolic link";
    Result<std::vector<os::DirEntry>> listed = os::list_folder(temp.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    auto entries = by_name(listed.value());
    // Checked by count first, since looking up a missing name would quietly create it.
    ASSERT_EQ(entries.count("link"), 1u);
    EXPECT_EQ(entries["link"].kind, EntryKind::Link);
    EXPECT_EQ(entries["target"].kind, EntryKind::Folder);
}

// Windows enumerates "." and ".." even for a folder with nothing in it, so an empty result also
// shows that these two are left out.
TEST(ListFolder, AnEmptyFolderListsNothing) {
    TempFolder temp;
    Result<std::vector<os::DirEntry>> listed = os::list_folder(temp.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_TRUE(listed.value().empty());
}

// An error must end in " (os error N)" and stay on one line. System messages normally end in a
// line break, which has to be removed before the code is appended.
TEST(ListFolder, FailuresCarryTheSystemText) {
    TempFolder temp;
    std::filesystem::path file = temp.write(L"file.txt", "x");
    struct Case {
        const char* name;
        std::filesystem::path path;
    } cases[] = {
        {"missing folder", temp.path() / L"missing"},
        {"missing parent", temp.path() / L"missing" / L"deeper"},
        {"a file", file},
    };
    for (const Case& c : cases) {
        Result<std::vector<os::DirEntry>> listed = os::list_folder(c.path);
        ASSERT_FALSE(listed.ok()) << c.name;
        EXPECT_TRUE(ends_with(listed.error(), ")") && listed.error().find(" (os error ") != std::string::npos)
            << c.name << ": " << listed.error();
        EXPECT_EQ(listed.error().find_first_of("\r\n"), std::string::npos) << c.name;
    }
}

// The setup adds the long-path prefix itself, but the os functions get the plain path, so the test
// passes only if they cope with the length on their own.
TEST(ListFolder, PathsLongerThanTheClassicLimitWork) {
    TempFolder temp;
    std::wstring path = temp.path().native();
    // Each pass adds about 28 characters until the path has at least 300, past the 260 of
    // MAX_PATH. CreateDirectoryW makes one level at a time, so every level is created before the
    // next is appended.
    for (int i = 0; path.size() < 300; ++i) {
        path += L"\\a-rather-long-folder-name-" + std::to_wstring(i);
        std::wstring prefixed = win::long_path(path);
        ASSERT_TRUE(CreateDirectoryW(prefixed.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    std::wstring file = win::long_path(path + L"\\save.dat");
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "12345", 5, &written, nullptr);
    CloseHandle(handle);

    Result<std::vector<os::DirEntry>> listed = os::list_folder(path);
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].size, 5u);
    Result<std::string> read = os::read_file(path + L"\\save.dat", 100);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "12345");
    os::remove_file(path + L"\\save.dat");
    // The result of remove_file is not looked at; that the path is now missing is the proof that
    // the removal worked.
    EXPECT_EQ(os::path_kind(path + L"\\save.dat"), os::PathKind::Missing);
}

TEST(LongPath, PrefixesOnlyLongAbsolutePaths) {
    // With 250 characters the doubled-separator case is 256 long, still under MAX_PATH, yet a
    // prefix is expected. CreateDirectoryW already refuses plain paths from 248 characters.
    std::wstring deep(250, L'x');
    struct Case {
        const char* name;
        std::wstring in, out;
    } cases[] = {
        {"short path unchanged", L"C:\\Games\\a/b", L"C:\\Games\\a/b"},
        {"long drive path", L"C:\\Games/" + deep, L"\\\\?\\C:\\Games\\" + deep},
        {"dots folded", L"D:\\a\\.\\b\\..\\" + deep, L"\\\\?\\D:\\a\\" + deep},
        {"doubled separators", L"D:\\a\\\\" + deep, L"\\\\?\\D:\\a\\" + deep},
        {"network share", L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        {"already prefixed", L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
        {"relative", L"games\\" + deep, L"games\\" + deep},
    };
    for (const Case& c : cases) EXPECT_EQ(win::long_path(c.in), c.out) << c.name;
}

// The extra byte lets a caller tell a file that just fits from one that is too long. For ten
// bytes, a limit of 10 returns ten, while a limit of 4 returns five, one more than allowed.
TEST(ReadFile, ReadsUpToOneByteBeyondTheLimit) {
    TempFolder temp;
    std::filesystem::path file = temp.write(L"manifest.acf", "0123456789");
    struct Case {
        std::uint64_t limit;
        std::string expected;
    } cases[] = {{100, "0123456789"}, {10, "0123456789"}, {4, "01234"}, {0, "0"}};
    for (const Case& c : cases) {
        Result<std::string> read = os::read_file(file, c.limit);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), c.expected) << "limit " << c.limit;
    }
}

// Opening succeeds only if both sides agree: the writer here shares reading, and the reader must
// in turn share writing, or Windows reports a sharing violation.
TEST(ReadFile, ReadsFilesOthersHaveOpenForWriting) {
    TempFolder temp;
    std::filesystem::path file = temp.write(L"log.txt", "line");
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    Result<std::string> read = os::read_file(file, 100);
    // Closed before the assertions, so that a failing one cannot leave the file open while the
    // temporary folder is cleaned up.
    CloseHandle(writer);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "line");
}

TEST(ReadFile, FailuresCarryTheSystemTextAndCode) {
    TempFolder temp;
    Result<std::string> missing = os::read_file(temp.path() / L"missing.txt", 100);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(ends_with(missing.error(), " (os error 2)")) << missing.error();
    EXPECT_EQ(missing.error(), win::system_error_text(ERROR_FILE_NOT_FOUND));

    Result<std::string> folder = os::read_file(temp.path(), 100);
    ASSERT_FALSE(folder.ok());
    // Opening a folder as if it were a file is refused by Windows with code 5, access denied, not
    // with a code that says it is a folder.
    EXPECT_TRUE(ends_with(folder.error(), " (os error 5)")) << folder.error();

    Result<std::uint64_t> size = os::file_size(temp.path() / L"missing.txt");
    ASSERT_FALSE(size.ok());
    EXPECT_TRUE(ends_with(size.error(), " (os error 2)")) << size.error();
}

TEST(PathKind, TellsFilesFoldersAndMissingPaths) {
    TempFolder temp;
    std::filesystem::path file = temp.write(L"a.txt", "x");
    EXPECT_EQ(os::path_kind(file), os::PathKind::File);
    EXPECT_EQ(os::path_kind(temp.path()), os::PathKind::Folder);
    EXPECT_EQ(os::path_kind(temp.path() / L"missing"), os::PathKind::Missing);
    // An empty path counts as missing; it is not taken to mean the current folder.
    EXPECT_EQ(os::path_kind(L""), os::PathKind::Missing);
}

}  // namespace
