// recycle_path on the Win32 layer, with real folders and a stand-in for the shell's file
// operation, which can be made to answer as a drive without a Recycle Bin does.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "commands/folder_commands.h"
#include "os/windows/com_object.h"
#include "os/windows/file_operation.h"
#include "os/windows/text.h"
#include "temp_folder.h"

using namespace stowly;

namespace {

// On Windows native() is UTF-16, while the request and the error messages under test hold UTF-8.
std::string text(const std::filesystem::path& path) { return win::to_utf8(path.native()); }

// How the stand-in shell answers a delete.
enum class Shell {
    Recycles,          // asks the sink with the recycle flag, then moves the folder into its bin
    CannotRecycle,     // asks the sink without the flag (no bin on the drive), deleting unless stopped
    DeletesUnasked,    // deletes for good without asking the sink first, and says so after
    LeavesAFileInUse,  // recycles what it can; one file stays behind with a sharing violation
};

// What the move handed the shell.
struct Handed {
    // Stays 0 until SetOperationFlags is called, just as the path stays empty until
    // PerformOperations runs.
    DWORD flags = 0;
    std::wstring path;
};

// Advise, SetOperationFlags and DeleteItem only record what they are given; PerformOperations then
// does all the work before it returns, on real folders. The tests can therefore judge both the
// answer of recycle_path and what is left on disk.
class FakeFileOperation final : public win::ComObject<IFileOperation, IFileOperation> {
public:
    FakeFileOperation(Shell shell, std::filesystem::path bin, std::shared_ptr<Handed> handed)
        : m_shell(shell), m_bin(std::move(bin)), m_handed(std::move(handed)) {}

