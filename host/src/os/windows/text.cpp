#include "os/windows/text.h"

#include <cstdint>
#include <cstdio>

#include "support/system_error.h"
#include "support/text.h"

namespace stowly::win {

namespace {

void append_utf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 | (c >> 10));
        out += static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
    }
}

std::string format_message(DWORD code, HMODULE module = nullptr) {
    wchar_t* buffer = nullptr;
    DWORD source = module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_IGNORE_INSERTS, module, code,
                                  0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? to_utf8(std::wstring_view(buffer, length)) : std::string();
    LocalFree(buffer);
    return text;
}

}  // namespace

std::string to_utf8(std::wstring_view wide) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return lossy_utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring to_wide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (char32_t c : to_code_points(lossy_utf8(utf8))) append_utf16(out, c);
    return out;
}

std::string system_error_text(DWORD code) {
    std::string text = format_message(code);
    return stowly::system_error_text(text.empty() ? "Unknown error" : text, static_cast<long>(code));
}

std::string winhttp_error_text(DWORD code) {
    constexpr DWORD FIRST = 12001, LAST = 12999;  // WINHTTP_ERROR_BASE and the range it reserves
    HMODULE winhttp = code >= FIRST && code <= LAST ? GetModuleHandleW(L"winhttp.dll") : nullptr;
    std::string text = winhttp ? format_message(code, winhttp) : std::string();
    if (text.empty()) return system_error_text(code);
    return stowly::system_error_text(text, static_cast<long>(code));
}

std::string hresult_text(HRESULT result) {
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) return system_error_text(HRESULT_CODE(result));
    std::string text = format_message(static_cast<DWORD>(result));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return (text.empty() ? "COM error" : text) + " (HRESULT " + code + ")";
}

}  // namespace stowly::win
