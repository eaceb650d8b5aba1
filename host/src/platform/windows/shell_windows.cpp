// Explorer and the Recycle Bin through the shell.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "platform/shell.h"
#include "platform/windows/handle.h"
#include "platform/windows/text.h"

namespace stowly::os {

namespace {

std::string known_folder_text(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string text;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) text = win::to_utf8(path);
    CoTaskMemFree(path);
    return text;
}

// The shell's calls expect COM on the calling thread; each command runs on a worker of its own.
struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComApartment() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

}  // namespace

RecycleRules recycle_rules() {
    return {PathStyle::Windows,
            {
                {known_folder_text(FOLDERID_Windows), "the Windows folder"},
                {known_folder_text(FOLDERID_ProgramFiles), "the Program Files folder"},
                {known_folder_text(FOLDERID_ProgramFilesX86), "the Program Files (x86) folder"},
                {known_folder_text(FOLDERID_Profile), "the user's profile folder"},
            }};
}

std::string recycle_bin_name() { return "the Recycle Bin"; }

std::optional<std::string> resolved_folder(std::string_view path) {
    std::wstring wide = win::to_wide(path);
    // Backup semantics let CreateFile open a folder; no access is asked for, only its name.
    HANDLE raw = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
    win::Handle handle(raw);
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetFinalPathNameByHandleW(raw, final.data(), static_cast<DWORD>(final.size()), 0);
        if (length == 0) return std::nullopt;
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length);
    }
    // The answer carries the "\\?\" prefix; the rules compare the ordinary spelling.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    return win::to_utf8(final);
}

Result<Unit> show_in_file_manager(std::string_view folder) {
    ComApartment com;
    std::wstring wide = win::to_wide(folder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The worker thread may end before the shell has finished handing the folder to Explorer.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return fail(win::system_error_text(GetLastError()));
    return Unit{};
}

Result<Unit> move_to_recycle_bin(std::string_view folder) {
    ComApartment com;
    // The operation takes a list ended by an empty name: two terminating zeros.
    std::wstring from = win::to_wide(folder);
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Undo makes it a move to the Recycle Bin. Where the bin cannot take the folder (too large,
    // a drive without one) the shell would delete it for good; the nuke warning asks the user
    // first, overriding "no confirmation" for exactly that case.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_WANTNUKEWARNING;
    int code = SHFileOperationW(&op);
    if (op.fAnyOperationsAborted) return fail("The move to the Recycle Bin was cancelled: " + std::string(folder));
    if (code != 0) {
        char hex[16];
        wsprintfA(hex, "0x%X", code);
        return fail("The shell could not move the folder to the Recycle Bin (error " + std::string(hex) +
                    "): " + std::string(folder));
    }
    if (GetFileAttributesW(win::to_wide(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        return fail("The folder is still in its place after the move: " + std::string(folder));
    return Unit{};
}

}  // namespace stowly::os