    HRESULT STDMETHODCALLTYPE Advise(IFileOperationProgressSink* sink, DWORD* cookie) override {
        m_sink = sink;
        // The reference taken here is given back by Unadvise, or by the destructor if Unadvise was
        // not called.
        m_sink->AddRef();
        *cookie = 1;
        return S_OK;
    }
    // The cookie is ignored because one sink is held at a time. Clearing the pointer keeps the
    // destructor from releasing the same sink twice.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
        if (m_sink) m_sink->Release();
        m_sink = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOperationFlags(DWORD value) override {
        m_handed->flags = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteItem(IShellItem* item, IFileOperationProgressSink*) override {
        m_item = item;
        // The delete runs later, in PerformOperations, so the item needs its own reference in case
        // the caller lets go of it before then. The sink passed per item is ignored; reports go to
        // the one from Advise.
        m_item->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PerformOperations() override {
        // Without an item there is nothing to delete, and without a sink nobody could stop the
        // delete, so the files stay untouched.
        if (!m_item || !m_sink) return E_UNEXPECTED;
        wchar_t* name = nullptr;
        if (FAILED(m_item->GetDisplayName(SIGDN_FILESYSPATH, &name))) return E_FAIL;
        std::filesystem::path folder(name);
        m_handed->path = name;
        // GetDisplayName hands over memory the caller must free; both copies of the name are made
        // before that.
        CoTaskMemFree(name);
        DWORD flags = m_handed->flags;
        // As the shell does: without an undo flag a delete is a delete.
        bool recycle = (flags & (FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE)) && m_shell != Shell::CannotRecycle;
        // The sink gets no chance to stop this one. It hears of a success with no new item, which
        // is the only hint that the folder went nowhere.
        if (m_shell == Shell::DeletesUnasked) {
            std::filesystem::remove_all(folder);
            return m_sink->PostDeleteItem(0, m_item, S_OK, nullptr);
        }
        // This flag is how the sink learns in advance whether the folder would be recycled or
        // deleted for good.
        DWORD item_flags = recycle ? TSF_DELETE_RECYCLE_IF_POSSIBLE : 0;
        HRESULT asked = m_sink->PreDeleteItem(item_flags, m_item);
        // Nothing on disk has been touched yet, so a refusal leaves the folder whole. The sink
        // still gets its closing call, with its own error code, and GetAnyOperationsAborted
        // answers TRUE from then on.
        if (FAILED(asked)) {
            m_aborted = TRUE;
            m_sink->PostDeleteItem(item_flags, m_item, asked, nullptr);
            return asked;
        }
        // Reached only when the sink let a delete without the recycle flag pass. The files really
        // go, so a test that looks for them afterwards would fail.
        if (!recycle) {
            std::filesystem::remove_all(folder);
            return m_sink->PostDeleteItem(item_flags, m_item, S_OK, nullptr);
        }
        // The bin is made only once something is about to move into it, so a missing bin folder
        // shows that no move got this far.
        std::filesystem::create_directories(m_bin);
        // Entries move one by one at the top level: "save" lands as Bin\save with its contents,
        // "in use.dat" stays, and so does the folder around it.
        if (m_shell == Shell::LeavesAFileInUse) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename() != L"in use.dat")
                    std::filesystem::rename(entry.path(), m_bin / entry.path().filename());
            return m_sink->PostDeleteItem(item_flags, m_item, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), nullptr);
        }
        // The folder keeps its name, giving Bin\Old Game. Bin and leftover share one temporary
        // folder, so a plain rename can move it.
        std::filesystem::path in_bin = m_bin / folder.filename();
        std::filesystem::rename(folder, in_bin);
        IShellItem* moved = nullptr;
        // A successful recycle passes the sink an item for the new place; the deleting paths above
        // pass null instead.
        if (FAILED(SHCreateItemFromParsingName(in_bin.c_str(), nullptr, IID_PPV_ARGS(&moved)))) return E_FAIL;
        HRESULT told = m_sink->PostDeleteItem(item_flags, m_item, S_OK, moved);
        moved->Release();
        return told;
    }
    HRESULT STDMETHODCALLTYPE GetAnyOperationsAborted(BOOL* aborted) override {
        *aborted = m_aborted;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOwnerWindow(HWND) override { return S_OK; }

    // None of the calls from here to NewItem is needed to delete one item. They fail openly, so
    // code that came to depend on one would see an error instead of a silent success.
    HRESULT STDMETHODCALLTYPE SetProgressMessage(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProgressDialog(IOperationsProgressDialog*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProperties(IPropertyChangeArray*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyPropertiesToItem(IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyPropertiesToItems(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenameItem(IShellItem*, LPCWSTR, IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RenameItems(IUnknown*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveItem(IShellItem*, IShellItem*, LPCWSTR, IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyItem(IShellItem*, IShellItem*, LPCWSTR, IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CopyItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItems(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NewItem(IShellItem*, DWORD, LPCWSTR, LPCWSTR, IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }

    // Releases whatever is still held; the sink is already null if Unadvise was called.
    ~FakeFileOperation() override {
        if (m_item) m_item->Release();
        if (m_sink) m_sink->Release();
    }

private:
    Shell m_shell;
    std::filesystem::path m_bin;
    // Shared with WithShell, so the record can still be read after this object is gone.
    std::shared_ptr<Handed> m_handed;
    IFileOperationProgressSink* m_sink = nullptr;
    IShellItem* m_item = nullptr;
    BOOL m_aborted = FALSE;
};

// Puts the stand-in in the shell's place for one test; what it was handed stays readable.
class WithShell {
public:
    WithShell(Shell shell, const std::filesystem::path& bin) {
        // Every operation made during the test writes to the same record. Shell and bin are
        // captured by value, so the maker does not depend on the constructor's arguments staying
        // alive.
        win::set_file_operation_maker([handed = m_handed, shell, bin](IFileOperation** out) {
            *out = new FakeFileOperation(shell, bin, handed);
            return S_OK;
        });
    }
    ~WithShell() { win::set_file_operation_maker(nullptr); }
    DWORD flags() const { return m_handed->flags; }
    const std::wstring& path() const { return m_handed->path; }

private:
    std::shared_ptr<Handed> m_handed = std::make_shared<Handed>();
};

// Two views of one leftover: the folder for looking at the disk, the request for handing to
// recycle_path.
struct Leftover {
    std::filesystem::path folder;
    RecycleRequest request;
};

// A leftover of 12 bytes in 2 files inside the test's own Steam library.
Leftover make_leftover(const TempFolder& temp) {
    std::filesystem::path folder = temp.path() / L"SteamLibrary" / L"steamapps" / L"common" / L"Old Game";
    std::filesystem::create_directories(folder / L"save");
    temp.write(L"SteamLibrary\\steamapps\\common\\Old Game\\save\\slot1.sav", "progress");
    temp.write(L"SteamLibrary\\steamapps\\common\\Old Game\\in use.dat", "lock");
    // The size is 8 bytes of "progress" plus 4 of "lock". It has to match the files written above,
    // since a folder that differs from its request is refused before anything moves.
    return {folder, {text(folder), 12, 2}};
}

}  // namespace

TEST(RecyclePathOnWindows, TheShellRecyclesTheFolderWhole) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    WithShell shell(Shell::Recycles, temp.path() / L"Bin");
    auto moved = recycle_path(leftover.request);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved.value(), (Json{{"movedTo", "the Recycle Bin"}}));
    EXPECT_FALSE(std::filesystem::exists(leftover.folder));
    // The path below the bin still has "Old Game" in it: the folder moved as one piece, not file
    // by file.
    EXPECT_TRUE(std::filesystem::exists(temp.path() / L"Bin" / L"Old Game" / L"save" / L"slot1.sav"));
}

TEST(RecyclePathOnWindows, NeverDeletesWhereTheShellCannotRecycle) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    // Even with the undo flags set, this shell offers the item without the recycle flag and
    // deletes it unless PreDeleteItem fails. The files checked below survive only through that
    // refusal.
    WithShell shell(Shell::CannotRecycle, temp.path() / L"Bin");
    auto moved = recycle_path(leftover.request);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(),
              "This drive has no Recycle Bin, or the folder is larger than it may hold: nothing was deleted. Open the "
              "folder to remove it yourself.");
    EXPECT_TRUE(std::filesystem::exists(leftover.folder / L"save" / L"slot1.sav"));
    EXPECT_TRUE(std::filesystem::exists(leftover.folder / L"in use.dat"));
    // The shell is asked to recycle and to ask the user nothing: the page has asked.
    EXPECT_TRUE(shell.flags() & FOFX_RECYCLEONDELETE);
    EXPECT_TRUE(shell.flags() & FOF_NOCONFIRMATION);
}

TEST(RecyclePathOnWindows, AFolderTheShellDeletedIsNeverReportedMoved) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    // The shell reports S_OK here, so success alone must not count as a move; the missing new item
    // has to turn it into an error.
    WithShell shell(Shell::DeletesUnasked, temp.path() / L"Bin");
    auto moved = recycle_path(leftover.request);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(),
              "The shell deleted part of " + leftover.request.path + " instead of moving it to the Recycle Bin");
}

TEST(RecyclePathOnWindows, APartMoveSaysWhatStayed) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    WithShell shell(Shell::LeavesAFileInUse, temp.path() / L"Bin");
    auto moved = recycle_path(leftover.request);
    ASSERT_FALSE(moved.ok());
    // Only the start and the end of the message are compared; the reason given between the
    // brackets is left open.
    std::string start = "Only part of " + leftover.request.path + " was moved to the Recycle Bin (";
    EXPECT_EQ(moved.error().substr(0, start.size()), start) << moved.error();
    std::string stayed =
        "): 4 B in 1 file stayed in the folder (in use.dat). Close any program that uses them, then open the folder "
        "to remove the rest yourself.";
    // Keeps the subtraction below from wrapping round on a short message, which would make substr
    // throw.
    ASSERT_GT(moved.error().size(), stayed.size());
    EXPECT_EQ(moved.error().substr(moved.error().size() - stayed.size()), stayed) << moved.error();
    EXPECT_TRUE(std::filesystem::exists(leftover.folder / L"in use.dat"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / L"Bin" / L"save" / L"slot1.sav"));
}

TEST(RecyclePathOnWindows, AGrownFolderNeverReachesTheShell) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    // Written after the request was counted: 4 more bytes and one more file make 16 B in 3 files
    // against 12 B in 2.
    temp.write(L"SteamLibrary\\steamapps\\common\\Old Game\\save\\slot2.sav", "more");
    WithShell shell(Shell::Recycles, temp.path() / L"Bin");
    auto moved = recycle_path(leftover.request);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(),
              leftover.request.path +
                  " changed since the check: now 16 B in 3 files, then 12 B in 2 files; nothing was moved");
    EXPECT_TRUE(std::filesystem::exists(leftover.folder / L"save" / L"slot2.sav"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / L"Bin"));
}

TEST(RecyclePathOnWindows, ForwardSlashesReachTheShellAsBackslashes) {
    TempFolder temp;
    Leftover leftover = make_leftover(temp);
    std::string forward = leftover.request.path;
    for (char& c : forward)
        if (c == '\\') c = '/';
    WithShell shell(Shell::Recycles, temp.path() / L"Bin");
    // Two trailing slashes are added too, so the path must lose them as well as have its
    // separators turned before it equals the native one below.
    auto moved = recycle_path({forward + "//", 12, 2});
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_FALSE(std::filesystem::exists(leftover.folder));
    EXPECT_EQ(shell.path(), leftover.folder.native());
}
