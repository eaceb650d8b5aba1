// Answers the message box another program shows, for tests of start-up failures under Wine,
// where nobody is there to press OK. Prints the box's text (UTF-8) and presses OK.
// usage: dialog_answerer TITLE SECONDS      exits 0 when a box was answered, 1 when none came
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// A message box's text is its longest static control (the icon is a static one too).
BOOL CALLBACK longest_text(HWND child, LPARAM found) {
    wchar_t type[16] = L"";
    GetClassNameW(child, type, 16);
    if (_wcsicmp(type, L"Static") != 0) return TRUE;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
    auto* best = reinterpret_cast<std::wstring*>(found);
    if (text.size() > best->size()) *best = text;
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog_answerer TITLE SECONDS\n");
        return 2;
    }
    ULONGLONG until = GetTickCount64() + 1000ull * std::wcstoul(argv[2], nullptr, 10);
    while (GetTickCount64() < until) {
        if (HWND box = FindWindowW(L"#32770", argv[1])) {
            std::wstring text;
            EnumChildWindows(box, longest_text, reinterpret_cast<LPARAM>(&text));
            int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
            std::printf("%s\n", utf8.c_str());
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    std::fprintf(stderr, "no message box titled %ls appeared\n", argv[1]);
    return 1;
}
