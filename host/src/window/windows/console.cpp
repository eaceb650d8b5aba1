// Borrowing the console of a terminal that started the program, for as long as it needs it.
#include "window/windows/console.h"

#include <windows.h>

#include <cstdio>

namespace stowly {

namespace {

bool g_attached = false;
UINT g_previous_code_page = 0;

// A stream the parent handed over (a pipe or a file) is kept as it is.
bool has_stream(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attach_parent_console() {
    bool out = has_stream(STD_OUTPUT_HANDLE), err = has_stream(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    g_attached = true;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
    // Results and names are UTF-8; the terminal gets its own code page back when we let go.
    g_previous_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
}

void release_parent_console() {
    if (!g_attached) return;
    g_attached = false;
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_previous_code_page) SetConsoleOutputCP(g_previous_code_page);
    FreeConsole();
}

}  // namespace stowly
