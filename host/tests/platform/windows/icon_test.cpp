// exe_icon through the shell's icon functions and WIC, on the real executable (whose icon
// holds 16 to 64-pixel bitmaps and a 256-pixel PNG).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "commands/exe_commands.h"
#include "platform/windows/text.h"
#include "temp_folder.h"

using namespace stowly;

namespace {

std::filesystem::path beside_tests(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path().parent_path() / name;
}

// The width and height a PNG's header chunk gives, after "data:image/png;base64,".
std::pair<unsigned, unsigned> png_size(const std::string& url) {
    const std::string prefix = "data:image/png;base64,";
    EXPECT_EQ(url.substr(0, prefix.size()), prefix);
    std::string bytes;
    unsigned bits = 0, value = 0;
    for (char c : url.substr(prefix.size(), 44)) {
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        value = value << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) bytes += static_cast<char>(value >> (bits -= 8) & 0xff);
    }
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto be32 = [&](std::size_t at) {
        unsigned n = 0;
        for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
        return n;
    };
    return {be32(16), be32(20)};
}

}  // namespace

TEST(WindowsExeIcon, DrawsTheExecutablesIconAtTheAskedSize) {
    std::string exe = win::to_utf8(beside_tests(L"stowly.exe").native());
    struct Case {
        std::optional<std::uint64_t> size;
        unsigned edge;
    } cases[] = {{8, 16}, {16, 16}, {48, 48}, {std::nullopt, 128}, {1000, 256}};
    for (const Case& c : cases) {
        auto icon = exe_icon(exe, c.size);
        ASSERT_TRUE(icon.ok()) << icon.error();
        EXPECT_EQ(png_size(icon.value()), std::make_pair(c.edge, c.edge)) << c.edge;
    }
}

TEST(WindowsExeIcon, AFolderIsNotAFile) {
    TempFolder folder;
    std::string path = win::to_utf8(folder.path().native());
    EXPECT_EQ(exe_icon(path, 32).error(), path + ": not a file");
    EXPECT_EQ(exe_icon(path + "\\none.exe", 32).error(), path + "\\none.exe: not a file");
}
