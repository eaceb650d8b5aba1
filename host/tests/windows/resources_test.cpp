// The shipped executable's resources, read the way Explorer and the shell read them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "os/os.h"
#include "os/windows/text.h"

using namespace stowly;

namespace {

// The program is expected one folder above the folder this test runs from.
std::filesystem::path executable() { return os::executable_dir().parent_path() / L"stowly.exe"; }

class Resources : public testing::Test {
protected:
    void SetUp() override {
        // Opened as data, the program's resources can be read without running any of its code.
        m_module =
            LoadLibraryExW(executable().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot open " << executable() << ": "
                                     << win::system_error_text(GetLastError());
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed its ASSERT, and then there is no module to free.
        if (m_module) FreeLibrary(m_module);
    }
    // Returns a view into the loaded module, valid until TearDown frees it. A resource that is not
    // there gives an empty view.
    std::string_view resource(LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(m_module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(m_module, found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(m_module, found)};
    }
    HMODULE m_module = nullptr;
};

// The length counts the closing null, which is cut off: "1.0.0" is reported as 6 and returned as 5
// characters. A missing name gives an empty string.
std::string version_string(const std::vector<char>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return win::to_utf8(std::wstring_view(value, length ? length - 1 : 0));
}

TEST(Executable, IsAWindowedProgram) {
    HANDLE file = CreateFileW(executable().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Both headers have to lie within these first bytes, as nothing further is read; e_lfanew is
    // the offset of the second from the start of the file.
    std::vector<char> head(4096);
    DWORD read = 0;
    ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
    CloseHandle(file);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(head.data() + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(Executable, CarriesItsVersionResource) {
    std::wstring path = executable().native();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    EXPECT_EQ(version_string(info, L"CompanyName"), "Tarnwick");
    EXPECT_EQ(version_string(info, L"FileDescription"), "Stowly");
    EXPECT_EQ(version_string(info, L"ProductName"), "Stowly");
    EXPECT_EQ(version_string(info, L"FileVersion"), "1.0.0");
    EXPECT_EQ(version_string(info, L"ProductVersion"), "1.0.0");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is the major version and the low word the minor, so this is 1.0; the other
    // half holds the last two numbers, both 0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
}

#pragma pack(push, 2)
// Laid out as in the resource, 14 bytes each. Without the packing the compiler would round an
// entry up to 16 and start the first at offset 8 instead of 6.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
struct IconGroup {
    WORD reserved, type, count;
    // Stands for as many entries as count says, laid end to end.
    IconGroupEntry entries[1];
};
#pragma pack(pop)

TEST_F(Resources, IconGroup32512HoldsEverySize) {
    std::string_view group = resource(MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    // The fixed part is three WORDs, 6 bytes, and must be there before count is read.
    ASSERT_GE(group.size(), 6u);
    auto header = reinterpret_cast<const IconGroup*>(group.data());
    ASSERT_EQ(group.size(), 6 + header->count * sizeof(IconGroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const IconGroupEntry& entry = header->entries[i];
        EXPECT_EQ(entry.width, entry.height);
        // A byte cannot hold 256, so the format writes that size as 0.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
        EXPECT_EQ(resource(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3)).size(), entry.bytes);  // RT_ICON
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));
}

TEST_F(Resources, ManifestAsksForCommonControlsSix) {
    std::string manifest(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    std::size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(controls, std::string::npos);
    std::size_t end = manifest.find("/>", controls);
    // The search stops at the end of this element, so a version given elsewhere in the manifest
    // cannot satisfy it.
    EXPECT_NE(manifest.substr(controls, end - controls).find("version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace
