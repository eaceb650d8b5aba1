// The window and web view on Windows: a Win32 window holding a WebView2 controller.
#include <shlwapi.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "app/bridge_router.h"
#include "core/page.h"
#include "platform/app_host.h"
#include "platform/fetch.h"
#include "platform/os.h"
#include "platform/windows/bridge_messages.h"
#include "platform/windows/bridge_script.h"
#include "platform/windows/com.h"
#include "platform/windows/console.h"
#include "platform/windows/main_window.h"
#include "platform/windows/text.h"
#include "platform/windows/ui_executor.h"

namespace stowly {

namespace {

using win::ComPtr;
using win::CoTaskString;
using win::make_handler;

// Below the app's origin (bridge_messages.h). A .localhost name resolves to the machine itself
// without asking any name server, should a request ever slip past the filter.
constexpr const wchar_t* APP_FILTER = L"https://stowly.localhost/*";
constexpr const wchar_t* PAGE_URI = L"https://stowly.localhost/index.html";
constexpr auto REVEAL_AFTER = std::chrono::seconds(4);

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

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

// The WebView2 loader ships beside the executable and is loaded from there by full path, so
// no other folder on the search path can supply it.
struct Loader {
    Module module;
    CreateEnvironment create = nullptr;
};

template <class Fn>
Fn symbol(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

Result<Loader> load_webview() {
    std::filesystem::path path = os::executable_dir() / "WebView2Loader.dll";
    Loader loader;
    loader.module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!loader.module)
        return fail("cannot load " + win::to_utf8(path.native()) + ": " + win::system_error_text(GetLastError()));
    loader.create = symbol<CreateEnvironment>(loader.module.get(), "CreateCoreWebView2EnvironmentWithOptions");
    auto version = symbol<BrowserVersion>(loader.module.get(), "GetAvailableCoreWebView2BrowserVersionString");
    if (!loader.create || !version) return fail("WebView2Loader.dll lacks the functions the host needs");
    CoTaskString found;
    HRESULT result = version(nullptr, found.out());
    if (FAILED(result))
        return fail("the Microsoft Edge WebView2 runtime is not installed: " + win::hresult_text(result));
    if (!found.text) return fail("the Microsoft Edge WebView2 runtime is not installed");
    return loader;
}

bool is_app_uri(LPCWSTR uri) { return uri && win::is_app_uri(win::to_utf8(uri)); }

class WinApp final : public WindowControl, public EventSink {
public:
    explicit WinApp(const AppSetup& setup) : m_setup(setup) {}

    Result<int> run();

    void show(Focus focus) override { m_window.show(focus); }
    bool is_visible() const override { return m_window.is_visible(); }

