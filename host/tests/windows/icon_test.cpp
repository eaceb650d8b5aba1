// exe_icon through the shell's icon functions and WIC, on the real executable (whose icon
// holds 16 to 64-pixel bitmaps and a 256-pixel PNG).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "commands/exe_commands.h"
#include "os/windows/text.h"
#include "temp_folder.h"

// The fixture names its resource types as the file format numbers them; windows.h has macros
// of the same names.
#undef RT_ICON
#undef RT_GROUP_ICON
#include "pe_fixture.h"

namespace {
constexpr std::uint32_t RT_ICON_ID = stowly::testing::RT_ICON;
constexpr std::uint32_t RT_GROUP_ICON_ID = stowly::testing::RT_GROUP_ICON;
}  // namespace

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

namespace {

// The colour of the middle pixel of an answered PNG, as "rrggbbaa", decoded by WIC.
std::string middle_pixel(const std::string& url) {
    const std::string prefix = "data:image/png;base64,";
    std::string bytes;
    unsigned bits = 0, value = 0;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (char c : url.substr(prefix.size())) {
        if (c == '=') break;
        value = value << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) bytes += static_cast<char>(value >> (bits -= 8) & 0xff);
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    Microsoft::WRL::ComPtr<IWICStream> stream;
    Microsoft::WRL::ComPtr<IWICBitmapDecoder> decoder;
    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
    Microsoft::WRL::ComPtr<IWICFormatConverter> rgba;
    UINT width = 0, height = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&rgba)) ||
        FAILED(rgba->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0,
                                WICBitmapPaletteTypeCustom)) ||
        FAILED(rgba->GetSize(&width, &height)))
        return "undecodable";
    WICRect middle{static_cast<INT>(width / 2), static_cast<INT>(height / 2), 1, 1};
    BYTE pixel[4] = {};
    if (FAILED(rgba->CopyPixels(&middle, 4, 4, pixel))) return "undecodable";
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", pixel[0], pixel[1], pixel[2], pixel[3]);
    return hex;
}

}  // namespace

// The shell's own extraction decodes a PNG icon at whatever size it declares before scaling
// it; the host picks the image itself and passes over one that claims more than 1024 pixels.
TEST(WindowsExeIcon, APngClaimingAHugeSizeIsPassedOverForTheNextImage) {
    using namespace stowly::testing;
    // A PNG header claiming 16000 pixels a side, and a green 32-pixel bitmap beside it.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (std::size_t at : {16u, 20u}) {
        huge.resize(at);
        huge += std::string("\0\0\x3e\x80", 4);
    }
    huge += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    TempFolder folder;
    std::filesystem::path exe = folder.path() / L"game.exe";
    {
        std::ofstream out(exe, std::ios::binary);
        out << executable({{RT_GROUP_ICON_ID, 1, icon_group({{256, 32, 1}, {32, 32, 2}})},
                           {RT_ICON_ID, 1, huge},
                           {RT_ICON_ID, 2, solid_bitmap(32, std::string("\0\xff\0\xff", 4))}});
    }
    auto icon = exe_icon(win::to_utf8(exe.native()), 128);
    ASSERT_TRUE(icon.ok()) << icon.error();
    EXPECT_EQ(png_size(icon.value()), std::make_pair(128u, 128u));
    EXPECT_EQ(middle_pixel(icon.value()), "00ff00ff");
}
