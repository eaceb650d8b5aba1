// Finding the web view's runtime, and what the user sees when it cannot run.
#include <memory>
#include <type_traits>

#include "os/os.h"
#include "os/windows/text.h"
#include "window/windows/webview_app.h"

namespace stowly {

namespace {

using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

constexpr const wchar_t* RUNTIME_ADDRESS = L"https://developer.microsoft.com/microsoft-edge/webview2/";

struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComApartment() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

template <class Fn>
Fn symbol(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The loader ships beside the executable and is loaded from there by full path, so no other
// folder on the search path can supply it.
Result<win::CreateEnvironment> find_runtime(Module& module) {
    std::filesystem::path path = os::executable_dir() / "WebView2Loader.dll";
    module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module)
        return fail("cannot load " + win::to_utf8(path.native()) + ": " + win::system_error_text(GetLastError()));
    auto create = symbol<win::CreateEnvironment>(module.get(), "CreateCoreWebView2EnvironmentWithOptions");
    auto version = symbol<BrowserVersion>(module.get(), "GetAvailableCoreWebView2BrowserVersionString");
    if (!create || !version) return fail("WebView2Loader.dll lacks the functions the host needs");
    win::CoTaskString found;
    HRESULT result = version(nullptr, found.out());
    if (FAILED(result))
        return fail("the Microsoft Edge WebView2 runtime is not installed: " + win::hresult_text(result));
    if (!found.text) return fail("the Microsoft Edge WebView2 runtime is not installed");
    return create;
}

Result<int> run_window(const AppSetup& setup) {
    // Objects the loader made may call into it until COM lets them go, so the loader is
    // unloaded last: declared first, it outlives the apartment.
    Module loader;
    ComApartment apartment;
    if (FAILED(apartment.result)) return fail("cannot start COM: " + win::hresult_text(apartment.result));
    Result<win::CreateEnvironment> create = find_runtime(loader);
    TRY(create);
    win::WebViewApp app(setup, create.value(), {os::data_dir() / "webview", os::config_dir() / WINDOW_STATE_FILE});
    Result<int> status = app.run();
    app.release_view();
    return status;
}

// A program of the graphical subsystem has no console for its error stream, so the reason it
// cannot open its window is shown as well.
void show_failure(const std::string& why) {
    // The window's end may have left a quit message unread, which would end the message box's
    // own loop at once: the box would flash and vanish.
    MSG quit{};
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    std::wstring text = L"Stowly cannot show its window: " + win::to_wide(why) +
                        L"\n\nStowly needs the Microsoft Edge WebView2 Runtime, which can be installed from\n" +
                        RUNTIME_ADDRESS;
    MessageBoxW(nullptr, text.c_str(), L"Stowly", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

Result<int> run_app(const AppSetup& setup) {
    Result<int> status = run_window(setup);
    if (!status) show_failure(status.error());
    return status;
}

}  // namespace stowly
