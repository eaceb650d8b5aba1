#pragma once
// A fake web view runtime: an environment, controller, web view and settings made of COM
// objects that note every call in a journal and let a test fire the runtime's events. Answers
// that the real runtime gives later arrive through the thread's message loop here too.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fake_webview_stubs.h"

__CRT_UUID_DECL(ICoreWebView2Controller3, 0xf9614724, 0x5d2b, 0x41dc, 0xae, 0xf7, 0x73, 0xd6, 0x2b, 0x51, 0x54, 0x3b)
__CRT_UUID_DECL(ICoreWebView2Controller4, 0x97d418d5, 0xa426, 0x4e49, 0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e)
__CRT_UUID_DECL(ICoreWebView2Settings2, 0xee9a0f68, 0xf46c, 0x4e32, 0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventArgs, 0x8155a9a4, 0x1474, 0x4a86, 0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6,
                0xb8, 0xca)
__CRT_UUID_DECL(ICoreWebView2AcceleratorKeyPressedEventArgs, 0x9f760f8a, 0xfb79, 0x42be, 0x99, 0x90, 0x7b, 0x56, 0x90,
                0x0f, 0xa9, 0xc7)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207, 0x9e, 0x92, 0xe3, 0xd5, 0x42,
                0xef, 0xf8, 0x49)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventArgs, 0x5b495469, 0xe119, 0x438a, 0x9b, 0x18, 0x76, 0x04, 0xf2,
                0x5f, 0x2e, 0x49)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventArgs, 0x34acb11c, 0xfc37, 0x4418, 0x91, 0x32, 0xf9, 0xc2, 0x1d,
                0x1e, 0xaf, 0xb9)
__CRT_UUID_DECL(ICoreWebView2PermissionRequestedEventArgs, 0x973ae2ef, 0xff18, 0x4894, 0x8f, 0xb2, 0x3c, 0x75, 0x8f,
                0x04, 0x68, 0x10)
__CRT_UUID_DECL(ICoreWebView2DownloadStartingEventArgs, 0xe99bbe21, 0x43e9, 0x4544, 0xa7, 0x32, 0x28, 0x27, 0x64, 0xea,
                0xfa, 0x60)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequestedEventArgs, 0x453e667f, 0x12c7, 0x49d4, 0xbe, 0x6d, 0xdd, 0xbe, 0x79,
                0x56, 0xf5, 0x7a)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequest, 0x97055cd4, 0x512c, 0x4264, 0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6,
                0xa5)
__CRT_UUID_DECL(ICoreWebView2WebResourceResponse, 0xaafcc94f, 0xfa27, 0x48fd, 0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae,
                0xc9)

namespace fake {

using stowly::win::ComPtr;

// What the runtime was asked, in order, as "Object.method" or "Object.method(value)".
class Journal {
public:
    void add(std::string entry) { m_entries.push_back(std::move(entry)); }
    // The position of the first entry at or after `from` that begins with `prefix`, or -1.
    int find(std::string_view prefix, int from = 0) const;
    bool has(std::string_view prefix) const { return find(prefix) >= 0; }
    // The last entry that begins with `prefix`, or "" when there is none.
    std::string last(std::string_view prefix) const;
    // The entries that hold `part` anywhere, one a line.
    std::string containing(std::string_view part) const;
    int size() const { return static_cast<int>(m_entries.size()); }
    std::string text() const;  // one entry a line, for failure messages

private:
    std::vector<std::string> m_entries;
};

// A response the host made for a request of the page, as the runtime would send it.
struct Served {
    bool answered = false;  // the host handed a response back
    int status = 0;
    std::string reason, headers, body;
};

struct Behaviour {
    HRESULT environment = S_OK;    // how the environment's creation ends
    bool hold_controller = false;  // the controller's creation waits for answer_controller()
    // Methods, as "WebView.AddWebResourceRequestedFilter", that answer E_FAIL.
    std::vector<std::string> failing;
    // Called when the host asks for a controller, with its parent window.
    std::function<void(HWND parent)> controller_requested;
};

class Runtime {
public:
    explicit Runtime(Behaviour behaviour = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The loader's function as the host calls it; it needs a live Runtime on this thread.
    static HRESULT STDAPICALLTYPE create_environment(PCWSTR browser_folder, PCWSTR data_folder,
                                                     ICoreWebView2EnvironmentOptions* options,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

    Journal journal;
    Behaviour behaviour;

    // Ends the held creation of the controller, from the message loop: with the controller
    // when `result` succeeded, without one otherwise.
    void answer_controller(HRESULT result);
    bool controller_pending() const { return static_cast<bool>(m_pending_controller); }

    // The runtime's events, delivered at once to the host's handler. Each answers what the
    // handler returned, or E_NOINTERFACE when the host never registered one.
    HRESULT fire_web_message(const wchar_t* source, const wchar_t* json);
    HRESULT fire_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    // A navigation of the page (or of a frame in it) to `uri`; `cancelled` tells whether the
    // host stopped it.
    HRESULT fire_navigation(const wchar_t* uri, bool frame, bool* cancelled);
    // The page asks for a new window (a link with a target, window.open); `handled` tells
    // whether the host kept the runtime from opening one.
    HRESULT fire_new_window(const wchar_t* uri, bool* handled);
    // The page asks for a permission of the machine; `state` is the host's answer.
    HRESULT fire_permission(COREWEBVIEW2_PERMISSION_KIND kind, COREWEBVIEW2_PERMISSION_STATE* state);
    // A download of `uri` is about to start; `cancelled` tells whether the host stopped it.
    HRESULT fire_download(const wchar_t* uri, bool* cancelled);
    // The page asks for `uri` below the filter the host registered.
    Served fire_resource_request(const wchar_t* uri);
    // The key as the web view's window sees it; `handled` tells whether the host took it.
    HRESULT fire_key(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool alt, bool* handled);

    // Notes a call; answers E_FAIL for a method named in behaviour.failing.
    HRESULT note(const std::string& method, const std::string& value = {});
    // Runs `task` from the thread's message loop, after what is already posted.
    void later(std::function<void()> task);
    void subscribe(const std::string& event, IUnknown* handler) { m_handlers[event] = handler; }
    ComPtr<ICoreWebView2> view() const;

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    template <class Handler>
    ComPtr<Handler> handler(const std::string& event) const;
    friend class Environment;

    Served m_made;  // the last response the environment made
    HWND m_queue = nullptr;
    std::deque<std::function<void()>> m_tasks;
    std::map<std::string, ComPtr<IUnknown>> m_handlers;
    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> m_pending_controller;
};

}  // namespace fake
