#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace stowly::win {

// UTF-16 as Windows stores names → UTF-8. File names may hold unpaired surrogates; each
// becomes U+FFFD rather than failing the whole name.
std::string to_utf8(std::wstring_view wide);

// UTF-8 → UTF-16. Invalid bytes become U+FFFD, one per maximal invalid subpart.
std::wstring to_wide(std::string_view utf8);

// The system's description of an error code as FormatMessage gives it, without the trailing
// line break, followed by " (os error N)".
std::string system_error_text(DWORD code);

// The same for the errors of WinHTTP (12001 to 12999), whose texts live in winhttp.dll rather
// than in the system's own table; other codes read as system_error_text gives them.
std::string winhttp_error_text(DWORD code);

// The same for COM results: Win32 codes wrapped in an HRESULT read as those codes.
std::string hresult_text(HRESULT result);

}  // namespace stowly::win