    void emit(std::string_view event, const Json& payload) override {
        post_to_page(win::event_message(event, payload));
    }

private:
    Result<int> run_window(const Loader& loader);
    Result<Unit> create_view(const Loader& loader);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    void configure_view();
    void add_event_handlers();
    HRESULT abandon(std::string why);
    void start_reveal_fallback();
    void serve(ICoreWebView2WebResourceRequestedEventArgs* args);
    void on_message(const Json& message);
    void pick_folder(const std::string& title, std::function<void(Result<Json>)> answer);
    void post_to_page(const Json& message);
    const AppSetup& m_setup;
    // Shared with the reveal thread, which may wake after the window is gone.
    std::shared_ptr<win::WindowExecutor> m_ui = std::make_shared<win::WindowExecutor>();
    WorkerPool m_pool;
    std::unique_ptr<Dispatcher> m_dispatcher;
    win::MainWindow m_window{m_setup.window, os::config_dir() / WINDOW_STATE_FILE, *m_ui};
    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2> m_view;
    std::optional<std::string> m_startup_error;
    BridgeServices m_bridge;
};

Result<int> WinApp::run() {
    ComApartment apartment;
    if (FAILED(apartment.result)) return fail("cannot start COM: " + win::hresult_text(apartment.result));
    Result<Loader> loader = load_webview();
    if (!loader) return std::move(loader).take_error();
    Result<int> status = run_window(loader.value());
    // The web view's objects go before the loader that made them and before COM itself.
    m_view.Reset();
    m_controller.Reset();
    m_environment.Reset();
    return status;
}

Result<int> WinApp::run_window(const Loader& loader) {
    if (Result<Unit> built = m_window.create(); !built) return std::move(built).take_error();
    m_window.set_hooks({
        [this] {
            if (m_controller) m_controller->put_Bounds(m_window.content_bounds());
        },
        [this] {
            if (m_controller) m_controller->NotifyParentWindowPositionChanged();
        },
        [this] {
            if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        },
        [this] {
            if (m_controller) m_controller->Close();
            m_view.Reset();
            m_controller.Reset();
        },
    });
    m_dispatcher = std::make_unique<Dispatcher>(m_setup.commands(*this, this), *m_ui, m_pool);
    m_bridge.dispatcher = m_dispatcher.get();
    m_bridge.pool = &m_pool;
    // The shared executor outlives the window: a fetch may finish after it is gone.
    m_bridge.post_to_ui = [ui = m_ui](Task task) { ui->post(std::move(task)); };
    m_bridge.pick_folder = [this](const std::string& title, Reply answer) { pick_folder(title, std::move(answer)); };
    m_bridge.http = [this](const FetchRequest& request) { return http_fetch(request, m_setup.fetch); };
    m_bridge.sites = m_setup.fetch.sites;
    m_bridge.log_calls = std::getenv("STOWLY_LOG_CALLS") != nullptr;
    if (Result<Unit> created = create_view(loader); !created) {
        DestroyWindow(m_window.handle());
        return std::move(created).take_error();
    }
    m_window.restore_state();
    start_reveal_fallback();

    MSG message{};
    int status = 0;
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            status = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            return fail("the window's message loop failed: " + win::system_error_text(GetLastError()));
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (m_startup_error) return fail(*m_startup_error);
    return status;
}

Result<Unit> WinApp::create_view(const Loader& loader) {
    std::filesystem::path storage = os::data_dir() / "webview";
    auto created = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
            if (FAILED(result) || !environment)
                return abandon("cannot start the web view: " + win::hresult_text(result));
            m_environment = environment;
            if (!m_window.handle()) return S_OK;  // closed before the web view was ready
            auto ready = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                [this](HRESULT result, ICoreWebView2Controller* controller) {
                    return on_controller(result, controller);
                });
            HRESULT started = environment->CreateCoreWebView2Controller(m_window.handle(), ready.Get());
            if (FAILED(started)) return abandon("cannot create the web view: " + win::hresult_text(started));
            return S_OK;
        });
    HRESULT result = loader.create(nullptr, storage.c_str(), nullptr, created.Get());
    if (FAILED(result)) return fail("cannot start the web view: " + win::hresult_text(result));
    return Unit{};
}

HRESULT WinApp::abandon(std::string why) {
    if (!m_startup_error) m_startup_error = std::move(why);
    if (m_window.handle()) DestroyWindow(m_window.handle());
    return S_OK;
}

HRESULT WinApp::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || !controller) return abandon("cannot create the web view: " + win::hresult_text(result));
    if (!m_window.handle()) return S_OK;
    m_controller = controller;
    if (HRESULT got = m_controller->get_CoreWebView2(&m_view); FAILED(got) || !m_view)
        return abandon("cannot create the web view: " + win::hresult_text(got));
    configure_view();
    add_event_handlers();
    m_controller->put_Bounds(m_window.content_bounds());

    // The bridge must be in place before the page's first script, so the page is loaded only
    // once the script is registered.
    std::wstring bridge = win::to_wide(BRIDGE_SCRIPT);
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this](HRESULT result, LPCWSTR) -> HRESULT {
            if (FAILED(result)) return abandon("cannot give the page its bridge: " + win::hresult_text(result));
            if (m_view) m_view->Navigate(PAGE_URI);
            return S_OK;
        });
    if (HRESULT added_result = m_view->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), added.Get());
        FAILED(added_result))
        return abandon("cannot give the page its bridge: " + win::hresult_text(added_result));
    // From here on failures are the page's business; a console borrowed from a terminal
    // would only tie the window's life to that terminal.
    release_parent_console();
    return S_OK;
}

void WinApp::configure_view() {
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(m_view->get_Settings(&settings)) && settings) {
        settings->put_IsScriptEnabled(TRUE);
        settings->put_IsWebMessageEnabled(TRUE);
        settings->put_IsZoomControlEnabled(FALSE);
        settings->put_AreDevToolsEnabled(std::getenv("STOWLY_DEVTOOLS") != nullptr);
        ComPtr<ICoreWebView2Settings3> keys;
        if (SUCCEEDED(settings.As(&keys))) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
        ComPtr<ICoreWebView2Settings5> pinch;
        if (SUCCEEDED(settings.As(&pinch))) pinch->put_IsPinchZoomEnabled(FALSE);
    }
    // Files dragged in from the desktop are not taken; drags inside the page still work.
    ComPtr<ICoreWebView2Controller4> drops;
    if (SUCCEEDED(m_controller.As(&drops))) drops->put_AllowExternalDrop(FALSE);
}

