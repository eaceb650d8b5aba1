// A stand-in for the web view's loader library, for running the real executable under Wine:
// it reports an installed runtime, says which data folder it was given, and then fails to
// start the runtime the way a broken installation does, answering from the message loop as
// the real one does.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "WebView2.h"

namespace {

ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* g_pending = nullptr;

void CALLBACK answer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_pending->Invoke(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), nullptr);
    g_pending->Release();
    g_pending = nullptr;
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
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR data_folder, ICoreWebView2EnvironmentOptions*,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    std::fprintf(stderr, "stand-in: data folder %ls\n", data_folder ? data_folder : L"(none)");
    std::fflush(stderr);
    handler->AddRef();
    g_pending = handler;
    SetTimer(nullptr, 0, 50, answer);
    return S_OK;
}
