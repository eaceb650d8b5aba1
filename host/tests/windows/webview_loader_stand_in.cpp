// A stand-in for the web view's loader library, for running the real executable under Wine,
// built on the fake runtime. It reports an installed runtime and says which data folder it was
// given; what follows depends on STOWLY_STAND_IN:
//   (unset)      the runtime fails to start, the way a broken installation does;
//   refuse       the loader refuses at once, before any answer through the message loop;
//   close-early  the web view is on its way when the user closes the window, and the runtime
//                then gives up on it, as the real one does for a window that has gone.
// Either way the answers arrive from the message loop, as the real runtime's do. When the
// library is unloaded it says whether COM was still in use on that thread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "fake_webview.h"

namespace {

fake::Behaviour behaviour_from_environment(fake::Runtime*& runtime) {
    const char* scenario = std::getenv("STOWLY_STAND_IN");
    fake::Behaviour behaviour;
    if (scenario && std::string(scenario) == "close-early") {
        behaviour.hold_controller = true;
        behaviour.controller_requested = [&runtime](HWND parent) {
            PostMessageW(parent, WM_CLOSE, 0, 0);
            runtime->answer_controller(E_ABORT);
        };
    } else if (scenario && std::string(scenario) == "refuse") {
        behaviour.failing.push_back("Loader.CreateEnvironment");
    } else {
        behaviour.environment = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    return behaviour;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
    const wchar_t* text = L"120.0.2210.91";
    std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    *version = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*version, text, bytes);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR data_folder,
                                             ICoreWebView2EnvironmentOptions* options,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    std::fprintf(stderr, "stand-in: data folder %ls\n", data_folder ? data_folder : L"(none)");
    std::fflush(stderr);
    // Made on the caller's thread, whose message loop carries its answers. It is left to the
    // end of the process: its window may not be destroyed while the library unloads.
    static fake::Runtime* runtime = nullptr;
    if (!runtime) runtime = new fake::Runtime(behaviour_from_environment(runtime));
    return fake::Runtime::create_environment(browser_folder, data_folder, options, handler);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // Unloaded by FreeLibrary (not at the process's end): objects of the runtime may call into
    // the loader until COM has let them go, so COM must be over by now.
    if (reason == DLL_PROCESS_DETACH && !reserved) {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        bool in_use = SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && qualifier != APTTYPEQUALIFIER_IMPLICIT_MTA;
        std::fprintf(stderr, "stand-in: unloaded %s\n", in_use ? "while COM was still in use" : "after COM ended");
        std::fflush(stderr);
    }
    return TRUE;
}