void WinApp::add_event_handlers() {
    EventRegistrationToken token{};
    m_view->add_WebMessageReceived(
        make_handler<ICoreWebView2WebMessageReceivedEventHandler>([this](ICoreWebView2*,
                                                                         ICoreWebView2WebMessageReceivedEventArgs* args)
                                                                      -> HRESULT {
            // Only the app's own page may use the bridge; anything else gets no answer at all.
            CoTaskString source;
            if (FAILED(args->get_Source(source.out())) || !is_app_uri(source.text)) return S_OK;
            CoTaskString json;
            if (FAILED(args->get_WebMessageAsJson(json.out())) || !json.text) return S_OK;
            on_message(Json::parse(win::to_utf8(json.text), nullptr, false));
            return S_OK;
        }).Get(),
        &token);

    // The window only ever shows the app's own page: links, dropped files and scripts that try
    // to navigate elsewhere, in the window or in a frame, are cancelled.
    auto stay_home = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            CoTaskString uri;
            if (FAILED(args->get_Uri(uri.out())) || !is_app_uri(uri.text)) args->put_Cancel(TRUE);
            return S_OK;
        });
    m_view->add_NavigationStarting(stay_home.Get(), &token);
    m_view->add_FrameNavigationStarting(stay_home.Get(), &token);
    m_view->add_NewWindowRequested(make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                                       [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
                                           args->put_Handled(TRUE);
                                           return S_OK;
                                       })
                                       .Get(),
                                   &token);

    // A page that asks to close (a script's window.close()) closes the window the ordinary way,
    // so its state is remembered.
    m_view->add_WindowCloseRequested(
        make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([this](ICoreWebView2*, IUnknown*) -> HRESULT {
            if (m_window.handle()) PostMessageW(m_window.handle(), WM_CLOSE, 0, 0);
            return S_OK;
        }).Get(),
        &token);

    m_view->AddWebResourceRequestedFilter(APP_FILTER, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    m_view->add_WebResourceRequested(
        make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
                serve(args);
                return S_OK;
            })
            .Get(),
        &token);
}

void WinApp::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskString uri;
    if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(uri.out()))) return;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (uri.text && std::wstring_view(uri.text) == PAGE_URI) {
        const std::string& html = m_setup.page_html;
        ComPtr<IStream> stream;
        stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(html.data()), static_cast<UINT>(html.size())));
        std::wstring headers =
            L"Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
            L"Content-Security-Policy: " +
            win::to_wide(page_content_security_policy());
        m_environment->CreateWebResourceResponse(stream.Get(), 200, L"OK", headers.c_str(), &response);
    } else {
        m_environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &response);
    }
    if (response) args->put_Response(response.Get());
}

void WinApp::post_to_page(const Json& message) {
    std::wstring json = win::to_wide(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    m_ui->post([this, json] {
        if (m_view) m_view->PostWebMessageAsJson(json.c_str());
    });
}

void WinApp::on_message(const Json& message) {
    if (!message.is_object() || !message.contains("id")) return;  // nothing to answer to
    Json id = message["id"];
    handle_bridge_message(message, m_bridge, [this, id](Result<Json> result) {
        post_to_page(win::answer_message(id, result));
    });
}

void WinApp::pick_folder(const std::string& title, std::function<void(Result<Json>)> answer) {
    if (const char* canned = std::getenv("STOWLY_AUTOMATION_PICK_FOLDER"); canned && m_setup.automation)
        return answer(*canned ? Json(canned) : Json(nullptr));
    // The dialog runs its own loop; start it after the message handler has returned.
    m_ui->post([this, title, answer] {
        ComPtr<IFileOpenDialog> dialog;
        HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
        if (FAILED(result)) return answer(fail("cannot open the folder dialog: " + win::hresult_text(result)));
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        std::wstring caption = win::to_wide(title);
        if (!caption.empty()) dialog->SetTitle(caption.c_str());
        result = dialog->Show(m_window.handle());
        if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return answer(Json(nullptr));
        if (FAILED(result)) return answer(fail("the folder dialog failed: " + win::hresult_text(result)));
        ComPtr<IShellItem> item;
        CoTaskString path;
        if (FAILED(dialog->GetResult(&item)) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.out())) ||
            !path.text)
            return answer(Json(nullptr));
        answer(Json(win::to_utf8(path.text)));
    });
}

void WinApp::start_reveal_fallback() {
    std::shared_ptr<win::WindowExecutor> ui = m_ui;
    std::thread([this, ui] {
        std::this_thread::sleep_for(REVEAL_AFTER);
        ui->post([this] {
            if (!is_visible()) show(Focus::Leave);
        });
    }).detach();
}

}  // namespace

Result<int> run_app(const AppSetup& setup) {
    WinApp app(setup);
    return app.run();
}

}  // namespace stowly
