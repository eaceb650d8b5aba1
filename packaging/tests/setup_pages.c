/* Walks an installer's pages under Wine, where nobody is there to click: presses Next until
 * the last page, prints the texts shown on it (one per line, "[hidden]" before those not
 * shown, "[checked]" before ticked boxes), unticks its boxes so nothing is started, and
 * presses Finish.
 * usage: setup_pages TITLE SECONDS     exits 0 when the last page was read, 1 when none came
 * The window is found by the start of its title: the installer adds the page's name to it. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static void print_utf8(const wchar_t* text) {
    char utf8[4096];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) > 0) printf("%s\n", utf8);
}

static BOOL CALLBACK show_text(HWND child, LPARAM unused) {
    (void)unused;
    wchar_t type[32] = L"", text[2048] = L"", line[2100];
    GetClassNameW(child, type, 32);
    GetWindowTextW(child, text, 2048);
    if (!text[0] || (_wcsicmp(type, L"Static") != 0 && _wcsicmp(type, L"Button") != 0)) return TRUE;
    BOOL box = _wcsicmp(type, L"Button") == 0 && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    BOOL checked = box && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    swprintf(line, 2100, L"%ls%ls%ls", IsWindowVisible(child) ? L"" : L"[hidden] ", checked ? L"[checked] " : L"", text);
    print_utf8(line);
    if (box) SendMessageW(child, BM_SETCHECK, BST_UNCHECKED, 0);
    return TRUE;
}

static const wchar_t* title;
static HWND found;

static BOOL CALLBACK find_setup(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t type[32] = L"", text[256] = L"";
    GetClassNameW(window, type, 32);
    GetWindowTextW(window, text, 256);
    if (wcscmp(type, L"#32770") == 0 && wcsncmp(text, title, wcslen(title)) == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: setup_pages TITLE SECONDS\n");
        return 2;
    }
    title = argv[1];
    ULONGLONG until = GetTickCount64() + 1000ull * wcstoul(argv[2], NULL, 10);
    while (GetTickCount64() < until) {
        Sleep(200);
        found = NULL;
        EnumWindows(find_setup, 0);
        HWND setup = found;
        HWND next = setup ? GetDlgItem(setup, IDOK) : NULL;
        if (!next || !IsWindowEnabled(next)) continue;
        wchar_t label[64] = L"";
        GetWindowTextW(next, label, 64);
        if (wcsstr(label, L"Finish")) {
            Sleep(500);  /* the page's show function runs after the button is relabelled */
            EnumChildWindows(setup, show_text, 0);
            fflush(stdout);
        }
        /* As a click does: the button's own command, which the installer takes as Next. */
        PostMessageW(setup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)next);
        if (wcsstr(label, L"Finish")) return 0;
        Sleep(1000);
    }
    return 1;
}
