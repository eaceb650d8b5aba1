// Explorer and the Recycle Bin through the shell.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <mutex>
#include <utility>

#include "os/shell.h"
#include "os/windows/com_object.h"
#include "os/windows/file_operation.h"
#include "os/windows/handle.h"
#include "os/windows/text.h"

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

using Microsoft::WRL::ComPtr;

constexpr const char* NO_RECYCLE_BIN =
    "This drive has no Recycle Bin, or the folder is larger than it may hold: nothing was deleted. Open the folder "
    "to remove it yourself.";

std::mutex maker_lock;
win::FileOperationMaker maker;

HRESULT make_file_operation(IFileOperation** out) {
    {
        std::lock_guard lock(maker_lock);
        if (maker) return maker(out);
    }
    return CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(out));
}

// The window the class of main_window.cpp makes in this process; none when run without one.
HWND main_window() {
    struct Search {
        DWORD process = GetCurrentProcessId();
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* search = reinterpret_cast<Search*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[64] = {};
            if (process != search->process || !GetClassNameW(window, name, 64) ||
                std::wstring_view(name) != L"StowlyMainWindow")
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Watches a move to the Recycle Bin item by item. The shell decides per item whether the bin
// can take it (a drive without one, a folder larger than it may hold); an item it would destroy
// instead is cancelled before anything of it goes.
class RecycleOnly final : public win::ComObject<IFileOperationProgressSink, IFileOperationProgressSink> {
public:
    bool would_delete = false;  // an item the shell meant to delete for good was stopped
    bool deleted = false;       // an item went without reaching the bin
    bool recycled = false;      // an item is now in the bin
    HRESULT failure = S_OK;     // the first item the shell could not move

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
        if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) return S_OK;
        would_delete = true;
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT result, IShellItem* in_bin) override {
        if (FAILED(result)) {
            if (SUCCEEDED(failure) && result != HRESULT_FROM_WIN32(ERROR_CANCELLED)) failure = result;
        } else if (in_bin) {
            recycled = true;
        } else {
            deleted = true;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }
};

}  // namespace

RecycleRules recycle_rules() {
    return {PathStyle::Windows,
            {
                {known_folder_text(FOLDERID_Windows), "the Windows folder"},
                {known_folder_text(FOLDERID_ProgramFiles), "the Program Files folder"},
                {known_folder_text(FOLDERID_ProgramFilesX86), "the Program Files (x86) folder"},
                {known_folder_text(FOLDERID_UserProfiles), "the folder of the users' profiles"},
                {known_folder_text(FOLDERID_Profile), "the user's profile folder"},
                {known_folder_text(FOLDERID_Downloads), "the Downloads folder"},
            },
            {known_folder_text(FOLDERID_Downloads), known_folder_text(FOLDERID_Profile) + "\\Downloads"}};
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

std::optional<bool> is_link(std::string_view path) {
    DWORD attributes = GetFileAttributesW(win::to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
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
    std::string name(folder);
    IFileOperation* raw = nullptr;
    HRESULT result = make_file_operation(&raw);
    if (FAILED(result) || !raw)
        return fail("The Recycle Bin cannot be reached (" + win::hresult_text(result) +
                    "): nothing was moved. Open the folder to remove it yourself.");
    ComPtr<IFileOperation> operation(raw);
    ComPtr<IShellItem> item;
    result = SHCreateItemFromParsingName(win::to_wide(folder).c_str(), nullptr, IID_PPV_ARGS(&item));
    if (FAILED(result)) return fail(name + ": " + win::hresult_text(result) + "; nothing was moved");

    // The shell asks nothing (the page has asked), shows no progress and recycles; what it
    // still has to say, a file in use, it says over the main window, or not at all without one.
    HWND owner = main_window();
    DWORD flags = FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOF_NOCONFIRMATION | FOF_SILENT;
    if (!owner) flags |= FOF_NOERRORUI;
    if (FAILED(result = operation->SetOperationFlags(flags)))
        return fail("The Recycle Bin cannot be used (" + win::hresult_text(result) +
                    "): nothing was moved. Open the folder to remove it yourself.");
    if (owner) operation->SetOwnerWindow(owner);
    ComPtr<RecycleOnly> sink;
    sink.Attach(new RecycleOnly);
    DWORD cookie = 0;
    if (FAILED(result = operation->Advise(sink.Get(), &cookie)))
        return fail("The Recycle Bin cannot be used (" + win::hresult_text(result) +
                    "): nothing was moved. Open the folder to remove it yourself.");
    result = operation->DeleteItem(item.Get(), nullptr);
    if (SUCCEEDED(result)) result = operation->PerformOperations();
    BOOL aborted = FALSE;
    operation->GetAnyOperationsAborted(&aborted);
    operation->Unadvise(cookie);

    if (sink->would_delete) return fail(NO_RECYCLE_BIN);
    if (sink->deleted) return fail("The shell deleted part of " + name + " instead of moving it to the Recycle Bin");
    if (FAILED(sink->failure)) return fail(name + ": " + win::hresult_text(sink->failure));
    if (FAILED(result)) return fail(name + ": " + win::hresult_text(result));
    if (aborted) return fail("The move of " + name + " to the Recycle Bin was cancelled");
    // Only an item the shell says is now in the bin was recycled; anything else is no move.
    if (!sink->recycled)
        return fail("The shell did not say that " + name + " reached the Recycle Bin: look for it there");
    return Unit{};
}

}  // namespace stowly::os

namespace stowly::win {

void set_file_operation_maker(FileOperationMaker replacement) {
    std::lock_guard lock(os::maker_lock);
    os::maker = std::move(replacement);
}

}  // namespace stowly::win
