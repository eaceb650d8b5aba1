/*
 * Pins down the conversions between UTF-8 and UTF-16 and the form of the error texts. Broken input
 * is expected to convert with U+FFFD in place of the bad parts, not to fail, so only valid text
 * survives a round trip. The error texts end with their code and hold no line break.
 */
#include <gtest/gtest.h>

#include "os/windows/text.h"

using stowly::win::hresult_text;
using stowly::win::system_error_text;
using stowly::win::to_utf8;
using stowly::win::to_wide;
using stowly::win::winhttp_error_text;

namespace {

// Serves both directions: one test reads wide as input and utf8 as the answer, the other the
// reverse. The name tells which case failed.
struct WideCase {
    const char* name;
    std::wstring wide;
    std::string utf8;
};

// Each unpaired surrogate becomes one U+FFFD, bytes EF BF BD. In D800 D800 DC00 the first is alone
// and is replaced, while the second still pairs with DC00 to give U+10000.
TEST(TextConversion, Utf16ToUtf8) {
    const WideCase cases[] = {
        {"empty", L"", ""},
        {"ascii", L"Games\\Steam", "Games\\Steam"},
        {"two-byte", L"Caf\u00e9", "Caf\xc3\xa9"},
        {"three-byte", L"\u30b2\u30fc\u30e0", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
        {"surrogate pair", std::wstring{0xD83C, 0xDFAE}, "\xf0\x9f\x8e\xae"},
        {"lone high surrogate", std::wstring{L'a', 0xD83C, L'b'},
         "a\xef\xbf\xbd"
         "b"},
        {"lone low surrogate", std::wstring{L'a', 0xDFAE}, "a\xef\xbf\xbd"},
        {"high surrogate at the end", std::wstring{L'x', 0xD800}, "x\xef\xbf\xbd"},
        {"two high surrogates", std::wstring{0xD800, 0xD800, 0xDC00}, "\xef\xbf\xbd\xf0\x90\x80\x80"},
        {"reversed pair", std::wstring{0xDC00, 0xD800}, "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const WideCase& c : cases) EXPECT_EQ(to_utf8(c.wide), c.utf8) << c.name;
}

// A sequence cut short but valid so far gives one U+FFFD: E2 82 before another E2 counts once.
// Bytes that can never start or continue a sequence count singly, so F4 90 80 80 gives four.
TEST(TextConversion, Utf8ToUtf16) {
    const WideCase cases[] = {
        {"empty", L"", ""},
        {"ascii", L"C:\\Games", "C:\\Games"},
        {"two-byte", L"Caf\u00e9", "Caf\xc3\xa9"},
        {"four-byte", std::wstring{0xD83C, 0xDFAE}, "\xf0\x9f\x8e\xae"},
        {"highest code point", std::wstring{0xDBFF, 0xDFFF}, "\xf4\x8f\xbf\xbf"},
        {"stray continuation bytes", L"a\ufffd\ufffdb",
         "a\x80\x80"
         "b"},
        {"truncated sequence before a character", L"\ufffd\u20ac", "\xe2\x82\xe2\x82\xac"},
        {"truncated at the end", L"a\ufffd", "a\xf0\x9f\x8e"},
        {"overlong slash", L"\ufffd\ufffd", "\xc0\xaf"},
        {"encoded surrogate", L"\ufffd\ufffd\ufffd", "\xed\xa0\x80"},
        {"past U+10FFFF", L"\ufffd\ufffd\ufffd\ufffd", "\xf4\x90\x80\x80"},
        {"invalid lead byte", L"\ufffdx", "\xffx"},
    };
    for (const WideCase& c : cases) EXPECT_EQ(to_wide(c.utf8), c.wide) << c.name;
}

TEST(TextConversion, ValidTextSurvivesTheRoundTrip) {
    const std::string texts[] = {"plain", "\xc3\xa9t\xc3\xa9", "\xe6\xbc\xa2\xe5\xad\x97",
                                 "\xf0\x9f\x8e\xae \xf0\x9f\x95\xb9"};
    for (const std::string& text : texts) EXPECT_EQ(to_utf8(to_wide(text)), text);
}

TEST(SystemErrorText, EndsWithTheCodeAndNoLineBreak) {
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND}) {
        std::string text = system_error_text(code);
        std::string suffix = " (os error " + std::to_string(code) + ")";
        // Demands some message before the code, and keeps the subtraction below from wrapping
        // round.
        ASSERT_GT(text.size(), suffix.size());
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
}

TEST(SystemErrorText, ComResultsWrappingWin32CodesReadAsThoseCodes) {
    EXPECT_EQ(hresult_text(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), system_error_text(ERROR_FILE_NOT_FOUND));
    // This result does not wrap a Win32 code, so it keeps its own number in hexadecimal.
    std::string other = hresult_text(E_NOINTERFACE);
    EXPECT_NE(other.find("(HRESULT 0x80004002)"), std::string::npos) << other;
}

TEST(SystemErrorText, WinHttpFailuresReadWinHttpsOwnTexts) {
    // A code that is not one of WinHTTP's own reads the same as from the system.
    EXPECT_EQ(winhttp_error_text(ERROR_ACCESS_DENIED), system_error_text(ERROR_ACCESS_DENIED));
    // The fetch has used WinHTTP before it asks for a text, so the library is loaded.
    HMODULE winhttp = LoadLibraryW(L"winhttp.dll");
    ASSERT_NE(winhttp, nullptr);
    wchar_t probe[256];
    // A result of 0 means no text was found for the probe code; the test is then skipped, since
    // there is nothing to compare with.
    if (!FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, winhttp, 12002, 0, probe, 256,
                        nullptr))
        GTEST_SKIP() << "this system's winhttp.dll carries no message texts (Wine's does not)";
    for (DWORD code : {12002u /* timed out */, 12007u /* name not resolved */, 12029u /* cannot connect */}) {
        std::string text = winhttp_error_text(code);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with those words.
        EXPECT_EQ(text.rfind("Unknown error", 0), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(" (os error " + std::to_string(code) + ")")) << text;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
}

}  // namespace
