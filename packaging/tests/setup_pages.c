/* Walks an installer's or uninstaller's pages under Wine, where nobody is there to click:
 * presses Next until the last page (Finish, or Close after an uninstall), prints the texts
 * shown on it (one per line, "[hidden]" before those not shown, "[checked]" before ticked
 * boxes), unticks its boxes so nothing is started, and presses Finish or Close. A yes/no
 * question on the way is printed as "question: TEXT" and answered with ANSWER.
 * usage: setup_pages TITLE SECONDS [yes|no]   exits 0 when the last page was read, 1 when
 *        none came, 3 when a question came with no answer to give
 * Windows are found by the start of their title: the installer adds the page's name to it. */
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
static HWND found[8];
static int found_count;

static BOOL CALLBACK find_setup(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t type[32] = L"", text[256] = L"";
    GetClassNameW(window, type, 32);
    GetWindowTextW(window, text, 256);
    if (wcscmp(type, L"#32770") == 0 && wcsncmp(text, title, wcslen(title)) == 0 && found_count < 8)
        found[found_count++] = window;
    return TRUE;
}

/* A message box's text is its longest static control. */
static BOOL CALLBACK longest_text(HWND child, LPARAM best) {
    wchar_t type[16] = L"", text[2048] = L"";
    GetClassNameW(child, type, 16);
    GetWindowTextW(child, text, 2048);
    if (_wcsicmp(type, L"Static") == 0 && wcslen(text) > wcslen((wchar_t*)best)) wcscpy((wchar_t*)best, text);
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: setup_pages TITLE SECONDS [yes|no]\n");
        return 2;
    }
    title = argv[1];
    const wchar_t* answer = argc == 4 ? argv[3] : NULL;
    ULONGLONG until = GetTickCount64() + 1000ull * wcstoul(argv[2], NULL, 10);
    while (GetTickCount64() < until) {
        Sleep(200);
        found_count = 0;
        EnumWindows(find_setup, 0);
        HWND setup = NULL, question = NULL;
        for (int i = 0; i < found_count; ++i) {
            if (GetDlgItem(found[i], IDYES)) question = found[i];
            else setup = found[i];
        }
        if (question) {
            wchar_t text[2048] = L"", line[2100];
            EnumChildWindows(question, longest_text, (LPARAM)text);
            swprintf(line, 2100, L"question: %ls", text);
            print_utf8(line);
            fflush(stdout);
            if (!answer) return 3;
            int button = _wcsicmp(answer, L"yes") == 0 ? IDYES : IDNO;
            PostMessageW(question, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(question, button));
            Sleep(1000);
            continue;
        }
        HWND next = setup ? GetDlgItem(setup, IDOK) : NULL;
        if (!next || !IsWindowEnabled(next)) continue;
        wchar_t label[64] = L"";
        GetWindowTextW(next, label, 64);
        BOOL last = wcsstr(label, L"Finish") || wcsstr(label, L"Close");
        if (last) {
            Sleep(500);  /* the page's show function runs after the button is relabelled */
            EnumChildWindows(setup, show_text, 0);
            fflush(stdout);
        }
        /* As a click does: the button's own command, which the installer takes as Next. */
        PostMessageW(setup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)next);
        if (last) return 0;
        Sleep(1000);
    }
    return 1;
}
